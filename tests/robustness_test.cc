// Every transformation on programs made of random pieces of BASIC and of
// odd bytes: nothing may crash or read out of bounds (the sanitizer build
// runs these too), and a few promises must hold whatever the input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/basic_text.h"
#include "common/text.h"
#include "plain/memory_io.h"
#include "plain/passes.h"
#include "plain/trim_rules.h"
#include "short/name_scan.h"
#include "short/name_table.h"
#include "short/rename_pass.h"
#include "short/report.h"
#include "tally/tally.h"

namespace kv {
namespace {

// Pieces that the rules of the three tools look at, and bytes they must
// survive.
const char* const kPieces[] = {
    " ",        "  ",     "\t",    ":",     ",",        "\"",      "'",
    "GOTO ",    "GOSUB ", "THEN ", "ELSE ", "RETURN",   "RETURN ", "RESUME ",
    "RESTORE ", "RUN ",   "ERL",   "ERL =", "ERL>=",    "=ERL",    "REM",
    "REM ",     "REMARK", "REM:",  "DATA ", "$INCLUDE", "DEF ",    "DEFINT ",
    "FN",       "USR",    "&H",    "&O",    "&",        "1E",      "E+",
    "10",       "100",    "99999", "0",     "-",        "A",       "AB",
    "TOTAL",    "X1",     "RATE!", "NAME$", "I%",       "FIELD#",  "FORI",
    "goto ",    "then ",  "rem ",  "(",     ")",        "=",       "+",
    "\r",       "\xFF",   "\x1b",  "A-Z",   ";",
    "",  // stands for a NUL byte
};

// `line` is the number of the record before; numbers rise, as they must
// for kv-plain and kv-tally to take the program.
std::string random_record(std::mt19937& random, unsigned& line) {
  std::string record;
  // Most records start with a line number, as real programs do.
  if (random() % 4 != 0) {
    line += 1 + random() % 3000;
    record = std::to_string(line) + " ";
  }
  const int pieces = static_cast<int>(random() % 12);
  for (int i = 0; i < pieces; ++i) {
    const std::size_t which = random() % std::size(kPieces);
    if (kPieces[which][0] == '\0')
      record += '\0';
    else
      record += kPieces[which];
  }
  if (random() % 8 != 0) record += '\n';
  return record;
}

std::vector<std::string> random_program(std::mt19937& random) {
  std::vector<std::string> records;
  const int count = 1 + static_cast<int>(random() % 30);
  unsigned line = random() % 100;
  for (int i = 0; i < count; ++i)
    records.push_back(random_record(random, line));
  // Only the last record of a file can lack its line end.
  for (std::size_t i = 0; i + 1 < records.size(); ++i)
    if (records[i].empty() || records[i].back() != '\n') records[i] += '\n';
  return records;
}

std::vector<std::string> split_records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    records.push_back(text.substr(start, end - start));
    start = end;
  }
  return records;
}

constexpr int kPrograms = 400;

TEST(Robustness, KvPlainWithEveryOptionSet) {
  std::mt19937 random(1);
  for (int n = 0; n < kPrograms; ++n) {
    const std::vector<std::string> program = random_program(random);
    for (int bits = 0; bits < 16; ++bits) {
      plain::Options options;
      options.lowercase_scan = bits & 1;
      options.indent_lines = bits & 2;
      options.remove_comments = bits & 4;
      options.rework_returns = bits & 8;
      plain::MemoryIo io(program);
      const plain::PassResult result = plain::run_passes(io, options);
      if (result.error != plain::PassError::kNone) continue;
      // Nothing is split: without /R no record is added either.
      if (!options.rework_returns) {
        EXPECT_LE(split_records(io.output).size(), program.size());
      }
      if (options.remove_comments && !options.indent_lines) {
        const std::vector<std::string> trimmed =
            plain::trim_records(split_records(io.output));
        EXPECT_LE(trimmed.size(), split_records(io.output).size());
      }
    }
  }
}

TEST(Robustness, TheRecordTrimIsStableWhenRepeated) {
  std::mt19937 random(2);
  for (int n = 0; n < kPrograms * 10; ++n) {
    unsigned line = 0;
    std::string record = random_record(random, line);
    plain::trim_record(record);
    std::string again = record;
    plain::trim_record(again);
    EXPECT_EQ(again, record) << visible(record);
  }
}

TEST(Robustness, KvTallyNumbersOrStops) {
  std::mt19937 random(3);
  for (int n = 0; n < kPrograms; ++n) {
    tally::Renumberer renumberer;
    for (std::string record : random_program(random)) {
      std::string out;
      const tally::Outcome outcome = renumberer.number(record, out);
      if (outcome == tally::Outcome::kDropped) continue;
      if (outcome != tally::Outcome::kWritten) break;
      // Every record written is a numbered line.
      EXPECT_TRUE(has_line_number(out)) << visible(out);
    }
  }
}

TEST(Robustness, KvShortRenamesConsistently) {
  std::mt19937 random(4);
  for (int n = 0; n < kPrograms; ++n) {
    const std::vector<std::string> program = random_program(random);
    short_names::ProgramNames names;
    for (const std::string& record : program) names.take(record);
    const auto plan = names.plan();
    const auto renames = short_names::rename_map(plan);
    for (const std::string& record : program) {
      const std::string renamed = short_names::rename_record(record, renames);
      // Without new names a record keeps every byte but its tabs outside
      // strings and the carriage returns at its start.
      std::string expected = record;
      drop_leading_carriage_returns(expected);
      replace_tabs_outside_strings(expected);
      EXPECT_EQ(short_names::rename_record(record, {}), expected);
      // The line end stays where it was.
      EXPECT_EQ(!renamed.empty() && renamed.back() == '\n',
                !record.empty() && record.back() == '\n');
    }
    const std::string report = short_names::format_report({"IN", "OUT"}, plan);
    EXPECT_NE(report.find(
                  format("** %zu TOTAL VARIABLE NAMES FOUND **", plan.size())),
              std::string::npos);
  }
}

}  // namespace
}  // namespace kv
