#include "ratefile/rate_file_writer.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace unitrate {

namespace {

void put_text(unsigned char* base, FieldSpan field, std::string_view text) {
  if (text.size() > field.width) {
    throw std::length_error("text of " + std::to_string(text.size()) +
                            " bytes does not fit a field of " + std::to_string(field.width));
  }
  unsigned char* p = base + field.offset;
  std::memset(p, 0, field.width);
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
}

void put_int32(unsigned char* base, FieldSpan field, std::int32_t value) noexcept {
  const auto bits = static_cast<std::uint32_t>(value);
  unsigned char* p = base + field.offset;
  p[0] = static_cast<unsigned char>(bits);
  p[1] = static_cast<unsigned char>(bits >> 8);
  p[2] = static_cast<unsigned char>(bits >> 16);
  p[3] = static_cast<unsigned char>(bits >> 24);
}

void put_float32(unsigned char* base, FieldSpan field, float value) noexcept {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put_int32(base, field, static_cast<std::int32_t>(bits));
}

}  // namespace

void encode_header(const RateFileHeader& header, unsigned char* out) {
  put_text(out, header_field::dataset_tag, header.dataset_tag);
  put_text(out, header_field::unit_system, header.unit_system);
}

void encode_record(const RateFileRecord& record, unsigned char* out) {
  namespace f = record_field;
  put_int32(out, f::category, record.category);
  put_text(out, f::label1, record.label1);
  put_int32(out, f::subcategory, record.subcategory);
  put_int32(out, f::code, record.code);
  put_text(out, f::selector1, record.selector1);
  put_text(out, f::label2, record.label2);
  put_text(out, f::selector2, record.selector2);
  put_text(out, f::selector3, record.selector3);
  put_text(out, f::selector4, record.selector4);
  put_text(out, f::result_text, record.result_text);
  put_text(out, f::result_code, record.result_code);
  put_float32(out, f::value1, record.value1);
  put_float32(out, f::value2, record.value2);
}

std::string encode_rate_file(const RateFileHeader& header,
                             std::span<const RateFileRecord> records) {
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
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace unitrate
