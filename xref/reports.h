// The two forms of kv-xref's report, written from one CrossReference: the
// text for people, in six sections, and the JSON document for programs
// (its schema is in the manual page).  Both are made with line feeds; the
// driver writes them with the line ends of the input.
#pragma once

#include <string>

#include "xref/cross_reference.h"

namespace kv::xref {

struct ReportHeader {
  std::string input;    // the input's name as shown, "-" for standard input
  std::string version;  // the suite's version, for the JSON document
};

// The version of the JSON document's schema: a change that takes away or
// changes a field makes it larger.
inline constexpr int kJsonSchemaVersion = 1;

std::string text_report(const ReportHeader& header,
                        const CrossReference& reference);
std::string json_report(const ReportHeader& header,
                        const CrossReference& reference);

}  // namespace kv::xref
