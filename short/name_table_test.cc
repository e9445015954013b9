#include "short/name_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "common/text.h"
#include "short/literal_sorts.h"

namespace kv::short_names {
namespace {

using Names = std::vector<std::string>;

Names sorted_table(const Names& seen) {
  NameTable table;
  for (const std::string& name : seen) table.record(name);
  table.sort();
  return table.names();
}

TEST(NameTable, KeepsEachNameOnceInTheOrderFirstSeen) {
  NameTable table;
  for (const char* name : {"COUNT", "X", "COUNT", "AB", "X"})
    table.record(name);
  EXPECT_EQ(table.names(), (Names{"COUNT", "X", "AB"}));
}

TEST(NameTable, KnowsItsNamesAgainAfterASort) {
  NameTable table;
  for (const char* name : {"COUNT", "X", "AB"}) table.record(name);
  table.sort();
  for (const char* name : {"AB", "TOTAL", "COUNT", "X", "TOTAL"})
    table.record(name);
  EXPECT_EQ(table.names(), (Names{"X", "AB", "COUNT", "TOTAL"}));
}

TEST(NameTable, TellsTheSortedOrderWithoutMovingItsNames) {
  const Names seen = {"TOTAL", "AB", "Z", "AC", "COUNT$", "I", "AB%", "AA"};
  NameTable table;
  for (const std::string& name : seen) table.record(name);
  const NameOrder order = table.sorted_order();
  EXPECT_EQ(table.names(), seen);
  Names in_order;
  for (const std::size_t position : order)
    in_order.push_back(table.names()[position]);
  EXPECT_EQ(in_order, sorted_table(seen));
}

TEST(NameTable, FindsANameWhereItStandsBeforeAndAfterASort) {
  NameTable table;
  for (const char* name : {"COUNT", "X", "AB"}) table.record(name);
  const std::pair<const char*, std::size_t> before[] = {
      {"COUNT", 0}, {"X", 1}, {"AB", 2},
      {"TOTAL", NameIndex::kAbsent}, {"", NameIndex::kAbsent}};
  for (const auto& [name, position] : before)
    EXPECT_EQ(table.find(name), position) << name;
  table.sort();
  const std::pair<const char*, std::size_t> after[] = {
      {"X", 0}, {"AB", 1}, {"COUNT", 2}, {"COUN", NameIndex::kAbsent}};
  for (const auto& [name, position] : after)
    EXPECT_EQ(table.find(name), position) << name;
}

// The index handed over finds every name where the handed names hold it,
// also after a sort has moved them.
TEST(NameTable, HandsOverItsNamesWithAnIndexThatFindsThem) {
  NameTable table;
  for (int i = 0; i < 300; ++i) table.record(format("N%d", 299 - i));
  table.sort();
  auto [names, index] = std::move(table).release();
  ASSERT_EQ(names.size(), 300u);
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(index.find(names[i], names), i) << names[i];
  EXPECT_EQ(index.find("N300", names), NameIndex::kAbsent);
}

TEST(NameTable, SortsWithinALengthAsTheExchangesLeaveIt) {
  EXPECT_EQ(sorted_table({"AB", "AC", "Z"}), (Names{"Z", "AC", "AB"}));
  EXPECT_EQ(sorted_table({}), Names{});
  EXPECT_EQ(sorted_table({"ONLY"}), Names{"ONLY"});
}

TEST(NameTable, OrdersALargerTableByTheTwoExchangeSorts) {
  // Worked out by carrying out both exchange sorts; a stable sort by length
  // and name would give A$, AB, AC, B2 ... instead.
  const Names seen = {"TOTAL", "I",  "COUNT", "AB",  "X1",       "N%", "A$",
                      "NAME1$", "Z", "BB",    "AC",  "Q.R",      "LONGNAME",
                      "X",     "AA%", "CC",   "B2",  "Y!",       "ZZ"};
  const Names expected = {"I",  "X",  "Z",  "B2",  "BB",    "CC",
                          "A$", "N%", "AB", "X1",  "Y!",    "AC",
                          "ZZ", "Q.R", "AA%", "TOTAL", "COUNT", "NAME1$",
                          "LONGNAME"};
  EXPECT_EQ(sorted_table(seen), expected);
}

TEST(NameTable, MatchesTheExchangeSortsOnManyNames) {
  // Names of many lengths, many alike in their first characters.
  Names seen;
  unsigned state = 12345;
  const char alphabet[] = "ABXYZ019.$";
  for (int i = 0; i < 600; ++i) {
    std::string name = "V";
    state = state * 1103515245u + 12345u;
    const int length = 1 + static_cast<int>((state >> 16) % 12);
    for (int k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      name += alphabet[(state >> 16) % 9];
    }
    seen.push_back(name);
  }
  NameTable table;
  for (const std::string& name : seen) table.record(name);
  const Names distinct = table.names();
  table.sort();
  EXPECT_EQ(table.names(), literal::table_order(distinct));
}

TEST(NameTable, SortsAlphabeticallyByByteWithPrefixesFirst) {
  Names names = {"AB", "A", "B", "AA", "a", "A1"};
  sort_alphabetically(names);
  EXPECT_EQ(names, (Names{"A", "A1", "AA", "AB", "B", "a"}));
  // Names alike in their first eight characters.
  names = {"LONGNAMEX", "LONGNAME", "LONGNAMEA1", "LONGNAMEA"};
  sort_alphabetically(names);
  EXPECT_EQ(names,
            (Names{"LONGNAME", "LONGNAMEA", "LONGNAMEA1", "LONGNAMEX"}));
}

TEST(RenamingRule, KeepsOneLetterNamesWithOrWithoutSuffix) {
  for (const char* kept : {"A", "I", "A$", "I%", "X#", "Y!"})
    EXPECT_FALSE(is_renamable(kept)) << kept;
  for (const char* renamed : {"AB", "X1", "A.", "A_", "AB$", "N1%"})
    EXPECT_TRUE(is_renamable(renamed)) << renamed;
}

TEST(NewName, IsXAndUpperCaseHexWithTheSuffix) {
  struct Case {
    std::size_t serial;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {0, "AB", "X0"},     {10, "AB", "XA"},    {255, "AB", "XFF"},
      {999, "AB", "X3E7"}, {1000, "AB", "X3E8"}, {10, "NM$", "XA$"},
      {5, "NM$", "X5$"},   {3, "K%", "X3%"},    {16, "AB#", "X10#"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(new_name(c.serial, c.name), c.expected) << c.serial << c.name;
}

TEST(PlanRenaming, CountsSerialsOverTheRenamableNamesOnly) {
  const std::vector<Renaming> plan =
      plan_renaming({"I", "A$", "N%", "X1", "TOTAL", "COUNT"});
  const std::vector<std::pair<bool, std::string>> expected = {
      {false, ""}, {false, ""}, {false, ""},
      {true, "X0"}, {true, "X1"}, {true, "X2"}};
  ASSERT_EQ(plan.size(), expected.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].renamed, expected[i].first) << plan[i].name;
    EXPECT_EQ(plan[i].new_name, expected[i].second) << plan[i].name;
  }
}

TEST(PlanRenaming, GivesTheSeventeenthRenamableNameX10) {
  Names names = {"A", "B$"};
  for (int i = 0; i < 17; ++i) names.push_back(format("N%02d", i));
  const std::vector<Renaming> plan = plan_renaming(names);
  EXPECT_EQ(plan.back().new_name, "X10");
}

TEST(PlanRenaming, GoesOnPastAThousandNames) {
  NameTable table;
  for (int i = 0; i < 1200; ++i) table.record(format("V%04d", i));
  table.record("V0007");  // known already
  table.sort();
  ASSERT_EQ(table.size(), 1200u);
  const RenameMap map = rename_map(plan_renaming(table.names()));
  EXPECT_EQ(map.size(), 1200u);
  EXPECT_EQ(map.at("V0000"), "X0");
  EXPECT_EQ(map.at("V0999"), "X3E7");
  EXPECT_EQ(map.at("V1000"), "X3E8");
  EXPECT_EQ(map.at("V1199"), "X4AF");
}

TEST(RenameMap, LetsANameWithoutANewNameKeepItsSpelling) {
  const Names names = {"TOTAL", "I", "COUNT"};
  NameIndex index;
  for (std::size_t i = 0; i < names.size(); ++i) index.add(names, i);
  const RenameMap map(names, std::move(index), {"X0", "", "X1"});
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("TOTAL"), "X0");
  EXPECT_EQ(map.at("COUNT"), "X1");
  EXPECT_EQ(map.find("I"), nullptr);
  EXPECT_EQ(map.find("ELSEWHERE"), nullptr);
  EXPECT_THROW(map.at("I"), std::out_of_range);
}

constexpr LetterSet kIToN = LetterSet{0b111111} << ('I' - 'A');
constexpr LetterSet kAllLetters = (LetterSet{1} << 26) - 1;

// DEFINT I-N makes INDEX an integer; X0 would be a single, so INDEX
// keeps its name while its X-like neighbours are renamed.  INDEX% is the
// same variable as INDEX, so it stays too (renamed to X0% it was another).
TEST(PlanRenaming, KeepsANameWhoseTypeComesFromAnotherFirstLetter) {
  DefaultTypes types;
  types.declare({'%', kIToN});  // DEFINT I-N
  const std::vector<Renaming> plan =
      plan_renaming({"INDEX", "INDEX%", "COUNT", "XPOS"}, types);
  const std::vector<std::pair<bool, std::string>> expected = {
      {false, ""}, {false, ""}, {true, "X0"}, {true, "X1"}};
  ASSERT_EQ(plan.size(), expected.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].renamed, expected[i].first) << plan[i].name;
    EXPECT_EQ(plan[i].new_name, expected[i].second) << plan[i].name;
  }
}

