#include "short/report.h"

#include "common/text.h"
#include "short/name_scan.h"

namespace kv::short_names {

namespace {

constexpr char kFormFeed = '\f';

// Name, a blank and dots up to column 40, so that every status begins in
// column 41; a name of 40 characters or more stands alone.
std::string name_column(const std::string& name) {
  if (name.size() >= kMaxNameLength) return name;
  return name + ' ' + std::string(kMaxNameLength - 1 - name.size(), '.');
}

}  // namespace

std::string format_report(const ReportHeader& header,
                          const std::vector<Renaming>& plan) {
  std::string text;
  if (header.to_printer) text += kFormFeed;
  text += "KV-SHORT - BASIC Variable Renamer.\n\n";
  text += "** INPUT  FILE: " + header.input_name + " **\n";
  text += "** OUTPUT FILE: " + header.output_name + " **\n\n";
  std::size_t renamed = 0;
  for (const Renaming& entry : plan) {
    text += name_column(entry.name);
    if (entry.renamed) {
      text += " - renamed to - " + entry.new_name + "\n";
      ++renamed;
    } else {
      text += " - unchanged\n";
    }
  }
  text += format("\n** %zu TOTAL VARIABLE NAMES FOUND **\n", plan.size());
  text += format("** %zu VARIABLES RENAMED **\n", renamed);
  text += format("** %zu VARIABLES UNCHANGED **\n", plan.size() - renamed);
  if (header.to_printer) text += kFormFeed;
  return text;
}

}  // namespace kv::short_names
