// The reference scan: which line numbers some statement refers to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/line_references.h"

namespace kv::plain {

// The lines that must keep their numbers.  Any number of them, and every
// value is an ordinary line number.
class ReferencedLines {
 public:
  // The rare number past five digits goes to a call of its own, which
  // keeps the path of every other number short.
  [[gnu::always_inline]] void add(std::int32_t line) {
    if (!is_ordinary(line)) [[unlikely]] {
      add_other(line);
      return;
    }
    ordinary_[word_of(line)] |= bit_of(line);
  }
  bool contains(std::int32_t line) const {
    return is_ordinary(line) ? (ordinary_[word_of(line)] & bit_of(line)) != 0
                             : others_.contains(line);
  }
  std::size_t size() const;

  // A comparison of ERL with a number, such as ERL >= 1310: the first line
  // numbered `line` or above keeps its number, so that every line keeps its
  // side of the comparison when the program is numbered again (a line that
  // lost its number gets one between those of the kept lines around it).
  void add_threshold(std::int32_t line) { thresholds_.insert(line); }
  const std::set<std::int32_t>& thresholds() const { return thresholds_; }

  // A number that ERL is to equal or not (ERL = 425, ERL <> 425): no
  // line needs it, but it names one that does not exist when no line has
  // it, as a jump to it would.
  void add_compared(std::int32_t line) { compared_.insert(line); }

  // A line that the program has: a numbered record of pass 1, whose
  // numbers rise.  A list, where a table of bits as for the references
  // took a batch the time of clearing it: most records have no number.
  void add_present(std::int32_t line) { present_.push_back(line); }
  bool is_present(std::int32_t line) const;
  // The numbers referred to or compared with ERL for equality that no line
  // of the table has, lowest first.  For the table of a batch, those its
  // own lines leave open, which lines elsewhere may have.
  std::vector<std::int32_t> not_present() const;

  // A number that the program's code refers to and no line has: a jump
  // to a missing line.  It is a threshold too (all_thresholds), so that
  // the first line above it keeps its number and numbering the lines again
  // cannot give that number to a line that the stray jump would then reach.
  void add_undefined(std::int32_t line) { undefined_.insert(line); }
  const std::set<std::int32_t>& undefined() const { return undefined_; }
  // The thresholds, and every undefined number but 0 (no line is numbered
  // 0 again) and those that wrapped below it: what pass 2 keeps the first
  // line at or above of.
  std::set<std::int32_t> all_thresholds() const;

  // Takes in the lines and thresholds of `other`: the table of a batch of
  // records scanned on its own joins the table of the pass.
  void merge(const ReferencedLines& other);
  // Once every batch is in, before is_present: the lines in order.
  void sort_present();

 private:
  void add_other(std::int32_t line);

  // Every number of five digits or fewer, as a line number has: the numbers
  // of every record are looked up, and these need no hashing.  They are
  // bits of whole words, so that the tables of two batches join a word at
  // a time.
  static constexpr std::int32_t kOrdinaryLines = 100000;
  static constexpr std::size_t kWords = (kOrdinaryLines + 63) / 64;
  static bool is_ordinary(std::int32_t line) {
    return line >= 0 && line < kOrdinaryLines;
  }
  static std::size_t word_of(std::int32_t line) {
    return static_cast<std::size_t>(line) / 64;
  }
  static std::uint64_t bit_of(std::int32_t line) {
    return std::uint64_t{1} << (static_cast<std::size_t>(line) % 64);
  }

