// A test tool: a text program saved in tokenized form, as kv-list /B will
// save it, for the referee tests until the program itself is here.
//   list_save_tool IN OUT
#include <cstdio>
#include <string>

#include "common/files.h"
#include "list/text_program.h"
#include "list/tokenized_save.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: list_save_tool IN OUT\n");
    return 2;
  }
  kv::SourceFile source;
  if (!source.open(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  const kv::list::LoadResult loaded = kv::list::load_text_program(source);
  if (!loaded.ok()) {
    std::fprintf(stderr, "%s in record %zu: %s\n",
                 std::string(kv::list::load_error_message(loaded.error)).c_str(),
                 loaded.record_number, loaded.record.c_str());
    return 1;
  }
  const std::string image = kv::list::save_tokenized(loaded.program);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
