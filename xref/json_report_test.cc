// The JSON document read back: every line, name and count in it is the
// text report's.  The document is parsed with the library that wrote it
// and rebuilt into a cross reference, whose text report must be the text
// report of the program, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "xref/cross_referencer.h"
#include "xref/reports.h"

namespace kv::xref {
namespace {

using Json = nlohmann::json;

// T is deduced from the reader passed in, so each reader must be a plain function taking a const
// Json&. Items keep the array's order, which the comparison of vectors in check_agrees depends on.
template <typename T>
std::vector<T> each(const Json& array, T (*read)(const Json&)) {
  std::vector<T> out;
  for (const Json& item : array) out.push_back(read(item));
  return out;
}

// The braces fill the members by position, so the keys must stand in the order the struct declares
// them. at() throws on a missing key, so a key dropped from the document fails the test instead of
// leaving a default.
Referral referral(const Json& j) {
  return {j.at("line"), j.at("keyword"), j.at("times")};
}
Target target(const Json& j) {
  return {j.at("line"), j.at("exists"), each(j.at("from"), referral)};
}
Undefined undefined(const Json& j) {
  return {j.at("number"), j.at("in"), j.at("report")};
}
Subroutine subroutine(const Json& j) { return {j.at("line"), j.at("callers")}; }
UnreachableRun unreachable(const Json& j) {
  return {j.at("after"), j.at("keyword"), j.at("lines")};
}
SetLine set_line(const Json& j) { return {j.at("line"), j.at("by")}; }
Variable variable(const Json& j) {
  Variable v;
  v.name = j.at("name");
  v.type = j.at("type");
  v.array = j.at("array");
  v.spellings = j.at("spellings").get<std::vector<std::string>>();
  // A null leaves the member at its default; converting null to a value would throw.
  if (!j.at("dimensioned").is_null()) v.dimensioned = j.at("dimensioned");
  v.set = each(j.at("set"), set_line);
  v.read = j.at("read").get<std::vector<std::string>>();
  return v;
}
LookAlikes look_alikes(const Json& j) { return {j.at("key"), j.at("names")}; }
// A null machine is read back as the empty string, which is also what machine_of gives for a
// keyword of the language alone.
KeywordUse keyword(const Json& j) {
  return {j.at("keyword"), j.at("count"), j.at("lines"),
          j.at("machine").is_null() ? "" : j.at("machine").get<std::string>()};
}

// Malformed JSON throws in parse. The generator expected here carries the version that
// check_agrees puts into its header, so the two must change together.
CrossReference read_back(const std::string& document) {
  const Json j = Json::parse(document);
  EXPECT_EQ(j.at("version"), kJsonSchemaVersion);
  EXPECT_EQ(j.at("generator"), "KV-XREF 9.9.9");
  CrossReference x;
  x.notes = j.at("notes").get<std::vector<std::string>>();
  x.targets = each(j.at("references"), target);
  x.undefined = each(j.at("undefined"), undefined);
  x.subroutines = each(j.at("subroutines"), subroutine);
  x.unreachable = each(j.at("unreachable"), unreachable);
  x.variables = each(j.at("variables"), variable);
  const Json& w = j.at("warnings");
  x.warnings = {w.at("read_never_set"), w.at("set_never_read"),
                w.at("differ_by_suffix"), w.at("array_and_scalar"),
                each(w.at("first_two_characters"), look_alikes)};
  x.keywords = each(j.at("keywords"), keyword);
  const Json& c = j.at("counts");
  x.counts = {c.at("lines"),     c.at("statements"), c.at("comments"),
              c.at("variables"), c.at("jumps"),      c.at("references"),
              c.at("undefined")};
  return x;
}

// Every record ends in a single "\n", whatever the file has: "10 CLS\r\n" becomes "10 CLS\n", and
// a last line without an end gains one.
std::vector<std::string> records_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(line + "\n");
  }
  return records;
}

// Both texts are made with the same header, so they can differ only by what the JSON lost or
// changed.
void check_agrees(const std::vector<std::string>& records,
                  const std::string& input) {
  const ReportHeader header{input, "9.9.9"};
  const CrossReference x = cross_reference(records);
  const CrossReference back = read_back(json_report(header, x));
  EXPECT_EQ(back, x);
  EXPECT_EQ(text_report(header, back), text_report(header, x));
}

// The suite's own BASIC programs: the sample and the referee's programs.
TEST(JsonReport, SaysWhatTheTextSaysOfEveryProgramOfTheSuite) {
  std::vector<std::string> paths = {KV_SOURCE_DIR "/examples/sample.bas"};
  for (const auto& entry :
       std::filesystem::directory_iterator(KV_SOURCE_DIR "/tests/programs"))
    if (entry.path().extension() == ".bas") paths.push_back(entry.path());
  // The sample and at least ten programs must be found; otherwise a nearly empty directory would
  // let the test pass having checked little.
  ASSERT_GT(paths.size(), 10u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    check_agrees(records_of(path), "PROG.BAS");
  }
}

TEST(JsonReport, SaysWhatTheTextSaysOfEveryKindOfFinding) {
  check_agrees({"20 GOTO 10: GOTO 99\n", "10 DEFINT A: DEFSTR A\n",
                "LINE INPUT A$: IF ERL > 5 THEN END\n",
                "30 DIM B(3): B(1) = C: COUNT = COST: SCREEN 1\n",
                "40 ON X GOSUB 30, 30: RETURN\n", "50 PRINT\n"},
               "PROG.BAS");
}

// A file name is bytes, not always UTF-8: the document stays valid.
TEST(JsonReport, StaysValidForANameThatIsNoUtf8) {
  const std::string document = json_report(
      {"N\xE9W.BAS", "1"}, cross_reference({"10 PRINT\n"}));
  // The byte E9 would open a three-byte UTF-8 sequence, but W cannot continue it, so that byte
  // alone becomes U+FFFD, written EF BF BD, and the W stays.
  EXPECT_EQ(Json::parse(document).at("input"), "N\xEF\xBF\xBDW.BAS");
}

}  // namespace
}  // namespace kv::xref