  std::vector<std::uint64_t> ordinary_ = std::vector<std::uint64_t>(kWords);
  std::unordered_set<std::int32_t> others_;
  std::set<std::int32_t> thresholds_;
  std::set<std::int32_t> compared_;
  // The lines of the program; those of the batches joined in the file's
  // order rise, but for numbers alone.
  std::vector<std::int32_t> present_;
  std::set<std::int32_t> undefined_;
};

// What pass 1 carries from record to record: the table it fills, the
// current line number, which each numbered record and each number read
// after a keyword sets, and what pass 2 may leave undone.
struct ScanState {
  ReferencedLines references;
  std::int32_t current_line = 0;
  // Whether a record read so far held a tab, in a string literal or not.
  bool tabs_seen = false;
  // For each record read, in order: whether it has text and no line
  // number, which pass 2 then writes as it reads it without a look at it.
  std::vector<bool> unnumbered;
  // Where each number was read: the place of its record among those
  // scanned (`record`), so that the few records that refer to a line that
  // may not exist are read again for their code.
  struct Site {
    std::int32_t line;
    std::uint32_t record;
  };
  std::vector<Site> sites;
  std::uint32_t record = 0;
};

// Enters the current line number into the table, and where it was read.
// Every number read comes here, kept in place: as a call of its own it
// cost kv-plain half a hundredth of its run.
[[gnu::always_inline]] inline void note_reference(ScanState& state) {
  state.references.add(state.current_line);
  state.sites.push_back({state.current_line, state.record});
}

// The number behind a keyword that takes one line number (THEN 100,
// RESUME 200), read as line_number_behind reads it: blanks, then the
// number, blanks between its digits counting for nothing; anything else
// means there is none.  `start` is the position just behind the keyword.
void read_single_number(std::string_view record, std::size_t start,
                        ScanState& state);

// The numbers behind GOSUB and GOTO, which may be a list, read as
// read_line_number_list reads it: ON X GOTO 10, 20 30 refers to lines 10
// and 2030.
void read_number_list(std::string_view record, std::size_t start,
                      ScanState& state);

// The numbers behind DELETE: one line, or a range (100-200, 100-, -200).
// Its numbers are references, and the first line at or above its start and
// the first line past its end keep their numbers as an ERL threshold does,
// so that the lines numbered again in between stay inside the range and
// the others outside it.
void read_range(std::string_view record, std::size_t start, ScanState& state);

// The line that CHAIN starts at (CHAIN MERGE "FILE",30 or CHAIN A$,1000,ALL):
// the number behind the first comma outside string literals, before the
// statement ends.
void read_number_after_file_name(std::string_view record, std::size_t start,
                                 ScanState& state);

// The comparison of the ERL at [erl, erl_end) with a number, as
// erl_comparison reads it: a number compared with ERL for sure, in either
// order and with any relational operator (ERL <> 730, 170 = ERL,
// (ERL) <= 1340), gives its threshold; the numbers of a comparison that
// cannot be read for sure (ERL + 10 = 30) are references, for each may be
// a line.
void read_erl_comparison(std::string_view record, std::size_t erl,
                         std::size_t erl_end, ScanState& state);

// Reads the numbers behind one keyword found in `record`, as scan_keywords
// reads them: none behind LIST, LLIST and EDIT.
void read_keyword_numbers(const LineKeywordMatch& match,
                          std::string_view record, ScanState& state);

// Reads the numbers behind every reference keyword (those of
// common/line_references.h but the listing commands LIST, LLIST and EDIT)
// written in capitals at or after `from`, wherever it stands: in string
// literals, comments and longer words too, for an extra kept number does
// no harm and a lost one breaks a jump.  Pass an upper-cased copy to find
// them in lower case.  Behind GOTO, GOSUB, THEN, ELSE, RESTORE, RESUME,
// RETURN and RUN a blank or the number itself must follow (GOTO100); ERL
// takes a blank, an operator (ERL =, ERL>) or both: "ERL >=" is no
// reference, but its comparison gives a threshold like every other.  The
// numbers themselves are read as the interpreter reads them.
void scan_keywords(std::string_view record, std::size_t from, ScanState& state);

// The same, in one walk that also finds the keywords in lower case that
// the scan passes over: true when the record holds one as a word of its
// own at or after `from` (is_lower_case_keyword).  A run without /L
// watches for them in every record, and one walk over the record finds
// both kinds for little more than the scan alone.
bool scan_keywords_seeing_lower_case(std::string_view record, std::size_t from,
                                     ScanState& state);

}  // namespace kv::plain
