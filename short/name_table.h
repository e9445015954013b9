// The variable names of a program, their order and their new names.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "short/name_scan.h"

namespace kv::short_names {

// Every distinct name, in the order first seen until `sort` orders them.
class NameTable {
 public:
  // Adds the name unless it is known already.
  void record(const std::string& name);
  // Orders the names shortest first.  The order decides the serial numbers,
  // so it is made by the two exchange sorts below and no other method.
  void sort();

  const std::vector<std::string>& names() const { return names_; }
  std::size_t size() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string> known_;
};

// The exchange sort over all pairs i < j: entries i and j change places
// whenever entry i compares greater (bytes in code order, a prefix first).
void sort_alphabetically(std::vector<std::string>& names);
// The same loops, exchanging whenever entry i is the longer.  Within one
// length this leaves the order the exchanges happen to make (AB, AC and Z
// come out Z, AC, AB).
void sort_by_length(std::vector<std::string>& names);

// One-letter names, alone or with a type suffix (A, I%, X$), keep their
// spelling; every other name is renamed.
bool is_renamable(std::string_view name);

// The types that DEFINT, DEFSNG, DEFDBL and DEFSTR statements give to the
// names without a type suffix, by their first letter.  A new name begins
// with X, so it keeps the old name's type only where the program declares
// the old first letter exactly as it declares X.
class DefaultTypes {
 public:
  // One statement of the program.
  void declare(const Declaration& declaration);
  // True when the name, written X and a number, has the type it had.
  bool keeps_type_as_x(std::string_view name) const;
  // The type suffix that names beginning with the letter have without one
  // of their own: ! when no statement lists the letter; 0 when statements
  // of different types list it, so that it depends on the course of the run.
  char default_type(char letter) const;

 private:
  // For each letter, the statements that list it.
  std::array<std::vector<std::size_t>, 26> declared_by_;
  std::array<std::vector<char>, 26> types_;
  std::size_t statements_ = 0;
};

// X, the serial number in upper-case hexadecimal, and the name's type
// suffix: serial 10 of NM$ gives XA$.
std::string new_name(std::size_t serial, std::string_view name);

// What becomes of each name of a sorted table.
struct Renaming {
  std::string name;
  bool renamed = false;
  std::string new_name;  // when renamed
};

// A name is renamed when the renaming rule allows it and its type stays;
// its serial number is its rank among the renamed names of the sorted
// table, from 0.  A name written with the suffix of its default type is the
// same variable as the name without it (RATE and RATE!, or ITEMS and
// ITEMS% under DEFINT I): it follows that name, kept or renamed to the same
// new name with its suffix, and takes no serial number of its own.
// Names in `kept` stay as they are.
std::vector<Renaming> plan_renaming(
    const std::vector<std::string>& sorted, const DefaultTypes& types = {},
    const std::unordered_set<std::string>& kept = {});

// What pass 1 learns of a whole program, record by record: its names, the
// types its DEFtype statements give, and the names that keep their spelling.
class ProgramNames {
 public:
  // Takes one record as read (tabs count as blanks).
  void take(std::string_view record);
  // Sorts the names and plans what becomes of each.
  std::vector<Renaming> plan();

 private:
  NameTable table_;
  DefaultTypes types_;
  std::unordered_set<std::string> shared_;
};

// The new name of every renamed name, for the renaming pass.
using RenameMap = std::unordered_map<std::string, std::string>;
RenameMap rename_map(const std::vector<Renaming>& plan);

}  // namespace kv::short_names
