#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ratefile/rate_file_format.h"
#include "store/rate_record.h"

namespace unitrate {

// The on-disk header and record as the writer takes them. Each text is
// written byte for byte at the start of its field and the rest of the
// field is filled with NULs; a text as long as its field gets no NUL. A
// text may hold any bytes, NULs and blanks included, which lets tests
// build every field the reader must handle.
struct RateFileHeader {
  std::string dataset_tag;
  std::string unit_system;
};

// The type in which RateFileRecord holds a field of the given kind.
template <FieldKind K>
struct FileRecordMember;
template <>
struct FileRecordMember<FieldKind::int32> {
  using type = std::int32_t;
  static constexpr std::int32_t initial() { return 0; }
};
template <>
struct FileRecordMember<FieldKind::float32> {
  using type = float;
  static constexpr float initial() { return ABSENT_VALUE; }
};
template <>
struct FileRecordMember<FieldKind::text> {
  using type = std::string;
  static std::string initial() { return {}; }
};

// The fields of the record table, in its order: integers 0, values
// absent and texts empty until set.
struct RateFileRecord {
#define UNITRATE_FILE_RECORD_MEMBER(name, kind, offset, width, column) \
  FileRecordMember<FieldKind::kind>::type name = FileRecordMember<FieldKind::kind>::initial();
  UNITRATE_RATE_RECORD_FIELDS(UNITRATE_FILE_RECORD_MEMBER)
#undef UNITRATE_FILE_RECORD_MEMBER
};

// Writes the 8 header bytes / the 153 record bytes to `out`. Throws
// std::length_error if a text is longer than its field.
void encode_header(const RateFileHeader& header, unsigned char* out);
void encode_record(const RateFileRecord& record, unsigned char* out);

// The record as the library holds it, in the writer's form.
RateFileRecord to_file_record(const RateRecord& record);

// The bytes of a whole file.
std::string encode_rate_file(const RateFileHeader& header, std::span<const RateFileRecord> records);

// Writes `bytes` to `path`, replacing what was there. Returns false, with
// errno set, if the file could not be written completely.
bool write_file(const std::string& path, std::string_view bytes);

}  // namespace unitrate
