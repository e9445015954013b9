#include "plain/trim_pass.h"

#include <cassert>
#include <utility>

#include "common/files.h"
#include "common/text.h"

namespace kv::plain {

namespace {

int digits(std::uint64_t value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

// The counter of records on the status screen.  A console without a screen
// never gets one back, and shows no counter: the call, once for each
// record, is left out.
TrimLoop::CounterShown counter_shown(Run& run) {
  if (!run.console().screen()) return nullptr;
  return [&run](int count) { run.screen().show_trim_counter(count); };
}

}  // namespace

TrimPass::TrimPass(Run& run, WholeFile& output, const FileName& name,
                   std::uint64_t most_records)
    : run_(run),
      output_(output),
      name_(name),
      line_end_(output.line_end()),
      loop_([this](std::string_view record) { write_result(record); },
            counter_shown(run)) {
  run_.screen().draw_trim_pass(digits(most_records));
}

// Reading the output back would split it at its line ends; a line end is
// written as the output's line end and read back as one, and a lone CR
// stays, except one right before the end of the text, which the reader
// drops.
void TrimPass::write(std::string_view text) {
  for (std::size_t end = find_byte(text, '\n'); end < text.size();
       end = find_byte(text, '\n')) {
    if (partial_.empty()) {
      loop_.take(text.substr(0, end + 1));
    } else {
      partial_.append(text.substr(0, end + 1));
      loop_.take(partial_);
      partial_.clear();
    }
    text.remove_prefix(end + 1);
  }
  partial_.append(text);
}

// A whole record, its line end last, is taken as it is, without a search
// for line ends: one for each record cost a fiftieth of the run.
void TrimPass::write_record(std::string_view record) {
  // Only its last byte may be a line feed.
  assert(record.empty() || record.substr(0, record.size() - 1).find('\n') ==
                               std::string_view::npos);
  if (partial_.empty() && record.ends_with('\n'))
    loop_.take(record);
  else
    write(record);
}

void TrimPass::finish() {
  if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
  if (!partial_.empty()) loop_.take(partial_);
  partial_.clear();
  loop_.finish();
  run_.screen().show_finalizing();
}

// The loop's record, its line feed made the result's line end as every
// line end of the result; one that the trim joined from several keeps its
// inner ones.
void TrimPass::write_result(std::string_view record) {
  written_.clear();
  append_file_record(written_, record, line_end_);
  if (!output_.write_file_text(written_))
    run_.fail_to_write(name_, output_.error());
}

}  // namespace kv::plain
