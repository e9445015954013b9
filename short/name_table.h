// The variable names of a program, their order and their new names.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "short/name_index.h"
#include "short/name_scan.h"

namespace kv::short_names {

// Positions in a list of names, in the order of a sort.
using NameOrder = std::vector<std::size_t>;

// Every distinct name, in the order first seen until `sort` orders them.
class NameTable {
 public:
  // Adds the name unless it is known already.  Looked up with the name of
  // each run, without a string made for it.
  void record(std::string_view name);
  // The position of the name in names(), or NameIndex::kAbsent.
  std::size_t find(std::string_view name);
  // Fetches into the cache what find(name) will read first.
  void prefetch(std::string_view name);
  // Orders the names shortest first.  The order decides the serial numbers,
  // so it is exactly the order the two exchange sorts below leave.
  void sort();
  // The positions of the names in the order `sort` leaves them, the names
  // left where they are.
  NameOrder sorted_order() const;
  // Takes the names of `later` that it does not know yet, in their order,
  // behind its own.
  void absorb(NameTable&& later);
  // Hands over its names, in the order `record` or `sort` left them, and
  // the index that finds them, for a look-up that outlasts the table.
  std::pair<std::vector<std::string>, NameIndex> release() &&;

  const std::vector<std::string>& names() const { return names_; }
  std::size_t size() const { return names_.size(); }

 private:
  // Fills the index again after a sort.
  void refresh_index();

  std::vector<std::string> names_;
  NameIndex known_;
  bool index_stale_ = false;  // the names have been sorted since
};

// The order of the exchange sort over all pairs i < j, where entries i and
// j change places whenever entry i compares greater (bytes in code order, a
// prefix first), had in O(n log n) comparisons.
void sort_alphabetically(std::vector<std::string>& names);
// The order of the same loops exchanging whenever entry i is the longer.
// Within one length this is the order the exchanges happen to make (AB, AC
// and Z come out Z, AC, AB).  Takes O(n log n) steps for each distinct
// length, not the loops' O(n^2).
void sort_by_length(std::vector<std::string>& names);
// The positions of `names` in the order the two sorts, one after the
// other, leave them.
NameOrder table_order(const std::vector<std::string>& names);

// One-letter names, alone or with a type suffix (A, I%, X$), keep their
// spelling; every other name may be renamed.
bool is_renamable(std::string_view name);

// The types that DEFINT, DEFSNG, DEFDBL and DEFSTR statements give to the
// names without a type suffix, by their first letter.  The statements take
// effect as the program runs them, and before the first of them every such
// name is a single precision variable.
class DefaultTypes {
 public:
  // One statement of the program.
  void declare(const Declaration& declaration);
  // True when the name, written X and a number, has the type it had: it has
  // a suffix, or the program's statements list its first letter exactly
  // where they list X, so that both letters have one type all the run.
  bool keeps_type_as_x(std::string_view name) const;
  // True when the suffix of the name may be the type that the names with
  // its first letter have without a suffix: ! before any statement has run,
  // or the type of a statement that lists the letter.  Then the name may be
  // the same variable as the name without its suffix (RATE! and RATE).
  bool may_be_default(std::string_view name) const;
  // True when statements of different types list the letter, so that which
  // variable its names without a suffix are depends on the course of the
  // run.
  bool has_mixed_types(char letter) const;
  // Adds the statements that `more` has taken.  Each statement only adds
  // letters, so the order in which they are taken does not matter.
  void merge(const DefaultTypes& more);

 private:
  // For each type suffix, % ! # $, the letters that its statements list.
  std::array<LetterSet, 4> listed_{};
  // The letters that a statement lists without X, or X without them.
  LetterSet unlike_x_ = 0;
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

// The spellings that may stand for one variable share one fate: a name
// without a suffix and those of its spellings whose suffix may be its
// default type (RATE and RATE!; under DEFINT R also RATE%).  Either all of
// them keep their spelling or all take one new name, each with its own
// suffix.  Every other spelling is a variable of its own.
//
// A variable keeps its spelling when the renaming rule does not allow a new
// name (one letter), when a spelling of it is in `kept`, when its letter's
// type is not X's (see DefaultTypes), when it has spellings with and
// without a suffix and statements of different types list its letter, and
// when its new name would be longer than its name: it gains nothing then,
// and could make a line too long to load.  The others take serial numbers
// in the order of the sorted table, from 0, skipping every number whose new
// name is written as a name that keeps its spelling (COMMON X0, or a kept
// X1F among many short names), so that no two variables come to share a
// spelling.
std::vector<Renaming> plan_renaming(
    const std::vector<std::string>& sorted, const DefaultTypes& types = {},
    const std::unordered_set<std::string>& kept = {});

class RenameMap;

// What pass 1 learns of a whole program, record by record: its names, the
// types its DEFtype statements give, and the names that keep their spelling.
class ProgramNames : private ScanSink {
 public:
  ProgramNames();
  ~ProgramNames() override;
  ProgramNames(ProgramNames&&) noexcept;
  ProgramNames& operator=(ProgramNames&&) noexcept;

  // Takes one record as read (tabs count as blanks).
  void take(std::string_view record);
  // Takes what `later` found in the records that follow those taken here,
  // as though it had taken them itself: its names join the table in the
  // order it first saw them, behind those known already.  Neither may have
  // planned yet.
  void merge(ProgramNames&& later);
  // Sorts the names and plans what becomes of each.
  std::vector<Renaming> plan();
  // The new names of that plan, for the renaming pass.  The map takes over
  // the table's names and index, without a copy: nothing is asked of the
  // table afterwards.
  RenameMap renames() &&;

 private:
  // Plans, once.
  void settle();
  // The copies of the names that the plan reads, in the sorted `order`.
  void copy_in_sorted_order(const NameOrder& order);

  void name(std::size_t start, std::size_t end, std::string_view name) override;
  void declaration(const Declaration& declaration) override;
  void shared(std::string_view name) override;
  void shares_all() override;

  NameTable table_;
  DefaultTypes types_;
  std::unordered_set<std::string> shared_;
  bool shares_all_ = false;  // a CHAIN ... ALL statement
  std::string with_blanks_;  // a record whose tabs had to go
  // The plan: the names in sorted order (views of a copy of the names
  // back to back), the serial number of each (kNoSerial where it keeps its
  // spelling), and the sorted position of each name of the table.
  bool settled_ = false;
  std::string sorted_text_;
  std::vector<std::string_view> sorted_;
  std::vector<std::size_t> serials_;
  std::vector<std::size_t> position_;
};

// The new name of every renamed name, for the renaming pass, which looks
// up the name of each run.
class RenameMap {
 public:
  RenameMap() = default;
  // The map of `names`, found by `index`, which holds them all: the new name
  // of names[i] is new_names[i], empty where it keeps its spelling.
  RenameMap(std::vector<std::string> names, NameIndex index,
            std::vector<std::string> new_names);
  // Adds a name that is not in the map yet.
  void add(std::string name, std::string new_name);
  void reserve(std::size_t count);
  // The new name of `name`, or nullptr when it keeps its spelling.
  const std::string* find(std::string_view name) const;
  // The new name of a renamed name; std::out_of_range for any other.
  const std::string& at(std::string_view name) const;
  // How many names take a new name, counted: a test asks, the passes
  // do not.
  std::size_t size() const;

 private:
  std::vector<std::string> names_;
  std::vector<std::string> new_names_;
  NameIndex index_;
};
RenameMap rename_map(const std::vector<Renaming>& plan);

}  // namespace kv::short_names
