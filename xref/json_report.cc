#include <nlohmann/json.hpp>

#include "xref/reports.h"

namespace kv::xref {

namespace {

using Json = nlohmann::ordered_json;

Json referrals(const std::vector<Referral>& from) {
  Json out = Json::array();
  for (const Referral& r : from)
    out.push_back({{"line", r.line}, {"keyword", r.keyword}, {"times", r.times}});
  return out;
}

Json variable(const Variable& v) {
  Json set = Json::array();
  for (const SetLine& s : v.set) set.push_back({{"line", s.line}, {"by", s.by}});
  return {{"name", v.name},
          {"type", v.type},
          {"array", v.array},
          {"dimensioned",
           v.dimensioned ? Json(*v.dimensioned) : Json(nullptr)},
          {"spellings", v.spellings},
          {"set", set},
          {"read", v.read}};
}

Json warnings(const Warnings& w) {
  Json alike = Json::array();
  for (const LookAlikes& a : w.first_two_characters)
    alike.push_back({{"key", a.key}, {"names", a.names}});
  return {{"read_never_set", w.read_never_set},
          {"set_never_read", w.set_never_read},
          {"differ_by_suffix", w.differ_by_suffix},
          {"array_and_scalar", w.array_and_scalar},
          {"first_two_characters", alike}};
}

}  // namespace

std::string json_report(const ReportHeader& header, const CrossReference& x) {
  Json targets = Json::array();
  for (const Target& t : x.targets)
    targets.push_back(
        {{"line", t.line}, {"exists", t.exists}, {"from", referrals(t.from)}});
  Json undefined = Json::array();
  for (const Undefined& u : x.undefined)
    undefined.push_back(
        {{"number", u.number}, {"in", u.in}, {"report", u.report}});
  Json subroutines = Json::array();
  for (const Subroutine& s : x.subroutines)
    subroutines.push_back({{"line", s.line}, {"callers", s.callers}});
  Json unreachable = Json::array();
  for (const UnreachableRun& run : x.unreachable)
    unreachable.push_back(
        {{"after", run.after}, {"keyword", run.keyword}, {"lines", run.lines}});
  Json variables = Json::array();
  for (const Variable& v : x.variables) variables.push_back(variable(v));
  Json keywords = Json::array();
  for (const KeywordUse& k : x.keywords)
    keywords.push_back(
        {{"keyword", k.keyword},
         {"count", k.count},
         {"lines", k.lines},
         {"machine", k.machine.empty() ? Json(nullptr) : Json(k.machine)}});
  const Counts& c = x.counts;
  const Json document = {
      {"version", kJsonSchemaVersion},
      {"generator", "KV-XREF " + header.version},
      {"input", header.input},
      {"notes", x.notes},
      {"references", targets},
      {"undefined", undefined},
      {"subroutines", subroutines},
      {"unreachable", unreachable},
      {"variables", variables},
      {"warnings", warnings(x.warnings)},
      {"keywords", keywords},
      {"counts",
       {{"lines", c.lines},
        {"statements", c.statements},
        {"comments", c.comments},
        {"variables", c.variables},
        {"jumps", c.jumps},
        {"references", c.references},
        {"undefined", c.undefined}}},
  };
  // A file name need not be UTF-8: its stray bytes become U+FFFD.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace kv::xref
