// Pass 2 of the renumbering: each line with its new number and every
// reference to a renumbered line changed to match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "renum/numbering.h"
#include "renum/references.h"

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
  // around it, so that the comparison tells the same lines apart.
  std::string rewrite(std::string_view record);

  std::size_t references_changed() const { return changed_; }
  // "Undefined line 99 in 140", with the new number of the line that holds
  // the reference, for each reference to no line in the lines so far.
  const std::vector<std::string>& undefined() const { return undefined_; }

 private:
  void add_number(std::string_view record, std::int32_t number,
                  std::string& out) const;
  std::optional<std::int32_t> renumbered(std::string_view record,
                                         const LineReference& reference,
                                         std::int32_t in_line);
  std::optional<std::int32_t> moved_boundary(
      const LineReference& reference) const;

  const Numbering& numbering_;
  std::size_t next_line_ = 0;
  std::size_t changed_ = 0;
  std::vector<std::string> undefined_;
};

}  // namespace kv::renum
