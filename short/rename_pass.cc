#include "short/rename_pass.h"

#include "common/basic_text.h"
#include "common/text.h"
#include "short/name_scan.h"

namespace kv::short_names {

namespace {

// Writes the record into `out` with each run of a renamed name replaced;
// tells whether any was.
class Replacing : public ScanSink {
 public:
  Replacing(std::string_view record, const RenameMap& renames,
            std::string& out)
      : record_(record), renames_(renames), out_(out) {}

  bool replaced_any() const { return copied_ > 0; }
  // The rest of the record, behind the last run replaced.
  void finish() { out_.append(record_.substr(copied_)); }

 private:
  void name(std::size_t start, std::size_t end,
            std::string_view name) override {
    const std::string* found = renames_.find(name);
    if (found == nullptr) return;
    if (copied_ == 0) out_.clear();
    // The whole run goes, also the part of an over-long run that does not
    // count for the name.
    out_.append(record_.substr(copied_, start - copied_));
    out_ += *found;
    copied_ = end;
  }
  void declaration(const Declaration&) override {}
  void shared(std::string_view) override {}
  void shares_all() override {}

  std::string_view record_;
  const RenameMap& renames_;
  std::string& out_;
  std::size_t copied_ = 0;  // the record up to here is in `out_`
};

}  // namespace

std::string_view Renamer::rename(std::string_view record) {
  record = tabs_outside_strings_replaced(
      without_leading_carriage_returns(record), with_blanks_);
  Replacing replacing(record, renames_, renamed_);
  scan_record(record, replacing);
  if (!replacing.replaced_any()) return record;
  replacing.finish();
  return renamed_;
}

std::string rename_record(std::string record, const RenameMap& renames) {
  Renamer renamer(renames);
  return std::string(renamer.rename(record));
}

bool is_written(std::string_view record) {
  if (record.empty() || record == " ") return false;
  // A line holding only its line end, perhaps with a stray carriage return.
  return record.find_first_not_of("\r\n") != std::string_view::npos;
}

}  // namespace kv::short_names
