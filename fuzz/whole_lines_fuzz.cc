// The bytes of whole lines, cut into records in their batch, are the records
// that the file reader gives one by one: for any bytes, any size of read
// and any size of batch.  The fuzzer's first two bytes choose the sizes;
// the rest is the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/record_batch.h"
#include "fuzz/fuzz_support.h"

namespace {

using Records = std::vector<std::string>;

// A file of the bytes, in memory, read from its start.
int file_of(std::string_view bytes) {
  const int fd = ::memfd_create("whole_lines_fuzz", MFD_CLOEXEC);
  if (fd < 0) kv::fuzz::broken("a memory file opens", "");
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (put <= 0) kv::fuzz::broken("a memory file takes the bytes", "");
    at += static_cast<std::size_t>(put);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

Records one_by_one(std::string_view bytes, std::size_t block) {
  kv::SourceFile source(block);
  source.attach(file_of(bytes));
  Records records;
  std::string_view record;
  while (source.read_record(record)) records.emplace_back(record);
  return records;
}

Records in_whole_lines(std::string_view bytes, std::size_t block,
                       std::size_t least) {
  kv::SourceFile source(block);
  source.attach(file_of(bytes));
  Records records;
  std::string_view record;
  if (!source.read_record(record)) return records;
  records.emplace_back(record);
  if (!source.lines_end_at_lf()) {
    while (source.read_record(record)) records.emplace_back(record);
    return records;
  }
  kv::RecordBatch batch;
  bool ends_data = false;
  bool ended = false;
  while (source.read_lines(batch, least, ends_data)) {
    kv::fuzz::expect(!ended, "nothing is read behind the end of the data");
    ended = ends_data;
    kv::fuzz::expect(ends_data || batch.data()[batch.bytes() - 1] == '\n',
                     "a batch that does not end the data ends at an LF");
    batch.cut_lines(ends_data);
    for (std::size_t i = 0; i < batch.size(); ++i)
      records.emplace_back(batch[i]);
    batch.reuse(0);
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block = data[0] == 255 ? 65536 : data[0] % 64 + 1;
  const std::size_t least = std::size_t{data[1]} * 4 + 1;
  const std::string_view bytes = kv::fuzz::text_of(data + 2, size - 2);
  const Records expected = one_by_one(bytes, block);
  const Records got = in_whole_lines(bytes, block, least);
  kv::fuzz::expect(
      got == expected,
      "whole lines cut in a batch are the records read one by one",
      kv::fuzz::joined(got) + "\n---\n" + kv::fuzz::joined(expected));
  return 0;
}
