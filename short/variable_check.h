// Whether renaming kept each variable of a program one variable and two
// variables two.  The variables of input and output are told apart as the
// interpreter does, by name and type (suffix or DEFtype), at many points of
// a run, and must correspond one to one.  The property test and the fuzz
// target of kv-short share this one checker.
#pragma once

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kv::short_names {

// The first way in which `out`, the records of `in` renamed one by one,
// breaks the renaming rules; empty when it keeps them.  The DEFtype
// statements are run in random orders drawn from `random`.
std::string variables_kept_fault(const std::vector<std::string>& in,
                                 const std::vector<std::string>& out,
                                 std::mt19937& random);

// The record as renaming leaves it when no name changes: the carriage
// returns at its start gone, tabs outside strings made blanks.
std::string unrenamed(std::string_view record);

}  // namespace kv::short_names
