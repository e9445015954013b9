/*
 * Puts bytes from the fuzzer behind a real path and descriptor, so that the programs' own reader
 * and result writer run on them, and aborts when a check fails. Input goes through input_path to
 * records_of, and text_program adds a test of the saved form; expect_result_file goes the other
 * way and compares the bytes written. Each direction has one static file in memory, so a path
 * shows only the latest fill, and a result must be read before the next one is begun.
 */
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/basic_text.h"
#include "common/files.h"
#include "common/text.h"
#include "common/two_pass_input.h"

namespace kv::fuzz {
namespace {

// A file in memory, made once and emptied for each input: the real reader
// and writer work on it without a disk.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, 0)) {
    expect(fd_ >= 0, "a file in memory can be made");
  }
  void clear() const {
    // Truncating leaves the offset where it was, and duplicates share it: without the seek the
    // next writer would start behind a gap of zero bytes.
    expect(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0,
           "a file in memory can be emptied");
  }
  void fill(std::string_view bytes) const {
    clear();
    // Writes at a given position, so the offset stays at 0; a short write counts as a failure.
    expect(::pwrite(fd_, bytes.data(), bytes.size(), 0) ==
               static_cast<ssize_t>(bytes.size()),
           "a file in memory can be written");
  }
  std::string contents() const {
    // Seeking to the end gives the size but moves the shared offset, which clear() sets back.
    std::string bytes(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), 0);
    expect(::pread(fd_, bytes.data(), bytes.size(), 0) ==
               static_cast<ssize_t>(bytes.size()),
           "a file in memory can be read");
    return bytes;
  }
  // A path that opens the file afresh, as a program opens its input.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  // A descriptor of its own, at the file's start, for a writer to own.
  int duplicate() const { return ::dup(fd_); }

 private:
  int fd_;
};

}  // namespace

void broken(std::string_view promise, std::string_view detail) {
  // The promise is a view that need not end in a zero byte, so its length is passed along.
  std::fprintf(stderr, "\nBROKEN PROMISE: %.*s\n%s\n",
               static_cast<int>(promise.size()), promise.data(),
               visible(detail).c_str());
  std::abort();
}

std::string input_path(std::string_view bytes) {
  static const MemoryFile file("kv-fuzz-input");
  file.fill(bytes);
  return file.path();
}

std::vector<std::string> records_of(std::string_view bytes) {
  TwoPassInput input(TwoPassInput::Passes::kOne);
  expect(input.open(input_path(bytes)), "the input file opens");
  std::vector<std::string> records;
  std::string record;
  while (input.read_record(record)) records.push_back(record);
  expect(!input.read_failed(), "the input file reads to its end");
  return records;
}

bool text_program(std::string_view bytes, std::vector<std::string>& records) {
  records = records_of(bytes);
  // Only the first record decides; an empty input passes as text with no records.
  if (records.empty() || saved_form(records.front()) == SavedForm::kText)
    return true;
  records.clear();
  return false;
}

std::vector<std::string> split_records(std::string_view text) {
  std::vector<std::string> records;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Text behind the last line feed is a record too: "a\nb" gives "a\n" and "b".
    const std::size_t size = end == text.npos ? text.size() : end + 1;
    records.emplace_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return records;
}

bool has_inner_line_feed(std::string_view record) {
  // The test for empty keeps size() - 1 from wrapping around.
  return !record.empty() &&
         record.substr(0, record.size() - 1).find('\n') != record.npos;
}

std::string joined(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record;
  return text;
}

void expect_result_file(const std::vector<std::string>& records) {
  static const MemoryFile file("kv-fuzz-result");
  file.clear();
  std::string expected;
  {
    ResultFile result;
    result.attach(file.duplicate());
    for (const std::string& record : records) {
      expect(!has_inner_line_feed(record),
             "a record written holds a line feed only at its end", record);
      expect(result.write_record(record), "a record is written", record);
      expected += record;
      // "10 A\n" is expected as "10 A\r\n"; a record without a line feed gets no carriage return.
      if (record.ends_with('\n')) expected.insert(expected.size() - 1, "\r");
    }
    expect(result.finish(), "the result file is finished");
  }
  expected += kEndMarker;
  const std::string written = file.contents();
  expect(written.ends_with(kEndMarker),
         "the result ends with the end marker after the last record", written);
  expect(written == expected,
         "the result holds the records with CR LF line ends, then the end "
         "marker",
         written);
}

}  // namespace kv::fuzz
