/*
 * Warns about what makes a record's lookups miss, cut a text short or reach another record.
 * check_record decodes one record, then asks two hash tables in the caller's RecordTally what
 * earlier records held, so records must come in file order for "first" to mean the earliest. Both
 * tables probe linearly over a power-of-two size and stay at most half full, so every search meets
 * a free entry and ends. Entries are not removed, which is why a free entry proves that a key is
 * new.
 */
#include "commands/check_findings.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "io/rate_file_reader.h"
#include "ratefile/rate_file_format.h"
#include "ratefile/record_decoder.h"
#include "records/record_columns.h"

namespace unitrate::tool {

namespace {

void check_text_fields(CheckReport& report, const FindingPlace& where, const unsigned char* bytes) {
  for (const RecordColumn& column : RECORD_COLUMNS) {
    if (column.kind != ColumnKind::text) continue;
    const FieldSpan field = column.field;
    if (std::memchr(bytes + field.offset, 0, field.width) != nullptr) continue;
    std::string message = std::string(column.name) + " fills its " + std::to_string(field.width) +
                          "-byte field with no NUL";
    // The two result fields are known by their offsets in the record. A 4-byte field without a NUL
    // is reported as 3 characters here and as 4 bytes in the other branch.
    if (column.field.offset == record_field::result_text.offset ||
        column.field.offset == record_field::result_code.offset) {
      message +=
          "; a lookup returns only its first " + std::to_string(field.width - 1) + " characters";
    } else {
      message += "; its text is read as all " + std::to_string(field.width) + " bytes";
    }
    report.warning(where, message);
  }
}

std::string triple_text(const Triple& t) {
  return "category " + std::to_string(t.category) + ", subcategory " +
         std::to_string(t.subcategory) + ", code " + std::to_string(t.code);
}

}  // namespace

namespace {

// Multiplies modulo 2^64 and drops the low 20 bits of the product, since those depend on the key's
// low bits alone. The mask must be a power of two less one.
std::size_t key_slot(RateKey key, std::size_t mask) {
  return static_cast<std::size_t>(static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL >> 20U) &
         mask;
}

// Doubles `table`, an open-addressing table of linear probing whose size
// is a power of two, moving each entry that taken(e) says is in use to
// the first free entry of its search from home(e, mask).
template <typename Entry, typename Taken, typename Home>
void double_table(std::vector<Entry>& table, Taken taken, Home home) {
  std::vector<Entry> old(table.size() * 2);
  // After the swap `table` is the empty one of double size and `old` holds the entries, so the
  // mask below is the new one.
  old.swap(table);
  const std::size_t mask = table.size() - 1;
  for (const Entry& e : old) {
    if (!taken(e)) continue;
    // Entries must be placed anew because their home depends on the mask: a hash of 1030 has home
    // 6 among 1024 entries but 1030 among 2048. Keys are distinct already, so none are compared.
    std::size_t at = home(e, mask);
    while (taken(table[at])) at = (at + 1) & mask;
    table[at] = e;
  }
}

}  // namespace

std::pair<const Triple&, bool> FirstTripleOfKey::try_add(RateKey key, const Triple& triple) {
  // With 1024 entries, the 513th key gives 1026 > 1024 and doubles the table. Growing comes before
  // the search because the result refers into table_; a later call that grows makes that reference
  // invalid.
  if ((used_ + 1) * 2 > table_.size()) grow();  // at most half full, with the new key
  const std::size_t mask = table_.size() - 1;
  std::size_t at = key_slot(key, mask);
  for (; table_[at].triple.first_record >= 0; at = (at + 1) & mask) {
    if (table_[at].key == key) return {table_[at].triple, false};
  }
  table_[at] = {key, triple};
  ++used_;
  return {table_[at].triple, true};
}

void FirstTripleOfKey::grow() {
  double_table(
      table_, [](const Entry& e) { return e.triple.first_record >= 0; },
      [](const Entry& e, std::size_t mask) { return key_slot(e.key, mask); });
}

std::int64_t FirstWithSelectors::first(RateKey key, const RateRecord& record, std::int64_t index) {
  // The key has a fixed length and needs no separator. The selectors do: "AB", "" becomes AB\0\0,
  // while "A", "B" becomes A\0B\0.
  text_.assign(reinterpret_cast<const char*>(&key), sizeof key);
  for (const std::string_view s : {record.selector1.view(), record.selector2.view(),
                                   record.selector3.view(), record.selector4.view()}) {
    text_.append(s);
    text_.push_back('\0');  // never inside a stored text
  }
  const std::uint64_t hash = std::hash<std::string_view>{}(text_);
  const std::size_t mask = table_.size() - 1;
  std::size_t at = hash & mask;
  for (; table_[at].first >= 0; at = (at + 1) & mask) {
    const Entry& e = table_[at];
    // Equal hashes do not prove equal texts, so the bytes decide; comparing the hash first spares
    // most of those comparisons.
    if (e.hash == hash && std::string_view(bytes_.data() + e.offset, e.length) == text_) {
      return e.first;
    }
  }
  // The offset is the size of bytes_ before the text is appended, so this line must precede the
  // next. An offset stays right when bytes_ moves to a larger block, as a pointer would not.
  table_[at] = {hash, bytes_.size(), static_cast<std::uint32_t>(text_.size()), index};
  bytes_ += text_;
  if (++used_ * 2 > table_.size()) grow();
  return index;
}

void FirstWithSelectors::grow() {
  double_table(
      table_, [](const Entry& e) { return e.first >= 0; },
      [](const Entry& e, std::size_t mask) { return static_cast<std::size_t>(e.hash) & mask; });
}

void check_record(CheckReport& report, RecordTally& tally, std::int64_t index,
                  const unsigned char* bytes) {
  const FindingPlace where = FindingPlace::of_record(index);
  RateRecord record;
  decode_record(bytes, record);
  check_text_fields(report, where, bytes);

  if (record.subcategory < 0 || record.subcategory > 9) {
    report.warning(where, "subcategory " + std::to_string(record.subcategory) +
                              " is outside 0-9; its key may be that of another triple");
  }
  if (record.code < 0 || record.code > 99'999'999) {
    report.warning(where, "code " + std::to_string(record.code) +
                              " is outside 0-99,999,999; its key may be that of another triple");
  }

  const RateKey key = make_rate_key(record.category, record.subcategory, record.code);
  const Triple triple{record.category, record.subcategory, record.code, index};
  // first_triple refers into the tally's table, so it must be used before the next try_add.
  const auto [first_triple, is_new_key] = tally.first_triple_of_key.try_add(key, triple);
  const bool same_triple = first_triple.category == triple.category &&
                           first_triple.subcategory == triple.subcategory &&
                           first_triple.code == triple.code;
  // The insertion happens only for a triple that differs from the key's first one, and succeeds
  // once for each such triple. Ten records of one colliding triple thus give one warning, at the
  // earliest of them.
  if (!is_new_key && !same_triple &&
      tally.other_triples.insert({triple.category, triple.subcategory, triple.code}).second) {
    report.warning(where, triple_text(triple) + " has the key " + std::to_string(key) + " of " +
                              triple_text(first_triple) + " (record " +
                              std::to_string(first_triple.first_record) +
                              "); lookups by either reach the records of both");
  }

  // A result other than `index` is an earlier record's number. The hidden record still goes into
  // the tally below, so the summary counts it.
  if (const std::int64_t first = tally.first_with_selectors.first(key, record, index);
      first != index) {
    report.warning(where, "never found: record " + std::to_string(first) +
                              " comes first under the same key with the same selectors");
  }

  if (record.status == STATUS_DELETED) {
    report.note(where, "deletion marker: a lookup that finds it returns -1");
  } else if (record.status == 0) {
    report.warning(where, "holds no result: a lookup that finds it returns 0, as for a miss");
  }
  tally.categories.insert(record.category);
  tally.subcategories.insert(record.subcategory);
  ++tally.statuses[record.status];
}

}  // namespace unitrate::tool
