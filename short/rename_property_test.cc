// Whatever the program, renaming must keep each variable one variable and
// two variables two.  Random programs made of the pieces that decide which
// spellings are one variable (type suffixes, DEFtype statements, names kept
// by COMMON, CHAIN ... ALL and DRAW strings, names written like new names,
// more names than short new names) are renamed by both passes; the
// variables of input and output are then told apart as the interpreter
// does, at many points of a run, and must correspond one to one.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "short/name_scan.h"
#include "short/name_table.h"
#include "short/rename_pass.h"

namespace kv::short_names {
namespace {

// Eighteen names of two letters (more than the sixteen new names of two
// characters), names written like new names, and others.
const char* const kBases[] = {
    "AA",  "AB",    "AC",   "AD", "AE",  "AF",  "AG",  "AH",  "AI",
    "AJ",  "AK",    "AL",   "AM", "AN",  "AO",  "AP",  "AQ",  "AR",
    "X0",  "X3",    "X5",   "XA", "XF",  "X10", "X1F", "X01", "RATE",
    "CNT", "TOTAL", "SIZE", "GO", "SUB", "I",   "X",   "TAL", "SUBTOTAL",
};
const char* const kSuffixes[] = {"", "", "", "!", "%", "#", "$"};
const char* const kTypeWords[] = {"DEFINT", "DEFSNG", "DEFDBL", "DEFSTR"};
// The first letters of the names above.
const char kLetters[] = "ACGIRSTX";

class ProgramMaker {
 public:
  explicit ProgramMaker(unsigned seed) : random_(seed) {}

  std::vector<std::string> program() {
    bases_.clear();
    // Often every name of two letters, so that they are more than the new
    // names of two characters.
    if (pick(2) == 0) bases_.assign(kBases, kBases + 18);
    const std::size_t count = 4 + pick(std::size(kBases) - 4);
    for (std::size_t i = 0; i < count; ++i)
      bases_.push_back(kBases[pick(std::size(kBases))]);
    std::vector<std::string> records;
    const int lines = 1 + static_cast<int>(pick(30));
    for (int line = 1; line <= lines; ++line) {
      std::string record = std::to_string(line * 10) + " " + statement();
      for (std::size_t more = pick(3); more > 0; --more)
        record += ":" + statement();
      records.push_back(record + "\r\n");
    }
    return records;
  }

 private:
  std::size_t pick(std::size_t n) { return random_() % n; }

  std::string spelling() {
    std::string name = bases_[pick(bases_.size())];
    if (pick(4) == 0)
      for (char& c : name) c = static_cast<char>(std::tolower(c));
    return name + kSuffixes[pick(std::size(kSuffixes))];
  }

  std::string letters() {
    std::string list;
    for (std::size_t items = 1 + pick(3); items > 0; --items) {
      if (!list.empty()) list += ",";
      const char from = kLetters[pick(std::size(kLetters) - 1)];
      list += from;
      if (pick(3) == 0)
        list += std::string("-") + static_cast<char>(from + pick(4));
    }
    return list;
  }

  std::string statement() {
    switch (pick(12)) {
      case 0:
        return spelling() + "=" + spelling() + "+1";
      case 1:
        return "PRINT " + spelling() + ";" + spelling();
      case 2:
      case 3:
        return kTypeWords[pick(4)] + (" " + letters());
      case 4:
        return "COMMON " + spelling() + ", " + spelling();
      case 5:
        return "DRAW \"R=" + spelling() + ";\"";
      case 6:
        return "A$=\"X" + spelling() + ";\":DRAW A$";
      case 7:
        return "READ A$:DATA \"U=" + spelling() + ";\",=" + spelling() + ";";
      case 8:
        return pick(2) ? "GO TO 10" : "GO SUB 10";
      case 9:
        return pick(2) ? "PRINT GO  SUB" : "GO  TOTAL";
      case 10:
        return pick(10) ? "PRINT\t" + spelling() : "CHAIN \"P\",,ALL";
      default:
        return "IF " + spelling() + " THEN " + spelling() + "=1 ELSE GO TO 10";
    }
  }

