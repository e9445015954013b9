/*
 * Gives a test a directory of its own under TMPDIR or /tmp and moves whole files in and out of it
 * as raw bytes. The constructor makes the directory and keeps its path, which the members put
 * before the names they are given; the destructor removes the tree. Reading goes through
 * read_bytes, which reports failure as false, and writing through write_bytes, which throws.
 */
#include "tests/support/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kv::test {

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp puts the real name over the six X's in place, so it needs a writable string. An empty
  // TMPDIR counts as unset.
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/kv_test_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal cannot throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name,
                       const std::string& bytes) const {
  write_bytes(file(name), bytes);
}

std::string ScratchDir::read(const std::string& name) const {
  return file_bytes(file(name));
}

bool ScratchDir::exists(const std::string& name) const {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(file(name).c_str(), &st) == 0;
}

std::vector<std::string> ScratchDir::list() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ScratchDir::temporary_files() const {
  std::vector<std::string> names;
  for (const std::string& name : list())
    if (name.starts_with("$$kv")) names.push_back(name);
  return names;
}

bool read_bytes(const std::string& path, std::string& bytes) {
  // Cleared before the open, so a missing file leaves none of the caller's old contents.
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return ::close(fd) == 0;
}

std::string file_bytes(const std::string& path) {
  std::string bytes;
  read_bytes(path, bytes);
  return bytes;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const ssize_t put = ::write(fd, bytes.data(), bytes.size());
  const bool closed = ::close(fd) == 0;
  if (put != static_cast<ssize_t>(bytes.size()) || !closed)
    throw std::runtime_error("cannot write " + path);
}

std::string dos_text(const std::string& text) {
  std::string dos;
  for (char c : text) {
    // A CR already there is not recognised: "\r\n" becomes "\r\r\n".
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos;
}

}  // namespace kv::test
