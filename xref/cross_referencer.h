// Gathers the cross reference of a program, one record after another, in
// time and memory linear in the program's size: each record is read once
// (its line references by kv-renum's reader, its names and words by
// kv-short's scan) and only what the report lists is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/code_references.h"
#include "renum/numbering.h"
#include "short/name_table.h"
#include "xref/cross_reference.h"
#include "xref/line_facts.h"

namespace kv::xref {

class CrossReferencer {
 public:
  // One record of the file as read, its line end included.  Records that
  // hold no line (empty ones, blanks alone) only count for the positions.
  void take(std::string_view record);
  // The cross reference of the records taken.
  CrossReference finish() &&;

 private:
  struct Line {
    std::string label;
    std::optional<std::int32_t> number;  // none for an un-numbered line
    bool executes = false;
    std::string ends_flow;
  };
  struct Reference {
    std::size_t line;  // in lines_
    LineReference found;
    std::string keyword;
    std::string written;
  };
  // A variable as the lines are taken: its lines by their index in lines_,
  // each set line with what sets it.
  struct VariableFacts {
    Variable shown;    // all but its lines
    std::string base;  // the name without its suffix
    char type = '!';
    std::vector<std::pair<std::size_t, std::string>> set;
    std::vector<std::size_t> read;
    std::optional<std::size_t> dimensioned;
  };
  struct KeywordFacts {
    std::size_t count = 0;
    std::vector<std::size_t> lines;
  };

  void take_references(std::string_view record, std::size_t from,
                       std::size_t line,
                       std::vector<LineReference>& found);
  void take_names(const LineFacts& facts, std::size_t line,
                  const std::vector<LineReference>& references);
  void take_keyword(const std::string& keyword, std::size_t line);
  void note_order(const Line& line, std::size_t position);
  void note_late_declarations(const LineFacts& facts, const std::string& line);

  void list_references(CrossReference& out) const;
  void list_unreachable(CrossReference& out) const;
  void list_variables(CrossReference& out);
  void list_keywords(CrossReference& out) const;

  std::size_t position_ = 0;  // of the record in the file, from 1
  std::vector<Line> lines_;
  std::vector<Reference> references_;
  // The lines with a comparison of ERL that cannot be read for sure.
  std::vector<std::size_t> unclear_erl_lines_;
  std::vector<std::size_t> record_reads_;  // the lines of GET #
  std::vector<VariableFacts> variables_;
  std::unordered_map<std::string, std::size_t> variable_index_;
  // The spellings known, each behind the key of its variable.
  std::unordered_set<std::string> spellings_;
  std::unordered_map<std::string, KeywordFacts> keywords_;
  LetterTypes types_;
  short_names::DefaultTypes declared_;
  Counts counts_;
  std::optional<std::int32_t> last_number_;
  std::vector<std::string> notes_;
  std::size_t out_of_order_ = 0;
  std::size_t unnumbered_ = 0;
  bool past_last_noted_ = false;
  // The letters that names without a suffix have begun with so far, and
  // whether a DEFtype statement behind such names has been noted.
  short_names::LetterSet letters_used_ = 0;
  bool late_declaration_noted_ = false;
};

// The cross reference of a whole program given as its records.
CrossReference cross_reference(const std::vector<std::string>& records);

}  // namespace kv::xref
