// What the fuzz targets share: the input bytes read as the programs read a
// file, the result written as the programs write one, and the stop of the
// run with a message when a promise is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::fuzz {

// Prints which promise broke, and the text that shows it, and aborts: the
// fuzzer keeps the input that did it.
[[noreturn]] void broken(std::string_view promise, std::string_view detail);

inline void expect(bool held, std::string_view promise,
                   std::string_view detail = {}) {
  if (!held) broken(promise, detail);
}

// The records that a program reads from a file holding `bytes`: through
// the same reader, so that line ends, the end marker and a byte-order mark
// are taken as they are from a file.
std::vector<std::string> records_of(std::string_view bytes);

// A path that opens a file holding `bytes`, as a program opens its input:
// one file in memory, filled again at each call.
std::string input_path(std::string_view bytes);

// The same for a program that a tool takes in: false, and no records, for
// a tokenized or protected one, which every tool refuses before it writes
// anything.
bool text_program(std::string_view bytes, std::vector<std::string>& records);

// The fuzzer's bytes as text.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text cut into records behind each line feed, as reading it back
// would give them.
std::vector<std::string> split_records(std::string_view text);

// Writes the records as the programs write a result file and checks the
// file: each line feed made CR LF, and the end marker after the last
// record.
void expect_result_file(const std::vector<std::string>& records);

// Whether the record holds a line feed anywhere but as its last byte,
// which no record written may.
bool has_inner_line_feed(std::string_view record);

// The records one after the other, to show in a message.
std::string joined(const std::vector<std::string>& records);

}  // namespace kv::fuzz
