// The renaming of one record and the choice of the records that are kept.
#pragma once

#include <string>

#include "short/name_table.h"

namespace kv::short_names {

// The record with its tabs made blanks and every renamed variable written
// as its new name; names kept or unknown stay as they are written.  The
// carriage returns at its start go: each ends an empty line, and the text
// behind them is the record (see drop_leading_carriage_returns).
std::string rename_record(std::string record, const RenameMap& renames);

// Empty lines are dropped from the result; so is a lone blank that ends a
// file without a line end.
bool is_written(const std::string& record);

}  // namespace kv::short_names
