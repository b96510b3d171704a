/*
 * Fills a RateRecord from the bytes of one file record, field by field, then works out its status
 * from the members just decoded. The field table expands into one decode_field call per field,
 * where the member's type picks the overload and the DecoderPath argument decides how texts are
 * scanned. Both public decoders run this same template and differ only in that argument.
 */
#include "ratefile/record_decoder.h"

#include <cstring>

#include "common/simd.h"
#include "ratefile/little_endian.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/text_field_scan.h"

namespace unitrate {

namespace {

// Both read the text of a fixed field, exactly as read_fixed_text gives
// it, straight into the record and blank-padded: the tools' hot path.

template <FieldSpan FIELD, std::size_t W>
inline void read_text_field_portable(const unsigned char* record, FixedText<W>& text) noexcept {
  static_assert(FIELD.width == W);
  const TextRun run = scan_text_portable<FIELD>(record);
  if (run.length != 0) std::memcpy(text.bytes, run.start, run.length);
  // In a field of width 8 holding a blank, "AB", a blank, a NUL and three more bytes, the run is
  // "AB": 2 bytes are copied and 6 blanks follow.
  std::memset(text.bytes + run.length, ' ', W - run.length);
  text.length = static_cast<std::uint8_t>(run.length);
}

#ifdef UNITRATE_SSE2
template <FieldSpan FIELD, std::size_t W>
inline void read_text_field_sse2(const unsigned char* record, FixedText<W>& text) noexcept {
  static_assert(FIELD.width == W);
  TextVectors scanned = scan_text_sse2<FIELD>(record);
  // Must come before the store: behind the text the registers may still hold bytes of the next
  // field.
  pad_with_blanks(scanned);
  // store_text<32> writes 32 bytes whatever W is, more than text.bytes can hold, so it needs an
  // array of its own.
  alignas(16) unsigned char padded[32];
  store_text<32>(scanned, padded);
  std::memcpy(text.bytes, padded, W);
  text.length = static_cast<std::uint8_t>(scanned.length);
}
#endif

// Each field from its place in the file record into its RateRecord member.
template <FieldSpan FIELD, DecoderPath PATH>
inline void decode_field(const unsigned char* record, std::int32_t& value) noexcept {
  value = read_int32_le(record + FIELD.offset);
}

template <FieldSpan FIELD, DecoderPath PATH>
inline void decode_field(const unsigned char* record, float& value) noexcept {
  read_float32_le(record + FIELD.offset, value);
}

template <FieldSpan FIELD, DecoderPath PATH, std::size_t W>
inline void decode_field(const unsigned char* record, FixedText<W>& text) noexcept {
#ifdef UNITRATE_SSE2
  if constexpr (PATH == DecoderPath::sse2) {
    read_text_field_sse2<FIELD>(record, text);
    return;
  }
#endif
  // Stops a build without SSE2 from silently running the byte loop when the sse2 path was asked
  // for.
  static_assert(PATH == DecoderPath::portable || RECORD_DECODER_PATH == DecoderPath::sse2);
  read_text_field_portable<FIELD>(record, text);
}

template <DecoderPath PATH>
inline void decode_fields(const unsigned char* bytes, RateRecord& record) noexcept {
#define UNITRATE_DECODE_FIELD(name, kind, offset, width, column) \
  decode_field<FieldSpan{offset, width}, PATH>(bytes, record.name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_DECODE_FIELD)
#undef UNITRATE_DECODE_FIELD
  record.status = record_status(record);
}

}  // namespace

// A "DELETE" text without value1 gives STATUS_DELETED even if a result code or value2 is present.
std::int32_t record_status(const RateRecord& record) noexcept {
  return status_of_results(record.result_text.view(), !record.result_code.empty(), record.value1,
                           record.value2);
}

void decode_record(const unsigned char* bytes, RateRecord& record) noexcept {
  decode_fields<RECORD_DECODER_PATH>(bytes, record);
}

DecoderPath record_decoder_path() noexcept { return RECORD_DECODER_PATH; }

// Without SSE2 this runs the same instantiation as decode_record.
void decode_record_portable(const unsigned char* bytes, RateRecord& record) noexcept {
  decode_fields<DecoderPath::portable>(bytes, record);
}

}  // namespace unitrate
