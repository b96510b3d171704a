/*
 * Turns headers and records into the fixed-layout bytes of a rate file and writes finished bytes
 * to disk. encode_rate_file makes one buffer for the whole file and walks through it, letting
 * encode_header and encode_record fill each piece in place. encode_record and to_file_record
 * expand the same field table, and overloads chosen by member type do the copying, so a member
 * type new to the table needs an overload in each set.
 */
#include "ratefile/rate_file_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/float_bits.h"
#include "ratefile/little_endian.h"

namespace unitrate {

namespace {

void put_text(unsigned char* base, FieldSpan field, std::string_view text) {
  // The length is checked before the field is touched, so a text that is too long leaves its own
  // field as it was; fields encoded before it stay written.
  if (text.size() > field.width) {
    throw std::length_error("text of " + std::to_string(text.size()) +
                            " bytes does not fit a field of " + std::to_string(field.width));
  }
  unsigned char* p = base + field.offset;
  std::memset(p, 0, field.width);
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
}

void put_field(unsigned char* base, FieldSpan field, std::int32_t value) noexcept {
  write_int32_le(base + field.offset, value);
}

void put_field(unsigned char* base, FieldSpan field, const float& value) noexcept {
  write_float32_le(base + field.offset, value);
}

void put_field(unsigned char* base, FieldSpan field, const std::string& text) {
  put_text(base, field, text);
}

// Sets a RateFileRecord member from the RateRecord member of the same
// name; floats by their bits, so that a signalling NaN stays one.
void set_file_member(std::int32_t& to, std::int32_t from) noexcept { to = from; }
void set_file_member(float& to, const float& from) noexcept { copy_float_bits(to, from); }
template <std::size_t W>
void set_file_member(std::string& to, const FixedText<W>& from) {
  to = from.view();
}

}  // namespace

void encode_header(const RateFileHeader& header, unsigned char* out) {
  put_text(out, header_field::dataset_tag, header.dataset_tag);
  put_text(out, header_field::unit_system, header.unit_system);
}

void encode_record(const RateFileRecord& record, unsigned char* out) {
#define UNITRATE_ENCODE_FIELD(name, kind, offset, width, column) \
  put_field(out, record_field::name, record.name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_ENCODE_FIELD)
#undef UNITRATE_ENCODE_FIELD
}

RateFileRecord to_file_record(const RateRecord& record) {
  RateFileRecord out;
#define UNITRATE_TO_FILE_FIELD(name, kind, offset, width, column) \
  set_file_member(out.name, record.name);
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_TO_FILE_FIELD)
#undef UNITRATE_TO_FILE_FIELD
  return out;
}

std::string encode_rate_file(const RateFileHeader& header,
                             std::span<const RateFileRecord> records) {
  // Two records, for example, take 8 + 2 * 153 = 314 bytes. Any byte that no field covers stays
  // NUL.
  std::string bytes(HEADER_SIZE + RECORD_SIZE * records.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  encode_header(header, out);
  out += HEADER_SIZE;
  for (const RateFileRecord& record : records) {
    encode_record(record, out);
    out += RECORD_SIZE;
  }
  return bytes;
}

bool write_file(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes what stdio still buffers, so an error such as a full disk may show only here.
  // It runs after a failed write too, so the handle is released either way.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace unitrate
