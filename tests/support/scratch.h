// Files for tests: a directory of their own, and a file's bytes.
#pragma once

#include <string>
#include <vector>

namespace kv::test {

// A directory of its own for one test, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  // The file's bytes, or nothing when it cannot be read.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of the entries, sorted, without . and ..
  std::vector<std::string> list() const;
  // The temporary files the programs make beside their results ($$kv...)
  // that are still there.
  std::vector<std::string> temporary_files() const;

 private:
  std::string path_;
};

// Reads a whole file as bytes.  False when it cannot be opened or read.
bool read_bytes(const std::string& path, std::string& bytes);
// The file's bytes, or nothing when it cannot be read.
std::string file_bytes(const std::string& path);
// Creates or empties the file and writes the bytes; throws on failure.
void write_bytes(const std::string& path, const std::string& bytes);

// DOS text as the programs write it: every line feed preceded by a CR.
std::string dos_text(const std::string& text);

}  // namespace kv::test
