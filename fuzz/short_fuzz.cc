// kv-short's renaming over any text.  The promises: no record is added or
// dropped (renaming never decides whether a record is written); each
// variable keeps one spelling and no two share one (the checker of the
// property test); one renamer renames each record as it does alone; the
// report can be made; the result file ends with the end marker; and both
// passes in small batches find the same names and write the same bytes as
// one record after another.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "fuzz/fuzz_support.h"
#include "short/batched_passes.h"
#include "short/name_table.h"
#include "short/rename_pass.h"
#include "short/report.h"
#include "short/variable_check.h"

using namespace kv;
using namespace kv::short_names;
using kv::fuzz::expect;

namespace {

// Reads the records one by one, as the input does.
auto reading(const std::vector<std::string>& records) {
  return [&records, next = std::size_t{0}](std::string_view& record) mutable {
    if (next == records.size()) return false;
    record = records[next++];
    return true;
  };
}

bool same_plan(const std::vector<Renaming>& a, const std::vector<Renaming>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].renamed != b[i].renamed ||
        a[i].new_name != b[i].new_name)
      return false;
  return true;
}

// Both passes in batches of 1 to 7 records, against the sequential plan
// and text.
void expect_same_in_batches(const std::vector<std::string>& records,
                            const std::vector<Renaming>& plan,
                            const RenameMap& renames,
                            const std::string& text, std::size_t size) {
  Batching batching;
  batching.most_records = 1 + size % 7;
  ProgramNames batched =
      scan_program(reading(records), [](std::uint64_t) {}, batching);
  expect(same_plan(batched.plan(), plan),
         "the scan in batches plans as the sequential scan");
  std::string batched_text;
  rename_program(
      reading(records), renames, LineEnd::kCrLf,
      [&](std::uint64_t, std::string_view part) { batched_text.append(part); },
      batching);
  expect(batched_text == text,
         "the renaming in batches writes the sequential bytes");
}

}  // namespace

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
  std::string text;
  for (const std::string& record : records) {
    const std::string alone = rename_record(record, renames);
    expect(renamer.rename(record) == alone,
           "one renamer renames each record as it does alone", record);
    expect(is_written(alone) == is_written(unrenamed(record)),
           "renaming never adds or drops a record", record);
    renamed.push_back(alone);
    if (is_written(alone)) {
      written.push_back(alone);
      append_file_record(text, alone, LineEnd::kCrLf);
    }
  }
  expect_same_in_batches(records, plan, renames, text, size);
  std::mt19937 random(static_cast<unsigned>(size));
  const std::string fault = variables_kept_fault(records, renamed, random);
  expect(fault.empty(), "renaming keeps each variable one and apart", fault);

  const std::string report = format_report({"IN.BAS", "OUT.BAS", false}, plan);
  expect(!report.empty(), "the report is made");
  fuzz::expect_result_file(written);
  return 0;
}
