#include "short/rename_pass.h"

#include "common/basic_text.h"
#include "common/text.h"
#include "short/name_scan.h"

namespace kv::short_names {

std::string rename_record(std::string record, const RenameMap& renames) {
  drop_leading_carriage_returns(record);
  replace_tabs_outside_strings(record);
  std::string result;
  std::size_t copied = 0;
  for (const NameRun& run : find_names(record)) {
    const auto found = renames.find(run.name);
    if (found == renames.end()) continue;
    // The whole run goes, also the part of an over-long run that does not
    // count for the name.
    result.append(record, copied, run.start - copied);
    result += found->second;
    copied = run.end;
  }
  if (copied == 0) return record;
  result.append(record, copied);
  return result;
}

bool is_written(const std::string& record) {
  if (record.empty() || record == " ") return false;
  // A line holding only its line end, perhaps with a stray carriage return.
  return record.find_first_not_of("\r\n") != std::string::npos;
}

}  // namespace kv::short_names