  std::mt19937 random_;
  std::vector<std::string> bases_;
};

// The default type of each first letter at one point of a run.
using Defaults = std::array<char, 26>;

// A variable as the interpreter tells it: its name without suffix and its
// type, by suffix or by the default type of its first letter.
std::pair<std::string, char> variable(const std::string& name,
                                      const Defaults& defaults) {
  if (name.size() > 1 && is_type_suffix(name.back()))
    return {name.substr(0, name.size() - 1), name.back()};
  return {name, defaults[name[0] - 'A']};
}

// Every spelling the program refers to, in input and output alike: the
// names of the code, and those that DRAW strings and COMMON hand on.
struct Spellings {
  std::vector<std::pair<std::string, std::string>> code;  // as in, as out
  std::vector<std::string> outside;  // read by their spelling elsewhere
  std::vector<Declaration> declarations;
  bool shares_all = false;
};

Spellings spellings_of(const std::vector<std::string>& in,
                       const std::vector<std::string>& out) {
  Spellings found;
  for (std::size_t r = 0; r < in.size(); ++r) {
    std::string before = in[r];
    std::string after = out[r];
    replace_tabs(before);
    replace_tabs(after);
    const RecordScan old_scan = scan_record(before);
    const RecordScan new_scan = scan_record(after);
    EXPECT_EQ(old_scan.names.size(), new_scan.names.size()) << in[r] << out[r];
    EXPECT_EQ(old_scan.declarations, new_scan.declarations) << out[r];
    EXPECT_EQ(old_scan.shared, new_scan.shared) << in[r] << out[r];
    const std::size_t n =
        std::min(old_scan.names.size(), new_scan.names.size());
    for (std::size_t i = 0; i < n; ++i)
      found.code.emplace_back(old_scan.names[i].name, new_scan.names[i].name);
    found.outside.insert(found.outside.end(), new_scan.shared.begin(),
                         new_scan.shared.end());
    found.declarations.insert(found.declarations.end(),
                              old_scan.declarations.begin(),
                              old_scan.declarations.end());
    found.shares_all |= old_scan.shares_all;
  }
  return found;
}

// At one point of the run: each variable of the input is one variable of
// the output, and no two are the same one.  A spelling read from outside
// the code stays the variable it is.
void expect_one_to_one(const Spellings& found, const Defaults& defaults,
                       const std::string& program) {
  using Variable = std::pair<std::string, char>;
  std::map<Variable, Variable> forward, backward;
  auto correspond = [&](const std::string& in, const std::string& out) {
    const Variable a = variable(in, defaults), b = variable(out, defaults);
    const auto [f, new_a] = forward.emplace(a, b);
    const auto [g, new_b] = backward.emplace(b, a);
    EXPECT_EQ(f->second, b)
        << in << " is split: " << f->second.first << " and " << out << "\n"
        << program;
    EXPECT_EQ(g->second, a)
        << in << " and " << g->second.first << " are joined as " << out << "\n"
        << program;
    return f->second == b && g->second == a;
  };
  for (const auto& [in, out] : found.code)
    if (!correspond(in, out)) return;
  for (const std::string& name : found.outside)
    if (!correspond(name, name)) return;
}

std::string joined(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record;
  return text;
}

void expect_variables_kept(const std::vector<std::string>& in,
                           std::mt19937& random) {
  ProgramNames names;
  for (const std::string& record : in) names.take(record);
  const RenameMap renames = rename_map(names.plan());
  std::vector<std::string> out;
  for (const std::string& record : in) {
    out.push_back(rename_record(record, renames));
    EXPECT_LE(out.back().size(), record.size()) << record << out.back();
  }
  const Spellings found = spellings_of(in, out);
  const std::string program = joined(in) + "became\n" + joined(out);
  if (found.shares_all) {
    for (std::size_t r = 0; r < in.size(); ++r) {
      std::string unchanged = in[r];
      replace_tabs_outside_strings(unchanged);
      EXPECT_EQ(out[r], unchanged) << program;
    }
    return;
  }
  // The statements run in any order, any number of times; before the
  // first, every letter is single.
  Defaults start;
  start.fill('!');
  expect_one_to_one(found, start, program);
  for (int walk = 0; walk < 8 && !found.declarations.empty(); ++walk) {
    Defaults defaults = start;
    for (std::size_t step = 0; step < 2 * found.declarations.size(); ++step) {
      const Declaration& d =
          found.declarations[random() % found.declarations.size()];
      for (int letter = 0; letter < 26; ++letter)
        if (d.letters & (LetterSet{1} << letter)) defaults[letter] = d.type;
      expect_one_to_one(found, defaults, program);
    }
  }
}

TEST(RenameProperty, KeepsEveryVariableOneAndApart) {
  ProgramMaker maker(7);
  std::mt19937 random(8);
  for (int n = 0; n < 3000 && !HasFailure(); ++n)
    expect_variables_kept(maker.program(), random);
}

}  // namespace
}  // namespace kv::short_names
