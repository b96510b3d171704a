#include "records/record_columns.h"

namespace unitrate::tool {

namespace f = record_field;
using R = RateFileRecord;

const std::array<RecordColumn, COLUMN_COUNT> RECORD_COLUMNS = {{
    {"category", ColumnKind::integer, f::category, &R::category},
    {"subcategory", ColumnKind::integer, f::subcategory, &R::subcategory},
    {"code", ColumnKind::integer, f::code, &R::code},
    {"label1", ColumnKind::text, f::label1, nullptr, &R::label1},
    {"label2", ColumnKind::text, f::label2, nullptr, &R::label2},
    {"selector1", ColumnKind::text, f::selector1, nullptr, &R::selector1},
    {"selector2", ColumnKind::text, f::selector2, nullptr, &R::selector2},
    {"selector3", ColumnKind::text, f::selector3, nullptr, &R::selector3},
    {"selector4", ColumnKind::text, f::selector4, nullptr, &R::selector4},
    {"result_text", ColumnKind::text, f::result_text, nullptr, &R::result_text},
    {"result_code", ColumnKind::text, f::result_code, nullptr, &R::result_code},
    {"value1", ColumnKind::value, f::value1, nullptr, nullptr, &R::value1},
    {"value2", ColumnKind::value, f::value2, nullptr, nullptr, &R::value2},
}};

std::optional<std::size_t> find_column(std::string_view name) {
  for (std::size_t i = 0; i < RECORD_COLUMNS.size(); ++i) {
    if (RECORD_COLUMNS[i].name == name) return i;
  }
  return std::nullopt;
}

RateFileRecord to_file_record(const RateRecord& record) {
  RateFileRecord out;
  out.category = record.category;
  out.subcategory = record.subcategory;
  out.code = record.code;
  out.label1 = record.label1.view();
  out.label2 = record.label2.view();
  out.selector1 = record.selector1.view();
  out.selector2 = record.selector2.view();
  out.selector3 = record.selector3.view();
  out.selector4 = record.selector4.view();
  out.result_text = record.result_text.view();
  out.result_code = record.result_code.view();
  out.value1 = record.value1;
  out.value2 = record.value2;
  return out;
}

}  // namespace unitrate::tool
