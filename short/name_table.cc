#include "short/name_table.h"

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

void sort_alphabetically(std::vector<std::string>& names) {
  for (std::size_t i = 0; i + 1 < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (names[i].compare(names[j]) > 0) std::swap(names[i], names[j]);
}

void sort_by_length(std::vector<std::string>& names) {
  for (std::size_t i = 0; i + 1 < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (names[i].size() > names[j].size()) std::swap(names[i], names[j]);
}

bool is_renamable(std::string_view name) {
  const bool one_letter =
      name.size() == 1 || (name.size() == 2 && is_type_suffix(name[1]));
  return !one_letter;
}

void DefaultTypes::declare(LetterSet letters) {
  for (int letter = 0; letter < 26; ++letter)
    if (letters & (LetterSet{1} << letter))
      declared_by_[letter].push_back(statements_);
  ++statements_;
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

std::vector<Renaming> plan_renaming(const std::vector<std::string>& sorted,
                                    const DefaultTypes& types) {
  std::vector<Renaming> plan;
  plan.reserve(sorted.size());
  std::size_t serial = 0;
  for (const std::string& name : sorted) {
    Renaming entry{name, is_renamable(name) && types.keeps_type_as_x(name),
                   {}};
    if (entry.renamed) entry.new_name = new_name(serial++, name);
    plan.push_back(std::move(entry));
  }
  return plan;
}

RenameMap rename_map(const std::vector<Renaming>& plan) {
  RenameMap map;
  for (const Renaming& entry : plan)
    if (entry.renamed) map.emplace(entry.name, entry.new_name);
  return map;
}

}  // namespace kv::short_names
