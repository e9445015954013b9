// kv-short's renaming over any text.  The promises: no record is added or
// dropped (renaming never decides whether a record is written); each
// variable keeps one spelling and no two share one (the checker of the
// property test); one renamer renames each record as it does alone; the
// report can be made; and the result file ends with the end marker.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "short/name_table.h"
#include "short/rename_pass.h"
#include "short/report.h"
#include "short/variable_check.h"

using namespace kv;
using namespace kv::short_names;
using kv::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> records;
  if (!fuzz::text_program(fuzz::text_of(data, size), records)) return 0;
  ProgramNames names;
  for (const std::string& record : records) names.take(record);
  const std::vector<Renaming> plan = names.plan();
  const RenameMap renames = rename_map(plan);

  Renamer renamer(renames);
  std::vector<std::string> renamed, written;
  for (const std::string& record : records) {
    const std::string alone = rename_record(record, renames);
    expect(renamer.rename(record) == alone,
           "one renamer renames each record as it does alone", record);
    expect(is_written(alone) == is_written(unrenamed(record)),
           "renaming never adds or drops a record", record);
    renamed.push_back(alone);
    if (is_written(alone)) written.push_back(alone);
  }
  std::mt19937 random(static_cast<unsigned>(size));
  const std::string fault = variables_kept_fault(records, renamed, random);
  expect(fault.empty(), "renaming keeps each variable one and apart", fault);

  const std::string report = format_report({"IN.BAS", "OUT.BAS", false}, plan);
  expect(!report.empty(), "the report is made");
  fuzz::expect_result_file(written);
  return 0;
}