// A name and the name with the suffix of its default type are one
// variable; before, they got two new names and became two variables.
TEST(PlanRenaming, GivesBothSpellingsOfOneVariableOneNewName) {
  struct Case {
    std::vector<Declaration> declared;
    std::vector<std::string> sorted;
    std::vector<std::string> renamed_to;  // "" for a name that stays
  };
  const LetterSet all = kAllLetters;
  const Case cases[] = {
      // Single by default: RATE! is RATE, RATE# another variable.
      {{}, {"RATE", "RATE!", "RATE#", "TOTAL"}, {"X0", "X0!", "X1#", "X2"}},
      // RATE! alone is renamed like any name.
      {{}, {"RATE!", "TOTAL"}, {"X0!", "X1"}},
      // DEFINT A-Z: COUNT and COUNT% are one integer, and before the
      // statement runs COUNT and COUNT! are one single (X1! split them).
      {{{'%', all}},
       {"COUNT", "COUNT!", "COUNT#", "COUNT%"},
       {"X0", "X0!", "X1#", "X0%"}},
      // DEFINT I-N keeps ITEMS, and ITEMS% with it.
      {{{'%', kIToN}}, {"ITEMS", "ITEMS%", "ITEMS$"}, {"", "", "X0$"}},
      // I declared both ways: which variable ITEMS% is depends on the run.
      {{{'%', kIToN}, {'$', kIToN}}, {"ITEMS", "ITEMS%"}, {"", ""}},
      // So is RATE% under DEFINT A-Z and DEFSTR A-Z, although R and X go
      // together: both stay (RATE was renamed, which split them), and so
      // does RATE$; RATE# is another variable all the run.
      {{{'%', all}, {'$', all}},
       {"RATE", "RATE#", "RATE$", "RATE%", "TOTAL"},
       {"", "X0#", "", "", "X1"}},
      // A name alone is one variable whatever the run.
      {{{'%', all}, {'$', all}}, {"RATE", "TOTAL"}, {"X0", "X1"}},
  };
  for (const Case& c : cases) {
    DefaultTypes types;
    for (const Declaration& d : c.declared) types.declare(d);
    const std::vector<Renaming> plan = plan_renaming(c.sorted, types);
    ASSERT_EQ(plan.size(), c.renamed_to.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].renamed, !c.renamed_to[i].empty()) << plan[i].name;
      EXPECT_EQ(plan[i].new_name, c.renamed_to[i]) << plan[i].name;
    }
  }
}

