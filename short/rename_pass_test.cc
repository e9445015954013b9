#include "short/rename_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "short/name_scan.h"

namespace kv::short_names {
namespace {

struct Case {
  std::string in, out;
};

// The renames of a sorted table, as the report lists them.
RenameMap renames_of(const std::vector<std::string>& sorted) {
  return rename_map(plan_renaming(sorted));
}

void expect_records(const RenameMap& renames, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(rename_record(c.in, renames), c.out);
}

// The whole program through both passes: every name it holds is recorded,
// sorted and renamed.
std::vector<std::string> renamed_program(const std::vector<std::string>& in) {
  ProgramNames names;
  for (const std::string& record : in) names.take(record);
  const RenameMap renames = rename_map(names.plan());
  std::vector<std::string> out;
  for (const std::string& record : in)
    out.push_back(rename_record(record, renames));
  return out;
}

TEST(RenameRecord, WritesEveryRenamedNameAsItsNewName) {
  const RenameMap renames =
      renames_of({"I", "A$", "N%", "X1", "TOTAL", "COUNT"});
  expect_records(renames, {
      {"10 TOTAL=TOTAL+X1:PRINT COUNT\n", "10 X1=X1+X0:PRINT X2\n"},
      {"count=count+1\n", "X2=X2+1\n"},
      {"FOR I=1 TO N%:A$=A$+\"X\":NEXT I\n",
       "FOR I=1 TO N%:A$=A$+\"X\":NEXT I\n"},
      {"X=1:REM TOTAL\n", "X=1:REM TOTAL\n"},
      {"X=1 'TOTAL\n", "X=1 'TOTAL\n"},
      {"PRINT \"TOTAL\";TOTAL\n", "PRINT \"TOTAL\";X1\n"},
      {"100\n", "100\n"},
      // A tab in a string literal is printed by the program: it stays.
      {"PRINT\t\"A\tB\"\n", "PRINT \"A\tB\"\n"},
      {"Total", "X1"},  // a last line without its line end
  });
}

// A carriage return at the start of a record ends an empty line, and the
// text behind it is the record, as kv-plain and kv-tally read it too.
TEST(RenameRecord, DropsTheCarriageReturnsThatEndEmptyLines) {
  expect_records(renames_of({"TOTAL"}), {
      {"\r20 TOTAL=1\n", "20 X0=1\n"},
      {"\r\rPRINT TOTAL\n", "PRINT X0\n"},
      {"\r\n", "\n"},
      {"X=1\rTOTAL=2\n", "X=1\rX0=2\n"},
  });
  EXPECT_FALSE(is_written(rename_record("\r\n", {})));
}

// The pass renames record after record with one renamer, which keeps its
// room: each record comes out as it does alone.
TEST(RenameRecord, OneRenamerRenamesEachRecordAsItDoesAlone) {
  const RenameMap renames = renames_of({"I", "TOTAL", "COUNT"});
  const std::vector<std::string> records = {
      "10 TOTAL=TOTAL+COUNT\n", "20 PRINT I\n",  "\r30 COUNT=1\n",
      "PRINT\t\"A\tB\";TOTAL\n", "40 END\n",     "TOTAL",
      "X=1:COUNT=2:REM TOTAL\n", "\tI=I+1\n",
  };
  Renamer renamer(renames);
  for (const std::string& record : records)
    EXPECT_EQ(renamer.rename(record), rename_record(record, renames)) << record;
}

TEST(RenameRecord, FollowsTheTableOrderForSerials) {
  expect_records(renames_of({"Z", "AC", "AB"}),
                 {{"Z=AB+AC\n", "Z=X1+X0\n"}});
  RenameMap renames = renames_of({"A1", "B1", "C1", "D1", "NM", "NM$"});
  expect_records(renames, {{"NM$=STR$(NM)\n", "X5$=STR$(X4)\n"}});
}

TEST(RenameRecord, ReplacesAnOverLongRunWhole) {
  const std::string run(45, 'L');
  const RenameMap renames = renames_of({"AB", std::string(40, 'L')});
  expect_records(renames, {{run + "=AB\n", "X1=X0\n"}});
}

TEST(RenameRecord, RenamesWhereTheInterpreterSeesVariables) {
  // Each record came out wrong before the rule the comment names.
  const RenameMap renames = renames_of({"Z", "AB", "X1", "TOTAL"});
  expect_records(renames, {
      {"Z=1E10\n", "Z=1E10\n"},                    // numbers
      {"X=&HFF+AB\n", "X=&HFF+X0\n"},              // radix constants
      {"X=&O17+AB\n", "X=&O17+X0\n"},
      {"DEF FNA(AB)=AB*2\n", "DEF FNA(X0)=X0*2\n"},  // DEF
      {"DEF FNA(AB) = AB*2\n", "DEF FNA(X0) = X0*2\n"},
      {"DEF FNG(Z)=Z*(TOTAL-Z)\n", "DEF FNG(Z)=Z*(X2-Z)\n"},
      {"DATA AB,CD:AB=1\n", "DATA AB,CD:X0=1\n"},  // DATA
      {"DATA 1,2:TOTAL=5\n", "DATA 1,2:X2=5\n"},
      {"OPEN \"F\" FOR OUTPUT AS #1\n", "OPEN \"F\" FOR OUTPUT AS #1\n"},
      {"AB=USR0(5)\n", "X0=USR0(5)\n"},
      {"LINE (0,0)-(AB,9),1,BF\n", "LINE (0,0)-(X0,9),1,BF\n"},
  });
}

TEST(RenameRecord, KeepsAGlobalNameAlikeInsideAFunction) {
  const std::vector<std::string> in = {
      "10 RATE=2:DEF FNG(P)=P*(RATE-AMOUNT)\n",
      "20 AMOUNT=1:PRINT FNG(3)\n",
  };
  const std::vector<std::string> out = {
      "10 X0=2:DEF FNG(P)=P*(X0-X1)\n",
      "20 X1=1:PRINT FNG(3)\n",
  };
  EXPECT_EQ(renamed_program(in), out);
}

TEST(RenameRecord, KeepsTheTypesThatDeftypeStatementsGive) {
  const std::vector<std::string> in = {
      "10 DEFINT I-K:DEFSTR S\n",
      "20 IDX=7/2:SNAME=\"A\":RATE=7/2:JOB%=1:XRAY=2\n",
  };
  // IDX and SNAME keep their names: as X0 and X1 they would be singles.
  const std::vector<std::string> out = {
      "10 DEFINT I-K:DEFSTR S\n",
      "20 IDX=7/2:SNAME=\"A\":X1=7/2:X0%=1:X2=2\n",
  };
  EXPECT_EQ(renamed_program(in), out);
}

TEST(RenameRecord, KeepsNamesThatOthersReferTo) {
  const std::vector<std::string> in = {
      "10 COMMON TOTAL:COUNT=1:SIZE=5\n",
      "20 DRAW \"U=SIZE;\":TOTAL=TOTAL+COUNT\n",
  };
  const std::vector<std::string> out = {
      "10 COMMON TOTAL:X0=1:SIZE=5\n",
      "20 DRAW \"U=SIZE;\":TOTAL=TOTAL+X0\n",
  };
  EXPECT_EQ(renamed_program(in), out);
}

TEST(RenameRecord, RenamesAcrossALongLine) {
  std::string in = "10 ";
  std::string out = "10 ";
  for (int i = 0; i < 300; ++i) {
    in += "AB=1:";
    out += "X0=1:";
  }
  in += "CD=2\n";
  out += "X1=2\n";
  EXPECT_EQ(renamed_program({in}), std::vector<std::string>{out});
}

// The map that the renaming pass takes from the table gives each name of
// the plan its new name, with or without the plan made first.
TEST(ProgramNames, MapsTheNamesAsItsPlanDoes) {
  const std::vector<std::string> program = {
      "10 DEFINT I-N:INDEX=1:INDEX%=2:COUNT=3:XPOS=4\n",
      "20 COMMON SHARED1:total=total+count:RATE!=RATE:ab=1\n",
      "30 DRAW \"X\"+VARPTR$(MOVE$):PRINT MOVE$;A$;NM$;NM;I\n",
      "40 " + std::string(45, 'L') + "=1:X0=2:DRAW \"=STEP;\"\n",
  };
  ProgramNames planned, mapped;
  for (const std::string& record : program) {
    planned.take(record);
    mapped.take(record);
  }
  const std::vector<Renaming> plan = planned.plan();
  const RenameMap after_plan = std::move(planned).renames();
  const RenameMap without_plan = std::move(mapped).renames();
  std::size_t renamed = 0;
  for (const Renaming& entry : plan) {
    for (const RenameMap* map : {&after_plan, &without_plan}) {
      const std::string* found = map->find(entry.name);
      ASSERT_EQ(found != nullptr, entry.renamed) << entry.name;
      if (found != nullptr) {
        EXPECT_EQ(*found, entry.new_name) << entry.name;
      }
    }
    renamed += entry.renamed;
  }
  EXPECT_GT(renamed, 0u);
  EXPECT_LT(renamed, plan.size());
  EXPECT_EQ(after_plan.size(), renamed);
  EXPECT_EQ(without_plan.size(), renamed);
  EXPECT_EQ(without_plan.find("NOWHERE"), nullptr);
}

// Batches taken in turn into one table plan what one table that takes
// every record plans, and map each name to the same new name: each batch
// brings names of its own and names of the batches before.  A batch of
// more names than a merge does in place (1,024) starts the merging thread,
// which takes over the table that the merges before it filled in place,
// and then merges every batch, however few its names.
TEST(ProgramNames, MergesBatchesAsOneTableThatTakesEveryRecord) {
  const std::vector<std::vector<int>> records_of_each_batch = {
      {1500, 1500, 1500, 1500, 1500, 1500},  // every merge on the thread
      {20, 20, 1500, 1500},                 // in place, then on the thread
      {1500, 20, 1500, 20, 20},             // few names given to the thread
      {20, 20, 20},                         // every merge in place
  };
  for (const std::vector<int>& batches : records_of_each_batch) {
    ProgramNames whole, merged;
    int records = 0;
    for (const int records_each : batches) {
      ProgramNames part;
      const int first = records;
      for (int i = 0; i < records_each; ++i, ++records) {
        const int name = first * 2 / 3 + i;
        const std::string record =
            std::to_string(10 * records) + " V" + std::to_string(name) +
            "!=V" + std::to_string(name / 2) + "+1\n";
        whole.take(record);
        part.take(record);
      }
      merged.merge(std::move(part));
    }
    const std::string where = testing::PrintToString(batches);
    const std::vector<Renaming> expected = whole.plan();
    const std::vector<Renaming> plan = merged.plan();
    ASSERT_EQ(plan.size(), expected.size()) << where;
    EXPECT_GT(plan.size(), std::size_t(records) / 2) << where;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].name, expected[i].name) << where << ' ' << i;
      EXPECT_EQ(plan[i].new_name, expected[i].new_name)
          << where << ' ' << plan[i].name;
    }
    const RenameMap renames = std::move(merged).renames();
    for (const Renaming& entry : expected) {
      const std::string* found = renames.find(entry.name);
      ASSERT_EQ(found != nullptr, entry.renamed) << where << ' ' << entry.name;
      if (found != nullptr) {
        EXPECT_EQ(*found, entry.new_name) << where << ' ' << entry.name;
      }
    }
  }
}

TEST(IsWritten, DropsOnlyRecordsWithoutText) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},       {"\n", false},       {" ", false},
      {"\r\n", false},   {"100\n", true},     {" \n", true},
      {"  ", true},      {"END", true},       {std::string("\0X\n", 3), true},
  };
  for (const auto& [record, written] : cases)
    EXPECT_EQ(is_written(record), written) << '[' << record << ']';
}

}  // namespace
}  // namespace kv::short_names
