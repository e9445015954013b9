/*
 * Turns program text into lists of jump targets, subroutines, variables, keywords, unreachable
 * lines and warnings, in two phases. take reads the records in file order and files each fact
 * under the index its line gets in lines_. finish then swaps the indexes for labels and groups the
 * facts for the report. Because the index only grows, the checks for a line noted twice need to
 * look no further than a list's last entry. finish moves the notes and variables out, so it is
 * called once, after the last take.
 */
#include "xref/cross_referencer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "common/basic_text.h"
#include "common/text.h"
#include "renum/numbering.h"

namespace kv::xref {

namespace {

// The label of a numbered line: its number without leading zeros.
std::string number_label(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // A number of zeros alone has no first digit to cut at and becomes "0", so a label is never
  // empty; "00100" becomes "100".
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

std::string type_name(char type) {
  switch (type) {
    case '%':
      return "integer";
    case '#':
      return "double";
    case '$':
      return "string";
    default:
      // The type '!' and whatever is not one of the three suffixes above count as single.
      return "single";
  }
}

// How the report names what a reference belongs to.
std::string keyword_of(const LineReference& reference) {
  // The keyword pointer must not be null here; take_references drops such references before it
  // calls this.
  const std::string word(reference.keyword->word);
  if (reference.after_on_error) return "ON ERROR";
  // ON X GOTO 100 is reported as "ON...GOTO", while the reference itself keeps the plain word
  // GOTO, which is_jump and is_call compare. The ON forms therefore count as jumps and calls too.
  if (reference.in_on_statement) return "ON..." + word;
  return word;
}

// The references that send the run to a line.
bool is_jump(const LineReference& reference) {
  constexpr std::string_view kJumps[] = {"GOTO",   "GOSUB",  "THEN", "ELSE",
                                         "RESUME", "RETURN", "RUN"};
  for (std::string_view jump : kJumps)
    if (reference.keyword->word == jump) return true;
  // A reference with another keyword still appears among the targets and in the count of
  // references, but not in the count of jumps.
  return false;
}

bool is_call(const LineReference& reference) {
  return reference.keyword->word == "GOSUB";
}

std::string base_of(std::string_view name) {
  // One suffix at most is cut: "A$" gives "A", and a name without a suffix comes back whole.
  if (!name.empty() && is_type_suffix(name.back())) name.remove_suffix(1);
  return std::string(name);
}

std::string shown_name(const Variable& variable) {
  return variable.array ? variable.name + "()" : variable.name;
}

}  // namespace

void CrossReferencer::note_order(const Line& line, std::size_t position) {
  if (!line.number) {
    // A line without a value is either un-numbered, its label then starting with '#', or has
    // digits that gave no value. The second kind is reported as past the last line. Both return
    // before last_number_ changes, so the next numbered line is compared with the last one that
    // had a value.
    if (line.label.front() == '#') return;
    if (!past_last_noted_) {
      notes_.push_back("Line " + line.label +
                       " is past 65529, the last line the interpreter takes.");
      past_last_noted_ = true;
    }
    return;
  }
  const std::int32_t number = *line.number;
  if (number > 65529 && !past_last_noted_) {
    notes_.push_back("Line " + line.label +
                     " is past 65529, the last line the interpreter takes.");
    past_last_noted_ = true;
  }
  // The increment stands last in the condition so that it runs for each line out of order, while
  // the note is written for the first one alone; finish reports the total.
  if (last_number_ && number <= *last_number_ && out_of_order_++ == 0) {
    const std::string where = " (record #" + std::to_string(position) + ")";
    notes_.push_back(
        number == *last_number_
            ? "Line numbers repeated: " + line.label + " stands twice" +
                  where + "."
            : "Line numbers out of order: " + line.label + " follows " +
                  std::to_string(*last_number_) + where + ".");
  }
  // The comparison is with the line just before, not with the highest so far: in 10, 30, 20, 25
  // only 20 counts as out of order.
  last_number_ = number;
}

// The report types a name by the DEFtype statements before it in the
// text; the interpreter by those that have run.  A statement behind names
// of its letters tells that the two may differ.
void CrossReferencer::note_late_declarations(const LineFacts& facts,
                                             const std::string& line) {
  for (const short_names::Declaration& declaration : facts.declarations) {
    const short_names::LetterSet late = declaration.letters & letters_used_;
    if (late == 0 || late_declaration_noted_) continue;
    late_declaration_noted_ = true;
    std::string letters;
    for (int letter = 0; letter < 26; ++letter)
      if ((late >> letter) & 1) letters += static_cast<char>('A' + letter);
    const char* statement = declaration.type == '%'   ? "DEFINT"
                            : declaration.type == '#' ? "DEFDBL"
                            : declaration.type == '$' ? "DEFSTR"
                                                      : "DEFSNG";
    notes_.push_back(std::string(statement) + " on line " + line +
                     " lists letters that names before it begin with (" +
                     letters +
                     "): where those lines run first, their names are other "
                     "variables than the ones listed.");
  }
  // Names with a suffix are left out, since their type does not depend on a DEFtype statement.
  for (const NameUse& use : facts.names)
    if (!use.name.empty() && !is_type_suffix(use.name.back()) &&
        is_letter(use.name[0]))
      letters_used_ |= short_names::LetterSet{1} << (upper(use.name[0]) - 'A');
}

void CrossReferencer::take(std::string_view record) {
  ++position_;
  // Positions count on past the carriage returns: with position_ at 4, a record that starts with
  // two of them makes it 5 and then 7, the place of the text behind them. This happens before the
  // early return, so that records without a line keep later positions right.
  const std::string_view text = without_leading_carriage_returns(record);
  // Each carriage return in front ends an empty line of its own.
  position_ += record.size() - text.size();
  if (!renum::is_program_line(text)) return;

  Line line;
  const LineNumberField field = line_number_field(text);
  if (field.empty()) {
    line.label = "#" + std::to_string(position_);
    ++unnumbered_;
  } else {
    line.label = number_label(text.substr(field.begin, field.size()));
    line.number = line_number_value(text);
  }
  note_order(line, position_);
  // The index this line will have once it is pushed at the end of the function. Everything stored
  // in between uses it, so nothing may return early or push to lines_ before then.
  const std::size_t index = lines_.size();

  std::vector<LineReference> found =
      find_references(text, field.end);
  // The offsets in found count from the start of text, so text and not record has to be passed on.
  // found must stay unchanged here, as take_names walks the same list.
  take_references(text, field.end, index, found);
  // The same types_ goes to the scan of each line, in the order of the text.
  const LineFacts facts = read_line(text, field.end, types_);
  for (const short_names::Declaration& declaration : facts.declarations)
    declared_.declare(declaration);
  note_late_declarations(facts, line.label);
  take_names(facts, index, found);
  for (const std::string& keyword : facts.keywords) take_keyword(keyword, index);
  counts_.statements += facts.statements;
  counts_.comments += facts.comments;
  // Kept for list_variables, which can tell what these lines set only when all FIELD statements
  // have been seen.
  if (facts.reads_record) record_reads_.push_back(index);
  line.executes = facts.executes;
  line.ends_flow = facts.ends_flow;
  lines_.push_back(std::move(line));
}

void CrossReferencer::take_references(std::string_view record, std::size_t,
                                      std::size_t line,
                                      std::vector<LineReference>& found) {
  for (const LineReference& reference : found) {
    // ON ERROR GOTO 0 and RESUME 0 name no line.
    if (reference.zero_names_no_line || reference.keyword == nullptr) continue;
    // What such a comparison names is not known: kv-renum leaves its
    // numbers as written, so they are no references here either.
    if (reference.unclear) {
      // A line with several such comparisons is listed once, so finish writes one note for it.
      if (unclear_erl_lines_.empty() || unclear_erl_lines_.back() != line)
        unclear_erl_lines_.push_back(line);
      continue;
    }
    // The written text is copied, because the record is only a view that need not outlive the
    // call. The copied reference still points to its keyword, which finish reads when it counts
    // jumps, so the keyword must live that long.
    references_.push_back(
        {line, reference, keyword_of(reference),
         std::string(record.substr(reference.start,
                                   reference.end - reference.start))});
  }
}

// GOTO100 written together is a name to the scan of names and a jump to
// the reader of references, which kv-renum renumbers: it counts as the
// jump, and its keyword as used.  Both lists stand in the line's order.
void CrossReferencer::take_names(
    const LineFacts& facts, std::size_t line,
    const std::vector<LineReference>& references) {
  auto reference = references.begin();
  for (const NameUse& use : facts.names) {
    // A use with an empty span covers no text that a reference could share, and is always recorded
    // as a name.
    if (use.end > use.start) {
      // Moves one iterator forward through both sorted lists. In "10 GOTO100" the name spans 3 to
      // 10 and the reference starts at 7: it is not skipped, lies inside the name, and so the name
      // is dropped. References that take_references leaves out still take part here.
      while (reference != references.end() && reference->start <= use.start)
        ++reference;
      if (reference != references.end() && reference->start < use.end) {
        if (reference->keyword != nullptr)
          take_keyword(std::string(reference->keyword->word), line);
        continue;
      }
    }
    // Base, resolved type and array mark make up the identity of a variable: A% and an A typed as
    // integer share one entry, while A%() gets its own because of the '('.
    std::string key = base_of(use.name);
    key += '\x01';
    key += use.type;
    if (use.array) key += '(';
    // The size before the push is the index of the new entry, so an added key must be followed by
    // exactly one push_back.
    auto [at, added] = variable_index_.try_emplace(key, variables_.size());
    if (added) {
      VariableFacts facts;
      // The listed name is the one from the first use; later forms of the same variable only add
      // to its spellings.
      facts.shown.name = use.name;
      facts.shown.type = type_name(use.type);
      facts.shown.array = use.array;
      facts.base = base_of(use.name);
      facts.type = use.type;
      variables_.push_back(std::move(facts));
    }
    VariableFacts& variable = variables_[at->second];
    // One set serves all variables, which is why the variable's key stands in front of the
    // spelling. insert tells whether it is new, so spellings keep the order of their first
    // appearance.
    if (spellings_.insert(key + '\x02' + use.written).second)
      variable.shown.spellings.push_back(use.written);
    switch (use.use) {
      case Use::kSet:
        // Only a repeat right behind its equal is dropped, so a line that sets the variable in two
        // different ways gets an entry for each.
        if (variable.set.empty() || variable.set.back().first != line ||
            variable.set.back().second != use.by)
          variable.set.emplace_back(line, use.by);
        break;
      case Use::kRead:
        if (variable.read.empty() || variable.read.back() != line)
          variable.read.push_back(line);
        break;
      case Use::kDimension:
        // The first line that dimensions the array is kept; later ones change nothing.
        if (!variable.dimensioned) variable.dimensioned = line;
        break;
    }
  }
}

void CrossReferencer::take_keyword(const std::string& keyword,
                                   std::size_t line) {
  KeywordFacts& facts = keywords_[keyword];
  // Each use is counted but each line is listed once: three uses on one line add 3 to the count
  // and one line to the list.
  ++facts.count;
  if (facts.lines.empty() || facts.lines.back() != line)
    facts.lines.push_back(line);
}

CrossReference CrossReferencer::finish() && {
  CrossReference out;
  out.notes = std::move(notes_);
  if (out_of_order_ > 0)
    out.notes.push_back(
        "The lines are listed as they stand; the interpreter would load them "
        "in the order of their numbers, a repeated number's last line in "
        "place of the ones before it (" +
        std::to_string(out_of_order_) + " lines out of order or repeated).");
  if (unnumbered_ > 0)
    out.notes.push_back(std::to_string(unnumbered_) +
                        " lines without a number are named by their place "
                        "among the records of the file, as #12 is the "
                        "twelfth.");
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (declared_.has_mixed_types(letter))
      out.notes.push_back(
          std::string("DEFtype statements give the letter ") + letter +
          " more than one type: its names without a suffix are typed as "
          "the statements stand in the text.");
  for (const std::size_t line : unclear_erl_lines_)
    out.notes.push_back("The comparison with ERL in " + lines_[line].label +
                        " cannot be read for sure: its numbers may name "
                        "lines, and are not listed as references.");
  list_references(out);
  list_unreachable(out);
  list_variables(out);
  list_keywords(out);
  // The counts of variables and undefined lines are the sizes of the finished lists, so they are
  // taken after the list functions have run. References and jumps count undefined ones too.
  counts_.lines = lines_.size();
  counts_.variables = out.variables.size();
  counts_.undefined = out.undefined.size();
  counts_.references = references_.size();
  counts_.jumps = static_cast<std::size_t>(std::count_if(
      references_.begin(), references_.end(),
      [](const Reference& r) { return is_jump(r.found); }));
  out.counts = counts_;
  return out;
}

void CrossReferencer::list_references(CrossReference& out) const {
  std::unordered_set<std::int32_t> numbers;
  for (const Line& line : lines_)
    if (line.number && *line.number <= 65529) numbers.insert(*line.number);
  std::map<std::int32_t, Target> targets;
  std::map<std::int32_t, Subroutine> subroutines;
  for (const Reference& reference : references_) {
    const std::int32_t number = reference.found.line;
    const bool exists = number != kNoSuchLine && numbers.count(number);
    const std::string& from = lines_[reference.line].label;
    // exists is only one input of this decision: a reference to a missing line that is not judged
    // undefined goes on to the targets with exists set to false.
    if (is_undefined(reference.found, exists)) {
      const std::string report = undefined_line_report(reference.written, from);
      out.undefined.push_back(
          {report.substr(std::string_view("Undefined line ").size(),
                         report.find(" in ") -
                             std::string_view("Undefined line ").size()),
           from, report});
      continue;
    }
    Target& target = targets[number];
    target.line = number;
    target.exists = exists;
    // For ON X GOTO 100,200,100 the second 100 only raises times, since the 200 went to another
    // target. THEN 100 ELSE 100 gives two entries, as the keywords differ.
    if (!target.from.empty() && target.from.back().line == from &&
        target.from.back().keyword == reference.keyword)
      ++target.from.back().times;
    else
      target.from.push_back({from, reference.keyword});
    if (exists && is_call(reference.found)) {
      Subroutine& subroutine = subroutines[number];
      subroutine.line = number;
      if (subroutine.callers.empty() || subroutine.callers.back() != from)
        subroutine.callers.push_back(from);
    }
  }
  // The maps are ordered by number, so targets and subroutines come out in ascending order
  // wherever the references stood.
  for (auto& [number, target] : targets) out.targets.push_back(std::move(target));
  for (auto& [number, subroutine] : subroutines)
    out.subroutines.push_back(std::move(subroutine));
}

// Lines after one whose flow ends, up to the next line that something
// refers to; the first line is where the run starts.
void CrossReferencer::list_unreachable(CrossReference& out) const {
  // Every stored reference counts, whatever its keyword and even if its own line is unreachable,
  // so a line that something names is not reported as the start of unreachable code.
  std::unordered_set<std::int32_t> referred;
  for (const Reference& reference : references_)
    referred.insert(reference.found.line);
  bool dead = false;
  UnreachableRun run;
  const auto close_run = [&] {
    if (dead && !run.lines.empty()) out.unreachable.push_back(std::move(run));
    // run was moved from when it was listed, so it is set afresh before the next one is gathered.
    run = {};
    dead = false;
  };
  for (const Line& line : lines_) {
    // The order of these three steps matters: a referred line closes the run before it could join
    // it, and a line that ends the flow starts a run without being in it. With 10 GOTO 50, 20
    // PRINT, 30 END, 40 PRINT, 50 PRINT, the run after 10 holds 20, 30 and 40; the END at 30
    // starts no run of its own.
    if (line.number && referred.count(*line.number)) close_run();
    if (dead && line.executes) run.lines.push_back(line.label);
    if (!dead && !line.ends_flow.empty()) {
      dead = true;
      run.after = line.label;
      run.keyword = line.ends_flow;
    }
  }
  // A run that reaches the end of the program meets no referred line and is closed here.
  close_run();
}

void CrossReferencer::list_variables(CrossReference& out) {
  // The lines were noted by their index, and are named by labels now.
  for (VariableFacts& variable : variables_) {
    Variable& shown = variable.shown;
    // Which file a FIELD and a GET # name is known only as the program
    // runs: every GET # may set every variable that a FIELD lists.
    const bool fielded = std::any_of(
        variable.set.begin(), variable.set.end(),
        [](const auto& set) { return set.second == "FIELD"; });
    if (fielded && !record_reads_.empty()) {
      for (const std::size_t line : record_reads_)
        variable.set.emplace_back(line, "GET #");
      // The GET # entries were appended behind all others and have to be merged into line order. A
      // stable sort keeps the order within a line, with GET # after the line's own entries.
      std::stable_sort(
          variable.set.begin(), variable.set.end(),
          [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (const auto& [line, by] : variable.set)
      shown.set.push_back({lines_[line].label, by});
    for (const std::size_t line : variable.read)
      shown.read.push_back(lines_[line].label);
    if (variable.dimensioned)
      shown.dimensioned = lines_[*variable.dimensioned].label;
  }
  std::vector<std::size_t> order(variables_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // No two variables share base, type and array mark, so the order has no ties. Types sort by
  // character, '!', '#', '$', '%', and a scalar comes before its array. Sorting indexes leaves the
  // strings in place that the views point to.
  const auto rank = [&](std::size_t i) {
    const VariableFacts& v = variables_[i];
    return std::tuple(std::string_view(v.base), v.type, v.shown.array);
  };
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });

  Warnings& warnings = out.warnings;
  std::map<std::pair<std::string, bool>, std::vector<std::string>> by_base;
  std::map<std::pair<std::string, char>, std::pair<bool, bool>> kinds;
  // Each group's names with their bases, to take each base once.
  std::map<std::tuple<std::string, char, bool>,
           std::vector<std::pair<std::string, std::string>>>
      by_first_two;
  for (const std::size_t i : order) {
    const VariableFacts& variable = variables_[i];
    const Variable& shown = variable.shown;
    const std::string name = shown_name(shown);
    // A variable that is only dimensioned has neither set nor read lines and falls under neither
    // warning.
    if (shown.set.empty() && !shown.read.empty())
      warnings.read_never_set.push_back(name);
    if (!shown.set.empty() && shown.read.empty())
      warnings.set_never_read.push_back(name);
    // Scalars and arrays are grouped apart: A$ and A% are reported as differing by suffix, A$ and
    // A%() are not.
    by_base[{variable.base, shown.array}].push_back(name);
    auto& [scalar, array] = kinds[{variable.base, variable.type}];
    (shown.array ? array : scalar) = true;
    // A name shorter than two characters is its own key. COST and COUNT, both single scalars, meet
    // under "CO" and are reported together.
    by_first_two[{variable.base.substr(0, 2), variable.type, shown.array}]
        .emplace_back(variable.base, name);
  }
  for (auto& [base, names] : by_base)
    if (names.size() > 1) warnings.differ_by_suffix.push_back(names);
  for (const std::size_t i : order) {
    const VariableFacts& variable = variables_[i];
    const auto [scalar, array] = kinds[{variable.base, variable.type}];
    // Both the scalar and the array pass this loop; reporting at the scalar alone names the pair
    // once.
    if (scalar && array && !variable.shown.array)
      warnings.array_and_scalar.push_back(variable.shown.name);
  }
  for (auto& [key, members] : by_first_two) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (i == 0 || members[i].first != members[i - 1].first)
        names.push_back(members[i].second);
    if (names.size() > 1)
      warnings.first_two_characters.push_back({std::get<0>(key), names});
  }
  // This moves the names out of variables_, so it has to follow every loop that reads them.
  for (const std::size_t i : order)
    out.variables.push_back(std::move(variables_[i].shown));
}

void CrossReferencer::list_keywords(CrossReference& out) const {
  for (const auto& [keyword, facts] : keywords_) {
    KeywordUse use;
    use.keyword = keyword;
    use.count = facts.count;
    for (const std::size_t line : facts.lines)
      use.lines.push_back(lines_[line].label);
    use.machine = std::string(machine_of(keyword));
    out.keywords.push_back(std::move(use));
  }
  // keywords_ is a hash map without a fixed order; sorting makes the report the same from run to
  // run.
  std::sort(out.keywords.begin(), out.keywords.end(),
            [](const KeywordUse& a, const KeywordUse& b) {
              return a.keyword < b.keyword;
            });
}

CrossReference cross_reference(const std::vector<std::string>& records) {
  CrossReferencer referencer;
  for (const std::string& record : records) referencer.take(record);
  // finish can be called only on an rvalue, hence the move; the referencer is not used again.
  return std::move(referencer).finish();
}

}  // namespace kv::xref