void expect_plan(const std::vector<Renaming>& plan,
                 const std::vector<std::string>& renamed_to,
                 const std::string& what) {
  ASSERT_EQ(plan.size(), renamed_to.size()) << what;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(plan[i].renamed, !renamed_to[i].empty()) << what << plan[i].name;
    EXPECT_EQ(plan[i].new_name, renamed_to[i]) << what << ": " << plan[i].name;
  }
}

struct KeptCase {
  const char* what;
  std::vector<std::string> sorted;
  std::unordered_set<std::string> kept;
  std::vector<std::string> renamed_to;  // "" for a name that stays
  std::vector<Declaration> declared = {};
};

void expect_plans(const std::vector<KeptCase>& cases) {
  for (const KeptCase& c : cases) {
    DefaultTypes types;
    for (const Declaration& d : c.declared) types.declare(d);
    expect_plan(plan_renaming(c.sorted, types, c.kept), c.renamed_to, c.what);
  }
}

// Before, the spelling that a chained program or a DRAW string reads kept
// its name while its twin was renamed, which split the variable.
TEST(PlanRenaming, KeepsEverySpellingOfAVariableThatKeepsOne) {
  expect_plans({
      {"COMMON RATE!", {"RATE", "RATE!"}, {"RATE!"}, {"", ""}},
      {"DRAW =CNT!;", {"CNT", "TOTAL"}, {"CNT!"}, {"", "X0"}},
      {"DRAW =CNT; with CNT! in the code", {"CNT!", "TOTAL"}, {"CNT"},
       {"", "X0"}},
      {"CNT# is another variable", {"CNT", "CNT#"}, {"CNT"}, {"", "X0#"}},
      {"CNT% is CNT under DEFINT C,X", {"CNT", "CNT%", "CNT$"}, {"CNT%"},
       {"", "", "X0$"},
       {{'%', (LetterSet{1} << ('C' - 'A')) | (LetterSet{1} << ('X' - 'A'))}}},
  });
}

