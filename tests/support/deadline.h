// How long a helper waits for a program before it gives up on it: a hung
// program must fail its test, never hang the whole run.
#pragma once

#include <chrono>

namespace kv::test {

class Deadline {
 public:
  // Generous enough for the sanitizer build on a loaded machine.
  static constexpr std::chrono::seconds kRunLimit{60};

  explicit Deadline(std::chrono::milliseconds limit = kRunLimit)
      : end_(std::chrono::steady_clock::now() + limit) {}

  // Milliseconds left, for poll(); 0 once the deadline has passed.
  int remaining_ms() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }
  bool passed() const { return remaining_ms() == 0; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace kv::test
