/*
 * Builds rate records and writes them to files for the tests, using the encoder and writer from
 * ratefile/rate_file_writer.h. Both file functions end in write_rate_file_bytes, which throws when
 * the write fails, so that a test stops there instead of going on without its fixture.
 */
#include "support/fixture_file.h"

#include <stdexcept>
#include <utility>

namespace unitrate::testing {

RateFileRecord rate_record(std::int32_t category, std::int32_t subcategory, std::int32_t code,
                           std::vector<std::string> selectors, std::string result_text,
                           std::string result_code, float value1, float value2) {
  // Pads with empty strings, so {"S"} becomes "S", "", "", "", and drops anything after the
  // fourth; the indexing below needs all four.
  selectors.resize(4);
  RateFileRecord record;
  record.category = category;
  record.subcategory = subcategory;
  record.code = code;
  record.label1 = "label one";
  record.label2 = "label two";
  record.selector1 = selectors[0];
  record.selector2 = selectors[1];
  record.selector3 = selectors[2];
  record.selector4 = selectors[3];
  record.result_text = std::move(result_text);
  record.result_code = std::move(result_code);
  record.value1 = value1;
  record.value2 = value2;
  return record;
}

void write_rate_file(const std::string& path, const RateFileHeader& header,
                     const std::vector<RateFileRecord>& records, const std::string& tail) {
  write_rate_file_bytes(path, encode_rate_file(header, records) + tail);
}

std::string record_bytes(const RateFileRecord& record) {
  // Sized before encoding, because encode_record gets a bare pointer that carries no length.
  std::string bytes(RECORD_SIZE, '\0');
  encode_record(record, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

void write_rate_file_bytes(const std::string& path, const std::string& bytes) {
  if (!write_file(path, bytes)) throw std::runtime_error("cannot write " + path);
}

}  // namespace unitrate::testing
