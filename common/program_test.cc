#include "common/program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace kv {
namespace {

// Runs `body` as a program's run in a process of its own; its wait status.
template <typename Body>
int status_of_run(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::string name = "kv-test";
    char* argv[] = {name.data(), nullptr};
    ::_exit(run_process(1, argv, [&](Console&, std::vector<std::string>&) {
      body();
      return 0;
    }));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A step that must not be cut in two runs whole, and the interrupt that
// came in its middle ends the run at its end, as it would have.
TEST(InterruptsHeld, AnInterruptTakesEffectWhenTheStepIsDone) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test::ScratchDir dir;
    const std::string first = dir.file("FIRST"), second = dir.file("SECOND");
    const int status = status_of_run([&] {
      {
        const InterruptsHeld held;
        test::write_bytes(first, "");
        ::kill(::getpid(), signal);
        test::write_bytes(second, "");
      }
      test::write_bytes(dir.file("AFTER"), "");
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"FIRST", "SECOND"}));
  }
}

// The guard of a temporary file made in such a step is there by the time
// the interrupt comes, and removes it.
TEST(InterruptsHeld, AFileAndItsGuardComeTogether) {
  test::ScratchDir dir;
  const std::string path = dir.file("$$kvtest.$$$");
  const int status = status_of_run([&] {
    std::optional<TemporaryFileGuard> guard;
    {
      const InterruptsHeld held;
      test::write_bytes(path, "");
      ::kill(::getpid(), SIGTERM);
      guard.emplace(path);
    }
    ::pause();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kv
