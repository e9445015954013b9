#include "plain/command_line.h"

#include <gtest/gtest.h>

namespace kv::plain {
namespace {

struct FieldCase {
  const char* field;
  OptionError error;
  const char* set;  // letters of the options set, when valid
};

Options with(const char* letters) {
  Options options;
  for (const char* c = letters; *c; ++c) {
    if (*c == 'L') options.lowercase_scan = true;
    if (*c == 'I') options.indent_lines = true;
    if (*c == 'C') options.remove_comments = true;
    if (*c == 'R') options.rework_returns = true;
    if (*c == 'T') options.trim_pass = true;
  }
  return options;
}

TEST(OptionField, TableOfFields) {
  const FieldCase cases[] = {
      {"/C", OptionError::kNone, "C"},
      {"/c/t", OptionError::kNone, "CT"},
      {"/C/T", OptionError::kNone, "CT"},
      {"/L/I/C/R", OptionError::kNone, "LICR"},
      {"/L/C/R/T", OptionError::kNone, "LCRT"},
      {"/C/C", OptionError::kNone, "C"},
      {"C/I", OptionError::kNone, "I"},
      {"CT", OptionError::kNone, ""},
      {"XYZ/r", OptionError::kNone, "R"},
      {"", OptionError::kNone, ""},
      {"/CT", OptionError::kInvalid, ""},
      {"/", OptionError::kInvalid, ""},
      {"/C/", OptionError::kInvalid, ""},
      {"//C", OptionError::kInvalid, ""},
      {"/X", OptionError::kInvalid, ""},
      {"/C/X", OptionError::kInvalid, ""},
      {"/T", OptionError::kTrimWithoutComments, ""},
      {"/T/L", OptionError::kTrimWithoutComments, ""},
      {"/C/T/I", OptionError::kTrimWithIndent, ""},
      {"/I/T", OptionError::kTrimWithIndent, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.field);
    Options options;
    EXPECT_EQ(parse_options(c.field, options), c.error);
    if (c.error == OptionError::kNone) {
      EXPECT_EQ(options, with(c.set));
    }
  }
}

}  // namespace
}  // namespace kv::plain
