// Whatever the program, renaming must keep each variable one variable and
// two variables two.  Random programs made of the pieces that decide which
// spellings are one variable (type suffixes, DEFtype statements, names kept
// by COMMON, CHAIN ... ALL and DRAW strings, names written like new names,
// more names than short new names) are renamed by both passes and checked
// by the checker of variable_check.h.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "short/name_table.h"
#include "short/rename_pass.h"
#include "short/variable_check.h"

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

void expect_variables_kept(const std::vector<std::string>& in,
                           std::mt19937& random) {
  ProgramNames names;
  for (const std::string& record : in) names.take(record);
  const RenameMap renames = rename_map(names.plan());
  std::vector<std::string> out;
  for (const std::string& record : in)
    out.push_back(rename_record(record, renames));
  EXPECT_EQ(variables_kept_fault(in, out, random), "");
}

TEST(RenameProperty, KeepsEveryVariableOneAndApart) {
  ProgramMaker maker(7);
  std::mt19937 random(8);
  for (int n = 0; n < 3000 && !HasFailure(); ++n)
    expect_variables_kept(maker.program(), random);
}

}  // namespace
}  // namespace kv::short_names
