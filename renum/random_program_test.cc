// Both passes on programs made of random pieces of BASIC and odd bytes:
// nothing may crash or read out of bounds (the sanitizer build runs this
// too), and what the renumbering promises must hold whatever the input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/code_references.h"
#include "common/text.h"
#include "renum/numbering.h"
#include "renum/rewrite.h"

namespace kv::renum {
namespace {

// Pieces that the reference scan looks at, and bytes it must survive.
const char* const kPieces[] = {
    " ",       "  ",
    "\t",      ":",
    ",",       "\"",
    "'",       "GOTO ",
    "GOSUB ",  "GO TO ",
    "GO SUB ", "THEN ",
    "ELSE ",   "RETURN ",
    "RESUME ", "RESTORE ",
    "RUN ",    "LIST ",
    "DELETE ", "EDIT ",
    "-",       "ON ERROR GOTO ",
    "ERL",     "ERL =",
    "ERL>=",   "<",
    ">",       "=",
    "REM",     "REM ",
    "REMARK",  "DATA ",
    "&H",      "&O",
    "1E",      ".",
    "10",      "20",
    "30",      "0",
    "99999",   "A",
    "X1",      "NAME$",
    "goto ",   "then ",
    "erl",     "(",
    ")",       "+",
    "\r",      "\xFF",
    "\x1b",
};

std::string random_record(std::mt19937& random, int& line) {
  std::string record;
  // Most records have a number, and most numbers rise.
  if (random() % 4 != 0) {
    line += random() % 8 == 0 ? -5 : static_cast<int>(1 + random() % 10);
    record = std::to_string(line < 0 ? 0 : line) + " ";
  }
  const int pieces = static_cast<int>(random() % 12);
  for (int i = 0; i < pieces; ++i)
    record += kPieces[random() % std::size(kPieces)];
  if (random() % 8 != 0) record += '\n';
  return record;
}

std::vector<std::string> random_program(std::mt19937& random) {
  std::vector<std::string> records;
  int line = 0;
  const int count = 1 + static_cast<int>(random() % 30);
  for (int i = 0; i < count; ++i) {
    std::string record = random_record(random, line);
    if (is_program_line(record)) records.push_back(record);
  }
  for (std::size_t i = 0; i + 1 < records.size(); ++i)
    if (records[i].back() != '\n') records[i] += '\n';
  return records;
}

Arguments random_arguments(std::mt19937& random) {
  Arguments arguments;
  arguments.new_start = static_cast<std::int32_t>(random() % 200);
  if (random() % 2)
    arguments.old_start = static_cast<std::int32_t>(random() % 100);
  arguments.step = static_cast<std::int32_t>(1 + random() % 20);
  return arguments;
}

TEST(RandomPrograms, RenumberOrAreRefused) {
  std::mt19937 random(15);
  int renumbered = 0;
  for (int n = 0; n < 2000; ++n) {
    const std::vector<std::string> program = random_program(random);
    Numbering numbering(random_arguments(random));
    bool refused = false;
    for (const std::string& record : program)
      if (numbering.add(record) != NumberingError::kNone) refused = true;
    if (refused) continue;
    ++renumbered;
    Rewriter rewriter(numbering);
    for (std::size_t i = 0; i < program.size(); ++i) {
      const std::string& record = program[i];
      const std::string out = rewriter.rewrite(record);
      // Every line begins with the number it got, and keeps its line end.
      const auto written = written_number(out);
      ASSERT_TRUE(written) << visible(out);
      EXPECT_EQ(written->value, numbering.number_of_line(i)) << visible(out);
      EXPECT_EQ(out.back() == '\n', record.back() == '\n') << visible(out);
      // The new text reads as the old one did: the same references, each
      // with its old number, its new one or a moved ERL boundary.
      const auto before = find_references(
          record, written_number(record) ? written_number(record)->end : 0);
      const auto after = find_references(out, written->end);
      ASSERT_EQ(after.size(), before.size())
          << visible(record) << " became " << visible(out);
      for (std::size_t k = 0; k < before.size(); ++k) {
        const auto target = numbering.new_number(before[k].line);
        const bool kept = after[k].line == before[k].line;
        const bool moved = target && after[k].line == *target;
        EXPECT_TRUE(kept || moved || before[k].boundary != ErlBoundary::kNone)
            << visible(record) << " became " << visible(out);
      }
    }
  }
  // The refusals must not leave nothing to check.
  EXPECT_GT(renumbered, 200);
}

}  // namespace
}  // namespace kv::renum
