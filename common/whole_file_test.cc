#include "common/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/files.h"
#include "tests/support/process.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct Scratch : test::ScratchDir {
  fs::path dir{path()};
  std::string at(const std::string& name) const { return file(name); }
  std::string dir_name() const { return path() + "/"; }
};

using test::file_bytes;
using test::write_bytes;

TEST(TemporaryFile, TakesTheFixedNameWhenFree) {
  Scratch s;
  ResultFile file;
  EXPECT_EQ(create_temporary_file(file, s.dir_name(), "$$kvplan.$$$"),
            s.at("$$kvplan.$$$"));
  EXPECT_TRUE(file.close());
  EXPECT_TRUE(fs::is_regular_file(s.at("$$kvplan.$$$")));
}

TEST(TemporaryFile, NeverTouchesAFileOrLinkUnderATakenName) {
  Scratch s;
  write_bytes(s.at("$$kvplan.$$$"), "someone's file");
  write_bytes(s.at("victim"), "precious");
  fs::create_symlink(s.at("victim"), s.at("$$kvplan.$$$.1"));
  fs::create_symlink(s.at("nowhere"), s.at("$$kvplan.$$$.2"));

  ResultFile file;
  const auto path = create_temporary_file(file, s.dir_name(), "$$kvplan.$$$");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, s.at("$$kvplan.$$$.3"));
  EXPECT_TRUE(file.write("10 X\n"));
  EXPECT_TRUE(file.finish());

  EXPECT_EQ(file_bytes(s.at("$$kvplan.$$$")), "someone's file");
  EXPECT_EQ(file_bytes(s.at("victim")), "precious");
  EXPECT_TRUE(fs::is_symlink(s.at("$$kvplan.$$$.1")));
  EXPECT_FALSE(fs::exists(s.at("nowhere")));
  EXPECT_EQ(file_bytes(*path), "10 X\r\n\x1a");
}

TEST(TemporaryFile, NothingWhenTheDirectoryIsMissing) {
  Scratch s;
  ResultFile file;
  EXPECT_EQ(create_temporary_file(file, s.at("missing") + "/", "$$kvplan.$$$"),
            std::nullopt);
}

TEST(Target, ItsDirectoryHoldsTheTemporaryFile) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "x");
  ::chmod(s.at("OUT.BAS").c_str(), 0640);
  const auto target = locate_target(s.at("OUT.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, s.at("OUT.BAS"));
  EXPECT_EQ(target->directory, s.dir_name());
  EXPECT_TRUE(target->regular);
  EXPECT_EQ(target->mode & 0777, 0640u);
}

TEST(Target, ANameWithoutDirectoryIsInTheCurrentOne) {
  Scratch s;
  const fs::path before = fs::current_path();
  fs::current_path(s.dir);
  write_bytes("OUT.BAS", "x");
  const auto target = locate_target("OUT.BAS");
  fs::current_path(before);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->path, "OUT.BAS");
  EXPECT_EQ(target->directory, "");
}

TEST(Target, ALinkLeadsToItsTarget) {
  Scratch s;
  fs::create_directory(s.dir / "real");
  write_bytes(s.at("real/OUT.BAS"), "x");
  fs::create_symlink(s.at("real/OUT.BAS"), s.at("LINK.BAS"));
  const auto target = locate_target(s.at("LINK.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(fs::path(target->path), fs::canonical(s.at("real/OUT.BAS")));
  EXPECT_EQ(fs::path(target->directory),
            fs::canonical(s.dir / "real").string() + "/");
}

TEST(Target, NothingForAMissingFile) {
  Scratch s;
  EXPECT_EQ(locate_target(s.at("NONE.BAS")), std::nullopt);
}

TEST(ReplaceTarget, TheResultTakesTheOutputsPermissions) {
  Scratch s;
  write_bytes(s.at("OUT.BAS"), "old");
  ::chmod(s.at("OUT.BAS").c_str(), 0604);
  write_bytes(s.at("new"), "new");
  ::chmod(s.at("new").c_str(), 0600);
  const auto target = locate_target(s.at("OUT.BAS"));
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(replace_target(*target, s.at("new")));
  EXPECT_EQ(file_bytes(s.at("OUT.BAS")), "new");
  EXPECT_FALSE(fs::exists(s.at("new")));
  struct stat st;
  ASSERT_EQ(::stat(s.at("OUT.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

}  // namespace
}  // namespace kv
