/*
 * Compares the whole text of the report, or the lines in question, with what the header and the
 * plan should give, and checks the test for the printer's name. The plans come from plan_renaming,
 * so the new names expected here also depend on how it gives out numbers.
 */
#include "short/report.h"

#include <gtest/gtest.h>

namespace kv::short_names {
namespace {

const ReportHeader kToFile = {"PROG.BAS", "OUT.BAS", false};

TEST(FormatReport, ListsEveryNameWithItsFate) {
  const std::string expected =
      "KV-SHORT - BASIC Variable Renamer.\n"
      "\n"
      "** INPUT  FILE: PROG.BAS **\n"
      "** OUTPUT FILE: OUT.BAS **\n"
      "\n"
      "I ...................................... - unchanged\n"
      "A$ ..................................... - unchanged\n"
      "X1 ..................................... - renamed to - X0\n"
      "NM$ .................................... - renamed to - X1$\n"
      "TOTAL .................................. - renamed to - X2\n"
      "\n"
      "** 5 TOTAL VARIABLE NAMES FOUND **\n"
      "** 3 VARIABLES RENAMED **\n"
      "** 2 VARIABLES UNCHANGED **\n";
  EXPECT_EQ(format_report(kToFile,
                          plan_renaming({"I", "A$", "X1", "NM$", "TOTAL"})),
            expected);
}

TEST(FormatReport, HoldsOnlyHeaderAndTotalsWithoutNames) {
  // The first of the two blank lines ends the header, the second opens the totals; no name line
  // stands between them.
  const std::string expected =
      "KV-SHORT - BASIC Variable Renamer.\n"
      "\n"
      "** INPUT  FILE: EMPTY.BAS **\n"
      "** OUTPUT FILE: B:\\OUT.BAS **\n"
      "\n"
      "\n"
      "** 0 TOTAL VARIABLE NAMES FOUND **\n"
      "** 0 VARIABLES RENAMED **\n"
      "** 0 VARIABLES UNCHANGED **\n";
  EXPECT_EQ(format_report({"EMPTY.BAS", "B:\\OUT.BAS", false}, {}), expected);
}

TEST(FormatReport, StartsEveryStatusInColumnFortyOne) {
  // name41 has 40 characters here and gets its 41st from the suffix added below.
  const std::string name39(39, 'N'), name40(40, 'F'), name41(40, 'S');
  const std::string report = format_report(
      kToFile, plan_renaming({"AB", name39, name40, name41 + "$"}));
  // AB takes 2 columns, the blank 1 and the dots 37, together 40.
  EXPECT_NE(report.find("\nAB " + std::string(37, '.') +
                        " - renamed to - X0\n"),
            std::string::npos);
  // 39 characters: the blank, and no dots.
  EXPECT_NE(report.find("\n" + name39 + "  - renamed to - X1\n"),
            std::string::npos);
  EXPECT_NE(report.find("\n" + name40 + " - renamed to - X2\n"),
            std::string::npos);
  EXPECT_NE(report.find("\n" + name41 + "$ - renamed to - X3$\n"),
            std::string::npos);
}

TEST(FormatReport, FramesAPrinterReportWithFormFeeds) {
  const std::string report =
      format_report({"A", "B", true}, plan_renaming({"AB"}));
  EXPECT_EQ(report.front(), '\f');
  EXPECT_EQ(report.substr(report.size() - 2), "\n\f");
  EXPECT_EQ(format_report(kToFile, {}).find('\f'), std::string::npos);
}

TEST(IsPrinterName, IsExactlyLpt1) {
  EXPECT_TRUE(is_printer_name("LPT1"));
  for (const char* other : {"LPT1:", "LPT2", "PRN", "LPT1.TXT", "A:LPT1"})
    EXPECT_FALSE(is_printer_name(other)) << other;
}

}  // namespace
}  // namespace kv::short_names
