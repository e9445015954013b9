// The name table's two exchange sorts written out as the loops they are,
// quadratic: the tests hold the fast sorts to them.  Not part of the
// library.
#pragma once

#include <string>
#include <vector>

namespace kv::short_names::literal {

// Every pair i < j, exchanged when entry i is greater by bytes.
void sort_alphabetically(std::vector<std::string>& names);
// Every pair i < j, exchanged when entry i is the longer.
void sort_by_length(std::vector<std::string>& names);
// Both, one after the other, as the name table sorts.
std::vector<std::string> table_order(std::vector<std::string> names);

}  // namespace kv::short_names::literal
