// kv-xref's cross reference of any input, text or tokenized (through
// kv-list's decoder, as kv-xref reads it).  The promises: every line of the
// program is counted, and named by its number or its place; every line a
// report names is one of them; a target that is no line is only a
// boundary of an ERL comparison; the text report holds nothing but
// printable characters and line feeds; and the JSON document parses and
// holds the cross reference's counts.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "common/basic_text.h"
#include "fuzz/fuzz_support.h"
#include "list/lister.h"
#include "list/tokenized_file.h"
#include "renum/numbering.h"
#include "xref/cross_referencer.h"
#include "xref/reports.h"

namespace {

using namespace kv;
using namespace kv::xref;
using kv::fuzz::expect;

void check_labels(const CrossReference& x, const std::set<std::string>& labels) {
  const auto named = [&](const std::string& label, const char* where) {
    expect(labels.count(label) == 1, "every line named is a line", where);
  };
  for (const Target& target : x.targets) {
    bool erl_only = true;
    for (const Referral& r : target.from) {
      named(r.line, "a referral");
      erl_only &= r.keyword == "ERL";
    }
    expect(target.exists || erl_only,
           "a target that is no line is an ERL boundary", "");
  }
  for (const Undefined& u : x.undefined) named(u.in, "an undefined target");
  for (const Subroutine& s : x.subroutines)
    for (const std::string& caller : s.callers) named(caller, "a caller");
  for (const UnreachableRun& run : x.unreachable) {
    named(run.after, "an unreachable run");
    for (const std::string& line : run.lines) named(line, "an unreachable line");
  }
  for (const Variable& v : x.variables) {
    for (const SetLine& s : v.set) named(s.line, "a set line");
    for (const std::string& line : v.read) named(line, "a read line");
  }
  for (const KeywordUse& k : x.keywords)
    for (const std::string& line : k.lines) named(line, "a keyword's line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes = fuzz::text_of(data, size);
  std::vector<std::string> records;
  if (saved_form(bytes) == SavedForm::kTokenized) {
    const list::TokenizedFile file = list::read_tokenized_file(bytes);
    if (file.error) return 0;  // refused before anything is written
    for (const list::TokenizedLine& line : file.program)
      records.push_back(list::list_line(line) + "\n");
  } else {
    records = fuzz::records_of(bytes);
  }
  CrossReferencer referencer;
  std::set<std::string> labels;
  std::size_t lines = 0, position = 0;
  for (const std::string& record : records) {
    referencer.take(record);
    const std::string_view text = without_leading_carriage_returns(record);
    position += 1 + record.size() - text.size();
    if (!renum::is_program_line(text)) continue;
    ++lines;
    const std::string_view digits = line_number_digits(text);
    if (digits.empty()) {
      labels.insert("#" + std::to_string(position));
    } else {
      const std::size_t first = digits.find_first_not_of('0');
      labels.insert(first == std::string_view::npos
                        ? "0"
                        : std::string(digits.substr(first)));
    }
  }
  const CrossReference x = std::move(referencer).finish();
  expect(x.counts.lines == lines, "every line is counted", "");
  check_labels(x, labels);

  const ReportHeader header{"FUZZ.BAS", "0"};
  const std::string text = text_report(header, x);
  for (const char c : text)
    expect(c == '\n' || (c >= ' ' && c <= '~'),
           "the text report holds printable characters", text);
  const nlohmann::json document =
      nlohmann::json::parse(json_report(header, x), nullptr, false);
  expect(!document.is_discarded(), "the JSON document parses", text);
  expect(document["counts"]["lines"] == x.counts.lines &&
             document["counts"]["references"] == x.counts.references &&
             document["variables"].size() == x.variables.size(),
         "the JSON document holds the counts", text);
  return 0;
}
