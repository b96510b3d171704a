#include "ratefile/slot_decoder.h"

#include <cstring>
#include <string_view>

#include "common/simd.h"
#include "ratefile/little_endian.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "ratefile/text_field_scan.h"
#include "store/key_hash.h"
#include "store/rate_key.h"

namespace unitrate {

namespace {

// Puts the text of FIELD at `at` and returns its length. `raw`: the bytes
// behind the text, up to 32, may be anything (the next text overwrites
// them); otherwise they are blanks up to the field's width, as a result's
// padding must be.
template <DecoderPath PATH, FieldSpan FIELD, bool RAW>
inline std::size_t put_text(const unsigned char* record, char* at) noexcept {
#ifdef UNITRATE_SSE2
  if constexpr (PATH == DecoderPath::sse2) {
    TextVectors text = scan_text_sse2<FIELD>(record);
    if constexpr (!RAW) pad_with_blanks(text);
    store_text<FIELD.width>(text, at);
    return text.length;
  }
#endif
  static_assert(PATH == DecoderPath::portable || RECORD_DECODER_PATH == DecoderPath::sse2);
  const TextRun run = scan_text_portable<FIELD>(record);
  if (run.length != 0) std::memcpy(at, run.start, run.length);
  if constexpr (!RAW) std::memset(at + run.length, ' ', FIELD.width - run.length);
  return run.length;
}

template <DecoderPath PATH>
inline void decode_slot_fields(const unsigned char* record, SlotImage& image) noexcept {
  namespace f = record_field;
  PackedRecord& slot = image.slot;
  const std::int32_t category = read_int32(record, f::category);
  const std::int32_t subcategory = read_int32(record, f::subcategory);
  const std::int32_t code = read_int32(record, f::code);
  slot.key = make_rate_key(category, subcategory, code);
  read_float32_le(record + f::value1.offset, slot.value1);
  read_float32_le(record + f::value2.offset, slot.value2);

  // The texts go straight into the image: the slot's bytes, and behind
  // them the overflow bytes, which take what whole stores write past the
  // slot, and the labels that do not fit.
  char* const text = image_text_bytes(image);
  char* at = text;
  const auto selector = [&](std::size_t i, std::size_t length) {
    slot.selector_length[i] = static_cast<std::uint8_t>(length);
    at += length;
  };
  selector(0, put_text<PATH, f::selector1, true>(record, at));
  selector(1, put_text<PATH, f::selector2, true>(record, at));
  selector(2, put_text<PATH, f::selector3, true>(record, at));
  selector(3, put_text<PATH, f::selector4, true>(record, at));
  const char* const result_text = at;
  const std::size_t text_length = put_text<PATH, f::result_text, false>(record, at);
  at += result_text_room(text_length);
  const std::size_t code_length = put_text<PATH, f::result_code, false>(record, at);
  at += result_code_room(code_length);
  // The labels side by side; what lies past the slot's bytes is in the
  // overflow bytes already.
  const std::size_t label1_length = put_text<PATH, f::label1, true>(record, at);
  const std::size_t label2_length = put_text<PATH, f::label2, true>(record, at + label1_length);
  const std::size_t labels = label1_length + label2_length;
  const auto room = static_cast<std::size_t>(text + sizeof slot.bytes - at);
  const std::size_t inline_labels = labels < room ? labels : room;
  // Whole stores of the last label reach at most this far.
  static_assert(SELECTOR_BYTES + f::result_text.width + f::result_code.width + f::label1.width +
                    32 <=
                sizeof slot.bytes + sizeof image.overflow);

  slot.status = static_cast<std::int8_t>(status_of_results(
      std::string_view(result_text, text_length), code_length != 0, slot.value1, slot.value2));
  slot.result_text_length = static_cast<std::uint8_t>(text_length);
  slot.result_code_length = static_cast<std::uint8_t>(code_length);
  slot.label1_length = static_cast<std::uint8_t>(label1_length);
  slot.label2_length = static_cast<std::uint8_t>(label2_length);
  slot.inline_label_bytes = static_cast<std::uint8_t>(inline_labels);
  slot.flags = 0;
  slot.unused = 0;
  slot.overflow = 0;

  std::size_t overflow_size = labels - inline_labels;
  if (!key_gives_fields(subcategory, code)) {
    slot.flags = OWN_KEY_FIELDS;
    const std::int32_t fields[3] = {category, subcategory, code};
    std::memcpy(image.overflow + overflow_size, fields, sizeof fields);
    overflow_size += sizeof fields;
  }
  image.overflow_size = static_cast<std::uint32_t>(overflow_size);
  image.hash = hash_key(slot.key);
}

}  // namespace

void decode_slot(const unsigned char* bytes, SlotImage& image) noexcept {
  decode_slot_fields<RECORD_DECODER_PATH>(bytes, image);
}

void decode_slot_portable(const unsigned char* bytes, SlotImage& image) noexcept {
  decode_slot_fields<DecoderPath::portable>(bytes, image);
}

}  // namespace unitrate