// Before, a new name could be written as a name that keeps its spelling:
// two variables became one.
TEST(PlanRenaming, SkipsTheSerialsOfNamesThatKeepTheirSpelling) {
  const LetterSet t_and_x = (LetterSet{1} << ('T' - 'A')) |
                            (LetterSet{1} << ('X' - 'A'));
  expect_plans({
      {"COMMON X0", {"X0", "TOTAL"}, {"X0"}, {"", "X1"}},
      {"a DRAW string reads X0", {"TOTAL"}, {"X0"}, {"X1"}},
      {"any suffix", {"AB", "CD", "EF"}, {"X1$"}, {"X0", "X2", "X3"}},
      {"X0 and X0% kept by mixed types",
       {"X0", "X0%", "TOTAL"},
       {},
       {"", "", "X1"},
       {{'%', t_and_x}, {'$', t_and_x}}},
      {"X01 is no new name", {"X01", "TOTAL"}, {"X01"}, {"", "X0"}},
  });
}

std::vector<std::string> two_letter_names(char first, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::string{first, static_cast<char>('A' + i)});
  return names;
}

std::vector<std::string> joined(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Before, the seventeenth two-letter name became X10, and lines grew.
TEST(PlanRenaming, KeepsANameWhoseNewNameWouldBeLonger) {
  std::vector<std::string> renamed;
  for (int i = 0; i < 16; ++i) renamed.push_back(format("X%X", i));
  expect_plans({
      {"the seventeenth of two letters",
       joined(two_letter_names('A', 17), {"AB$", "ABC", "AB1$"}),
       {},
       joined(renamed, {"", "", "X10", "X11$"})},
  });
}

// A kept name written as a new name that was given before it takes that
// number back, which may push another such name out, and so on.
TEST(PlanRenaming, GivesNoNumberThatANameKeptForItsLengthIsWrittenAs) {
  expect_plans({
      {"X5 the seventeenth", joined(two_letter_names('A', 16), {"X5"}), {},
       {"X0", "X1", "X2", "X3", "X4", "X6", "X7", "X8", "X9", "XA", "XB", "XC",
        "XD", "XE", "XF", "", ""}},
      {"one pushes out the next", joined(two_letter_names('A', 14),
                                         {"X3", "X7", "X9"}),
       {},
       {"X0", "X1", "X2", "X4", "X5", "X6", "X8", "XA", "XB", "XC", "XD", "XE",
        "XF", "", "", "", ""}},
  });
}

TEST(DefaultTypes, ComparesEachFirstLetterWithX) {
  DefaultTypes none;
  EXPECT_TRUE(none.keeps_type_as_x("COUNT"));
  EXPECT_FALSE(none.has_mixed_types('C'));

  DefaultTypes all;  // DEFINT A-Z covers X too
  all.declare({'%', kAllLetters});
  EXPECT_TRUE(all.keeps_type_as_x("COUNT"));
  EXPECT_FALSE(all.has_mixed_types('c'));

  DefaultTypes strings;  // DEFSTR S, then DEFINT S-X
  strings.declare({'$', LetterSet{1} << ('S' - 'A')});
  strings.declare({'%', LetterSet{0b111111} << ('S' - 'A')});
  EXPECT_TRUE(strings.has_mixed_types('S'));
  EXPECT_TRUE(strings.has_mixed_types('s'));
  EXPECT_FALSE(strings.has_mixed_types('T'));
  EXPECT_FALSE(strings.keeps_type_as_x("SNAME"));
  EXPECT_TRUE(strings.keeps_type_as_x("TNAME"));
  EXPECT_TRUE(strings.keeps_type_as_x("SNAME$"));
  EXPECT_FALSE(strings.keeps_type_as_x("ANAME"));
  EXPECT_FALSE(strings.keeps_type_as_x("aname"));
}

// Two letters have one type all the run only when every statement lists
// both or neither; one statement apart is enough to part them.
TEST(DefaultTypes, ComparesEveryStatementWithX) {
  DefaultTypes types;
  const LetterSet a = LetterSet{1} << 0, b = LetterSet{1} << 1,
                  x = LetterSet{1} << ('X' - 'A');
  types.declare({'%', a | b | x});  // DEFINT A,B,X
  types.declare({'#', a | x});      // DEFDBL A,X
  types.declare({'%', b});          // DEFINT B
  EXPECT_TRUE(types.keeps_type_as_x("ALPHA"));
  EXPECT_FALSE(types.keeps_type_as_x("BETA"));
  EXPECT_FALSE(types.keeps_type_as_x("CHI"));  // never listed, X is
  EXPECT_TRUE(types.keeps_type_as_x("XI"));
  EXPECT_TRUE(types.has_mixed_types('A'));
  EXPECT_FALSE(types.has_mixed_types('B'));
}

// Before the first statement runs every name without a suffix is single,
// so its ! spelling may be the same variable whatever the statements say.
TEST(DefaultTypes, TellsWhichSuffixMayBeTheDefaultType) {
  DefaultTypes types;
  types.declare({'%', LetterSet{1} << ('C' - 'A')});  // DEFINT C
  types.declare({'$', LetterSet{1} << ('S' - 'A')});  // DEFSTR S
  const std::pair<const char*, bool> cases[] = {
      {"COUNT!", true}, {"COUNT%", true},  {"count%", true},
      {"COUNT#", false}, {"COUNT$", false}, {"SNAME$", true},
      {"SNAME!", true},  {"SNAME%", false}, {"RATE!", true},
      {"RATE%", false},  {"RATE", false},   {"!", false},
  };
  for (const auto& [name, may] : cases)
    EXPECT_EQ(types.may_be_default(name), may) << name;
}

}  // namespace
}  // namespace kv::short_names
