// Pass 2 of the renumbering: each line with its new number and every
// reference to a renumbered line changed to match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_references.h"
#include "renum/numbering.h"

namespace kv::renum {

// Rewrites the lines of the program, in the order pass 1 took them.
class Rewriter {
 public:
  explicit Rewriter(const Numbering& numbering) : numbering_(numbering) {}

  // The next line of the program (see is_program_line), as it is written
  // now: its number replaced, or given one when it had none; every
  // reference to a line whose number changes changed.  A reference to a
  // line that does not exist stays as written and is reported, but for a
  // number that ERL is compared with by < or >: it moves with the lines
  // around it, so that the comparison tells the same lines apart.  The
  // numbers of a comparison with ERL that cannot be read for sure stay as
  // written, and the line is reported.  A line given a number gives up
  // blanks in front of its text where it would otherwise pass
  // kLongestLine, as kv-tally's lines do.
  std::string rewrite(std::string_view record);

  std::size_t references_changed() const { return changed_; }
  // What the lines so far hold that the renumbering could not settle, in
  // order, each with the new number of its line: "Undefined line 99 in
  // 140" for a reference to no line, "ERL comparison not renumbered in
  // 150" for a line whose comparison with ERL cannot be read for sure.
  const std::vector<std::string>& reports() const { return reports_; }

 private:
  std::size_t add_number(std::string_view record, std::int32_t number,
                         std::string& out) const;
  std::optional<std::int32_t> renumbered(std::string_view record,
                                         const LineReference& reference,
                                         std::int32_t in_line);
  std::optional<std::int32_t> moved_boundary(
      const LineReference& reference) const;

  const Numbering& numbering_;
  std::size_t next_line_ = 0;
  std::size_t changed_ = 0;
  std::vector<std::string> reports_;
};

// Whether the renumbering makes a line that the interpreter loads longer
// than it loads: longer than kLongestLine, where it was not before (a
// line that was longer already is the program's own, and stays so).
bool grows_past_longest_line(std::string_view before, std::string_view after);

}  // namespace kv::renum
