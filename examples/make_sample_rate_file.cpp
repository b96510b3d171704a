// Writes the sample rate file that the example reads.
#include <cstdio>
#include <vector>

#include "ratefile/rate_file_writer.h"

// Exits with 2 for a wrong argument count and 1 for a failed write, so a build step can tell them
// apart.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_rate_file OUTPUT\n");
    return 2;
  }
  using unitrate::RateFileRecord;
  // An absent value leaves its bit out of the lookup status: the Steel record, with texts and
  // value1 alone, gives 8 + 4 + 2 = 14. Together with the text DELETE, an absent value1 makes a
  // deletion marker.
  constexpr float none = unitrate::ABSENT_VALUE;
  // category, label1, subcategory, code, selector1, label2, selector2,
  // selector3, selector4, result_text, result_code, value1, value2
  const std::vector<RateFileRecord> records = {
      {0, "General", 0, 1, "STD", "Labour", "Site labour", "HR", "DAY", "Skilled labourer",
       "L01", 42.5F, 38.0F},
      {0, "General", 0, 1, "STD", "Labour", "Site labour", "HR", "NIGHT", "Skilled labourer",
       "L02", 55.25F, 49.0F},
      {12, "Concrete", 3, 4567, "C30", "Slab", "Ground bearing slab", "M3", "150MM",
       "Concrete C30/37 placed", "C3045", 118.75F, 96.5F},
      {12, "Concrete", 3, 4567, "C40", "Slab", "Ground bearing slab", "M3", "150MM",
       "DELETE", "", none, none},
      {12, "Concrete", 3, 4568, "C30", "Slab", "Suspended slab", "M3", "", "See note 4", "",
       none, none},
      {7, "Steel", 1, 99'999'999, "S35", "Beams", "Universal beam", "T", "", "Structural steel",
       "S355", 1450.0F, none},
  };
  // A host must load the file with this tag and as metric, or the header checks refuse it.
  const std::string bytes = unitrate::encode_rate_file({"SMP", "MET"}, records);
  if (!unitrate::write_file(argv[1], bytes)) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
