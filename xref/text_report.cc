/*
 * Lays out the report for people as one string, from a CrossReference that is complete before the
 * call and is read without being changed. text_report writes the title and the notes, then joins
 * the six sections in the order of their numbers. Each section function builds its own heading and
 * rows, with right and left to pad the columns and wrapped to break the long lists. No state is
 * kept between calls. Every piece ends with a line feed, and the next heading counts on that.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "xref/reports.h"

namespace kv::xref {

namespace {

// The widest a line may be, in bytes and without its line feed. An item too long for it still goes
// out whole.
constexpr std::size_t kWidth = 79;
constexpr const char* kIndent = "   ";

// Items behind a lead, separated by commas (or by blanks alone) and
// wrapped at 79 columns under the first item.
std::string wrapped(const std::string& lead,
                    const std::vector<std::string>& items, bool commas = true) {
  std::string out = lead;
  const std::string under(lead.size(), ' ');
  std::size_t column = lead.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string item = items[i];
    // The comma joins the item before the width is tested, so that it cannot end up beyond the
    // last column.
    if (commas && i + 1 < items.size()) item += ',';
    if (i > 0) {
      // The 1 is the blank between two items: at column 70 an item of 8 bytes makes 79 and stays,
      // one of 9 goes to the next line. The first item is not tested, as it has to stand beside
      // the lead.
      if (column + 1 + item.size() > kWidth) {
        out += '\n';
        out += under;
        column = under.size();
      } else {
        out += ' ';
        ++column;
      }
    }
    out += item;
    column += item.size();
  }
  // Without items this gives the bare lead, which is why variable() passes the word "never" in
  // place of an empty list.
  return out + '\n';
}

// Pads in front, for numbers. Text that is already as wide comes back whole; without that test the
// unsigned subtraction would wrap round to a huge count.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The line feed in front makes an empty line only if the text before it has ended its own line.
std::string heading(const std::string& title) {
  return "\n** " + title + " **\n\n";
}

// Gives "10 GOSUB" when times is 1 and "10 GOSUB (2)" when it is 2.
std::string referral(const Referral& referral) {
  std::string text = referral.line + ' ' + referral.keyword;
  if (referral.times > 1) text += " (" + std::to_string(referral.times) + ")";
  return text;
}

std::string line_references(const CrossReference& x) {
  std::string out = heading("1. LINE REFERENCES: " +
                            std::to_string(x.targets.size()) +
                            " LINES REFERRED TO");
  if (x.targets.empty()) return out + kIndent + std::string("None.\n");
  // Four is the width of the word LINE. A longer number widens the column for all rows, so the
  // widths are gathered before the first row is written.
  std::size_t width = 4;
  for (const Target& target : x.targets)
    width = std::max(width, std::to_string(target.line).size());
  out += kIndent + right("LINE", width) + "  REFERRED TO FROM\n";
  for (const Target& target : x.targets) {
    std::vector<std::string> items;
    for (const Referral& r : target.from) items.push_back(referral(r));
    // The remark becomes part of the last referral, so no comma parts them. Such a target needs at
    // least one referral, or back() has nothing to refer to.
    if (!target.exists)
      items.back() += " (no line " + std::to_string(target.line) +
                      ": the boundary of an ERL comparison)";
    out += wrapped(kIndent + right(std::to_string(target.line), width) + "  ",
                   items);
  }
  return out;
}

std::string undefined_targets(const CrossReference& x) {
  std::string out = heading("2. UNDEFINED TARGETS: " +
                            std::to_string(x.undefined.size()));
  if (x.undefined.empty()) return out + kIndent + std::string("None.\n");
  // The message comes ready made and is not wrapped, so it can be searched for as a whole.
  for (const Undefined& undefined : x.undefined)
    out += kIndent + undefined.report + '\n';
  return out;
}

std::string subroutines_and_unreachable(const CrossReference& x) {
  std::string out = heading("3. SUBROUTINES AND UNREACHABLE LINES");
  if (x.subroutines.empty()) {
    // Two character pointers cannot be added, so one side has to be a std::string.
    out += kIndent + std::string("No subroutines.\n");
  } else {
    std::size_t width = std::string_view("SUBROUTINE").size();
    out += kIndent + std::string("SUBROUTINE  CALLED FROM\n");
    for (const Subroutine& s : x.subroutines)
      out += wrapped(kIndent + right(std::to_string(s.line), width) + "  ",
                     s.callers);
  }
  // Written before the list is tested for being empty, so the caution stands above "None." too.
  out += "\nPossibly unreachable (ON ERROR, CHAIN MERGE and computed jumps may "
         "still\nreach them):\n";
  if (x.unreachable.empty()) return out + kIndent + std::string("None.\n");
  for (const UnreachableRun& run : x.unreachable) {
    // A copy, because the remark is added to its last entry and the reference is const. A run must
    // hold at least one line.
    std::vector<std::string> items = run.lines;
    items.back() += " (after " + run.keyword + " in " + run.after + ")";
    out += wrapped(kIndent, items);
  }
  return out;
}

std::string shown_name(const Variable& v) {
  return v.array ? v.name + "()" : v.name;
}

std::string variable(const Variable& v) {
  std::string kind = v.type;
  if (v.array) {
    kind += " array, ";
    kind += v.dimensioned ? "DIM in " + *v.dimensioned
                          : std::string("not dimensioned: 0 to 10");
  }
  std::string out = shown_name(v) + " (" + kind + ")\n";
  // One spelling equal to the name would tell the reader nothing, so the row is left out then.
  if (v.spellings.size() > 1 ||
      (v.spellings.size() == 1 && v.spellings[0] != v.name))
    out += wrapped(kIndent + std::string("spelt: "), v.spellings);
  std::vector<std::string> set;
  for (const SetLine& s : v.set) set.push_back(s.line + ' ' + s.by);
  // The three labels are padded to seven characters each, so that their lists begin in the same
  // column.
  out += wrapped(kIndent + std::string("set:   "),
                 set.empty() ? std::vector<std::string>{"never"} : set);
  out += wrapped(kIndent + std::string("read:  "),
                 v.read.empty() ? std::vector<std::string>{"never"} : v.read);
  return out;
}

std::string warnings(const Warnings& w) {
  std::string out = "\nWhat looks wrong:\n";
  // A list that is long gets its lines of its own under its title.
  const auto list = [&](const char* what, const std::vector<std::string>& names) {
    // The title must end in a blank: it parts the title from a name beside it and is cut off when
    // the names go below.
    const std::string lead = kIndent + std::string(what);
    if (names.empty()) {
      out += lead + "none\n";
    } else if (names.size() == 1 && lead.size() + names[0].size() <= kWidth) {
      out += lead + names[0] + '\n';
    } else {
      out += lead.substr(0, lead.size() - 1) + '\n';
      out += wrapped(std::string(6, ' '), names);
    }
  };
  list("Read but never set: ", w.read_never_set);
  list("Set but never read: ", w.set_never_read);
  std::vector<std::string> groups;
  // A group becomes a single item, such as "A and A$", so the commas stand between groups and no
  // line breaks inside one.
  for (const auto& group : w.differ_by_suffix) {
    std::string text;
    for (const std::string& name : group)
      text += (text.empty() ? "" : " and ") + name;
    groups.push_back(text);
  }
  list("Differ only by a type suffix: ", groups);
  list("Both an array and a scalar: ", w.array_and_scalar);
  std::vector<std::string> alike;
  for (const LookAlikes& a : w.first_two_characters) {
    std::string text;
    for (const std::string& name : a.names)
      text += (text.empty() ? "" : " and ") + name;
    // COST and COUNT under the key CO would give "COST and COUNT (CO)".
    alike.push_back(text + " (" + a.key + ")");
  }
  list("One variable where two characters count: ", alike);
  return out;
}

std::string variables(const CrossReference& x) {
  std::string out =
      heading("4. VARIABLES: " + std::to_string(x.variables.size()));
  if (x.variables.empty()) out += kIndent + std::string("None.\n");
  for (const Variable& v : x.variables) out += variable(v);
  return out + warnings(x.warnings);
}

std::string keyword_table(const std::vector<const KeywordUse*>& uses,
                          bool machine) {
  if (uses.empty()) return kIndent + std::string("None.\n");
  std::size_t width = std::string_view("KEYWORD").size();
  for (const KeywordUse* use : uses) width = std::max(width, use->keyword.size());
  constexpr std::size_t kNeeds = 16;  // "memory and ports"
  // The rows below repeat these widths, five for COUNT and kNeeds for NEEDS; change both places
  // together.
  std::string out = kIndent + left("KEYWORD", width) + "  COUNT  " +
                    (machine ? left("NEEDS", kNeeds) + "  " : "") + "LINES\n";
  for (const KeywordUse* use : uses)
    out += wrapped(kIndent + left(use->keyword, width) + "  " +
                       right(std::to_string(use->count), 5) + "  " +
                       (machine ? left(use->machine, kNeeds) + "  " : ""),
                   use->lines);
  return out;
}

std::string keywords(const CrossReference& x) {
  std::string out =
      heading("5. KEYWORDS USED: " + std::to_string(x.keywords.size()));
  // Pointers into x.keywords, which outlives both tables. Each table keeps the order of that list,
  // and the heading counts the two together.
  std::vector<const KeywordUse*> language, machine;
  for (const KeywordUse& use : x.keywords)
    (use.machine.empty() ? language : machine).push_back(&use);
  out += keyword_table(language, false);
  out += "\nTied to the machine (screen, sound, memory and ports, files, "
         "printer, devices):\n";
  return out + keyword_table(machine, true);
}

std::string counts(const Counts& c) {
  std::string out = heading("6. COUNTS");
  const auto row = [&](const char* what, std::size_t value) {
    // 18 is one more than the length of "Undefined targets", the longest label, so a blank is left
    // before the number.
    out += kIndent + left(what, 18) + std::to_string(value) + '\n';
  };
  row("Lines", c.lines);
  row("Statements", c.statements);
  row("Comments", c.comments);
  row("Variables", c.variables);
  row("Jumps", c.jumps);
  row("Line references", c.references);
  // Keep this row last: xref_run_test.cc expects the report to end with it.
  row("Undefined targets", c.undefined);
  return out;
}

}  // namespace

std::string text_report(const ReportHeader& header, const CrossReference& x) {
  std::string out = "KV-XREF - BASIC Cross Reference.\n\n** INPUT FILE: " +
                    header.input + " **\n";
  if (!x.notes.empty()) out += '\n';
  for (const std::string& note : x.notes) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < note.size();) {
      // Without a further blank find gives npos, and min turns that into the end of the note. For
      // "A BC" the words are 0 to 1 and 2 to 4; then at is 5 and the loop ends. Two blanks in a
      // row give an empty word, which keeps both of them.
      const std::size_t blank = std::min(note.find(' ', at), note.size());
      words.push_back(note.substr(at, blank - at));
      at = blank + 1;
    }
    out += wrapped("NOTE: ", words, false);
  }
  return out + line_references(x) + undefined_targets(x) +
         subroutines_and_unreachable(x) + variables(x) + keywords(x) +
         counts(x.counts);
}

}  // namespace kv::xref
