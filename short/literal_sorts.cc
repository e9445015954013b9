/*
 * Sorts names in place by plain pairwise exchange, first by bytes and then by length, as a slow
 * reference for the order of the name table.
 */
#include "short/literal_sorts.h"

#include <utility>

namespace kv::short_names::literal {

namespace {

template <typename Greater>
void exchange_sort(std::vector<std::string>& names, Greater greater) {
  for (std::size_t i = 0; i + 1 < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (greater(names[i], names[j])) std::swap(names[i], names[j]);
}

}  // namespace

void sort_alphabetically(std::vector<std::string>& names) {
  exchange_sort(
      names, [](const std::string& a, const std::string& b) { return a > b; });
}

void sort_by_length(std::vector<std::string>& names) {
  exchange_sort(names, [](const std::string& a, const std::string& b) {
    return a.size() > b.size();
  });
}

// The length sort is not stable: AA, AB, B becomes B, AB, AA, so both steps must run exactly so.
std::vector<std::string> table_order(std::vector<std::string> names) {
  sort_alphabetically(names);
  sort_by_length(names);
  return names;
}

}  // namespace kv::short_names::literal
