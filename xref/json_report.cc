/*
 * Renders a finished cross reference as one line of JSON. Each small function turns one struct
 * into an object, array_of and strings turn vectors into arrays, and json_report puts the parts
 * under their top-level keys. The JSON type keeps keys in the order they are inserted, so the
 * order of the assignments is the order in the output.
 */
#include <nlohmann/json.hpp>

#include <utility>

#include "xref/reports.h"

namespace kv::xref {

namespace {

using Json = nlohmann::ordered_json;

// The document is built by moving each value into its place: built from
// lists of pairs, every value was copied once more, and on 60,000 lines
// the copies and their frees took a third of the run.
Json strings(const std::vector<std::string>& texts) {
  // Starting from an explicit array makes an empty list print as [] and not null, and get_ref
  // would throw on a value that is not an array.
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(texts.size());
  for (const std::string& text : texts) array.push_back(text);
  return array;
}

// make is called once per item, in order. It can be any converter here, strings included, which
// turns a list of name lists into an array of arrays.
template <typename T, typename Make>
Json array_of(const std::vector<T>& items, Make&& make) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(items.size());
  for (const T& item : items) array.push_back(make(item));
  return array;
}

Json object() { return Json::object(); }

// The line is a label and not a number, since an un-numbered line goes by a label such as "#12".
Json referral(const Referral& r) {
  Json out = object();
  out["line"] = r.line;
  out["keyword"] = r.keyword;
  out["times"] = r.times;
  return out;
}

Json target(const Target& t) {
  Json out = object();
  out["line"] = t.line;
  out["exists"] = t.exists;
  out["from"] = array_of(t.from, referral);
  return out;
}

// The number is the text cut from the report, so it keeps the form it has there.
Json undefined(const Undefined& u) {
  Json out = object();
  out["number"] = u.number;
  out["in"] = u.in;
  out["report"] = u.report;
  return out;
}

Json subroutine(const Subroutine& s) {
  Json out = object();
  out["line"] = s.line;
  out["callers"] = strings(s.callers);
  return out;
}

Json unreachable(const UnreachableRun& run) {
  Json out = object();
  out["after"] = run.after;
  out["keyword"] = run.keyword;
  out["lines"] = strings(run.lines);
  return out;
}

Json set_line(const SetLine& s) {
  Json out = object();
  out["line"] = s.line;
  out["by"] = s.by;
  return out;
}

Json variable(const Variable& v) {
  Json out = object();
  out["name"] = v.name;
  out["type"] = v.type;
  out["array"] = v.array;
  // Both arms are wrapped in Json to give the conditional one type. The key is present even for a
  // variable that no line dimensions, with null as its value.
  out["dimensioned"] = v.dimensioned ? Json(*v.dimensioned) : Json(nullptr);
  out["spellings"] = strings(v.spellings);
  out["set"] = array_of(v.set, set_line);
  out["read"] = strings(v.read);
  return out;
}

Json look_alikes(const LookAlikes& a) {
  Json out = object();
  out["key"] = a.key;
  out["names"] = strings(a.names);
  return out;
}

Json warnings(const Warnings& w) {
  Json out = object();
  out["read_never_set"] = strings(w.read_never_set);
  out["set_never_read"] = strings(w.set_never_read);
  // Each group is a bare array of names, while first_two_characters below pairs each group with
  // its key.
  out["differ_by_suffix"] = array_of(w.differ_by_suffix, strings);
  out["array_and_scalar"] = strings(w.array_and_scalar);
  out["first_two_characters"] = array_of(w.first_two_characters, look_alikes);
  return out;
}

Json keyword(const KeywordUse& k) {
  Json out = object();
  out["keyword"] = k.keyword;
  out["count"] = k.count;
  out["lines"] = strings(k.lines);
  // An empty machine text becomes null, so a reader need not treat an empty string as a special
  // case.
  out["machine"] = k.machine.empty() ? Json(nullptr) : Json(k.machine);
  return out;
}

Json counts(const Counts& c) {
  Json out = object();
  out["lines"] = c.lines;
  out["statements"] = c.statements;
  out["comments"] = c.comments;
  out["variables"] = c.variables;
  out["jumps"] = c.jumps;
  out["references"] = c.references;
  out["undefined"] = c.undefined;
  return out;
}

}  // namespace

// The header supplies only the version and input texts; everything else comes from the cross
// reference, whose lists are written in the order they already have.
std::string json_report(const ReportHeader& header, const CrossReference& x) {
  Json document = object();
  document["version"] = kJsonSchemaVersion;
  document["generator"] = "KV-XREF " + header.version;
  document["input"] = header.input;
  document["notes"] = strings(x.notes);
  document["references"] = array_of(x.targets, target);
  document["undefined"] = array_of(x.undefined, undefined);
  document["subroutines"] = array_of(x.subroutines, subroutine);
  document["unreachable"] = array_of(x.unreachable, unreachable);
  document["variables"] = array_of(x.variables, variable);
  document["warnings"] = warnings(x.warnings);
  document["keywords"] = array_of(x.keywords, keyword);
  document["counts"] = counts(x.counts);
  // One line: jq and its kind lay it out as they are asked to.  A file
  // name need not be UTF-8: its stray bytes become U+FFFD.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

}  // namespace kv::xref
