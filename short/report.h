// The report of old and new names.
#pragma once

#include <string>
#include <vector>

#include "short/name_table.h"

namespace kv::short_names {

struct ReportHeader {
  std::string input_name;  // as shown: upper case
  std::string output_name;
  bool to_printer = false;  // LPT1: the report starts and ends a page
};

// The report's text with "\n" line ends, without the end marker that the
// result file adds: a header, one line per name in table order, totals.
std::string format_report(const ReportHeader& header,
                          const std::vector<Renaming>& plan);

// The report name that sends the report to the printer, compared with the
// name as shown (upper case): lpt1 counts, LPT1: and PRN do not.
inline constexpr char kPrinterName[] = "LPT1";
inline bool is_printer_name(const std::string& upper_cased_name) {
  return upper_cased_name == kPrinterName;
}

}  // namespace kv::short_names
