#include "short/name_table.h"

#include <cstdint>
#include <utility>

#include "common/text.h"

namespace kv::short_names {

void NameTable::record(const std::string& name) {
  if (known_.insert(name).second) names_.push_back(name);
}

void NameTable::sort() {
  sort_alphabetically(names_);
  sort_by_length(names_);
}

namespace {

// The first eight bytes of a name as a number that orders as the bytes do;
// a shorter name is padded with zeros, which no name holds, so a prefix
// comes first.  Equal keys leave the comparison to the whole names.
std::uint64_t order_key(const std::string& name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (i < name.size()) key |= static_cast<unsigned char>(name[i]);
  }
  return key;
}

// A name's place in the table while a sort exchanges places: what the
// comparison needs, and which name it is.
struct Place {
  std::uint64_t key;
  std::size_t name;
};

std::vector<Place> places_of(const std::vector<std::string>& names,
                             std::uint64_t (*key)(const std::string&)) {
  std::vector<Place> places;
  places.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    places.push_back({key(names[i]), i});
  return places;
}

void put_in_places(std::vector<std::string>& names,
                   const std::vector<Place>& places) {
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Place& place : places)
    sorted.push_back(std::move(names[place.name]));
  names = std::move(sorted);
}

// Both sorts are quadratic exchange sorts; they exchange small places
// instead of the names, which only makes each step cheap.
template <typename Greater>
void exchange_sort(std::vector<Place>& places, Greater greater) {
  for (std::size_t i = 0; i + 1 < places.size(); ++i)
    for (std::size_t j = i + 1; j < places.size(); ++j)
      if (greater(places[i], places[j])) std::swap(places[i], places[j]);
}

}  // namespace

void sort_alphabetically(std::vector<std::string>& names) {
  std::vector<Place> places = places_of(names, order_key);
  exchange_sort(places, [&names](const Place& a, const Place& b) {
    return a.key > b.key ||
           (a.key == b.key && names[a.name].compare(names[b.name]) > 0);
  });
  put_in_places(names, places);
}

void sort_by_length(std::vector<std::string>& names) {
  std::vector<Place> places = places_of(
      names,
      [](const std::string& name) -> std::uint64_t { return name.size(); });
  exchange_sort(places,
                [](const Place& a, const Place& b) { return a.key > b.key; });
  put_in_places(names, places);
}

bool is_renamable(std::string_view name) {
  const bool one_letter =
      name.size() == 1 || (name.size() == 2 && is_type_suffix(name[1]));
  return !one_letter;
}

void DefaultTypes::declare(const Declaration& declaration) {
  for (int letter = 0; letter < 26; ++letter) {
    if (declaration.letters & (LetterSet{1} << letter)) {
      declared_by_[letter].push_back(statements_);
      types_[letter].push_back(declaration.type);
    }
  }
  ++statements_;
}

char DefaultTypes::default_type(char letter) const {
  const int index = upper_cased(std::string(1, letter))[0] - 'A';
  if (index < 0 || index >= 26 || types_[index].empty()) return '!';
  const std::vector<char>& types = types_[index];
  for (char type : types)
    if (type != types.front()) return 0;
  return types.front();
}

bool DefaultTypes::keeps_type_as_x(std::string_view name) const {
  if (name.empty() || is_type_suffix(name.back())) return true;
  const int first = upper_cased(name.substr(0, 1))[0] - 'A';
  if (first < 0 || first >= 26) return true;
  return declared_by_[first] == declared_by_['X' - 'A'];
}

std::string new_name(std::size_t serial, std::string_view name) {
  std::string text = format("X%zX", serial);
  if (!name.empty() && is_type_suffix(name.back())) text += name.back();
  return text;
}

namespace {

// The entry of the name without its suffix, when the suffix may be the one
// that name has by default, so that both spellings are one variable.
const Renaming* twin_of(
    const std::string& name,
    const std::unordered_map<std::string, std::size_t>& planned,
    const std::vector<Renaming>& plan, const DefaultTypes& types) {
  if (name.size() < 2 || !is_type_suffix(name.back())) return nullptr;
  const auto bare = planned.find(name.substr(0, name.size() - 1));
  if (bare == planned.end()) return nullptr;
  const char by_default = types.default_type(name[0]);
  if (by_default != 0 && by_default != name.back()) return nullptr;
  return &plan[bare->second];
}

}  // namespace

std::vector<Renaming> plan_renaming(
    const std::vector<std::string>& sorted, const DefaultTypes& types,
    const std::unordered_set<std::string>& kept) {
  std::vector<Renaming> plan;
  plan.reserve(sorted.size());
  // The sort puts every name before the longer ones, so a bare name is
  // planned before its suffixed twin.
  std::unordered_map<std::string, std::size_t> planned;
  std::size_t serial = 0;
  for (const std::string& name : sorted) {
    Renaming entry{name, false, {}};
    if (const Renaming* twin = twin_of(name, planned, plan, types)) {
      // Where the default type is uncertain, both stay as they are.
      entry.renamed = twin->renamed && types.default_type(name[0]) != 0;
      if (entry.renamed) entry.new_name = twin->new_name + name.back();
    } else {
      entry.renamed = is_renamable(name) && types.keeps_type_as_x(name) &&
                      !kept.contains(name);
      if (entry.renamed) entry.new_name = new_name(serial++, name);
    }
    planned.emplace(name, plan.size());
    plan.push_back(std::move(entry));
  }
  return plan;
}

void ProgramNames::take(std::string_view record) {
  std::string text(record);
  replace_tabs(text);
  const RecordScan scan = scan_record(text);
  for (const NameRun& run : scan.names) table_.record(run.name);
  for (const Declaration& d : scan.declarations) types_.declare(d);
  shared_.insert(scan.shared.begin(), scan.shared.end());
}

std::vector<Renaming> ProgramNames::plan() {
  table_.sort();
  return plan_renaming(table_.names(), types_, shared_);
}

RenameMap rename_map(const std::vector<Renaming>& plan) {
  RenameMap map;
  for (const Renaming& entry : plan)
    if (entry.renamed) map.emplace(entry.name, entry.new_name);
  return map;
}

}  // namespace kv::short_names
