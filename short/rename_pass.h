// The renaming of one record and the choice of the records that are kept.
#pragma once

#include <string>
#include <string_view>

#include "short/name_table.h"

namespace kv::short_names {

// The record with its tabs made blanks and every renamed variable written
// as its new name; names kept or unknown stay as they are written.  The
// carriage returns at its start go: each ends an empty line, and the text
// behind them is the record (see drop_leading_carriage_returns).
std::string rename_record(std::string record, const RenameMap& renames);

// Renames one record after another, each written into the renamer's own
// room only when it changes.
class Renamer {
 public:
  explicit Renamer(const RenameMap& renames) : renames_(renames) {}
  // The record renamed, as rename_record makes it; valid until the next.
  std::string_view rename(std::string_view record);

 private:
  const RenameMap& renames_;
  std::string with_blanks_;  // the record, when a tab had to go
  std::string renamed_;
};

// Empty lines are dropped from the result; so is a lone blank that ends a
// file without a line end.
bool is_written(std::string_view record);

}  // namespace kv::short_names
