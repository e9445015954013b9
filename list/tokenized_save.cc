#include "list/tokenized_save.h"

#include <cstddef>
#include <cstdint>

namespace kv::list {
namespace {

// Where the interpreter's program text begins in its memory, as its saves
// show: the first record's pointer is this address plus the record's size.
constexpr std::uint32_t kProgramAddress = 0x126E;

void append_word(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string save_tokenized(const TokenizedProgram& program) {
  std::size_t size = 1 + 3;
  for (const TokenizedLine& line : program) size += 5 + line.body.size();
  std::string out;
  out.reserve(size);
  out += static_cast<char>(0xFF);
  std::uint32_t address = kProgramAddress;
  for (const TokenizedLine& line : program) {
    address += static_cast<std::uint32_t>(5 + line.body.size());
    append_word(out, address);
    append_word(out, line.number);
    out += line.body;
    out += '\0';
  }
  append_word(out, 0);
  out += '\x1A';
  return out;
}

}  // namespace kv::list
