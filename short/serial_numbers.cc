#include "short/serial_numbers.h"

#include <algorithm>
#include <deque>

#include "common/basic_text.h"

namespace kv::short_names {

std::size_t new_name_length(std::size_t serial) {
  std::size_t length = 2;
  for (; serial > 15; serial /= 16) ++length;
  return length;
}

std::size_t serial_written_as(std::string_view base) {
  if (base.size() < 2 || base[0] != 'X' || base.size() > 1 + 15 ||
      (base[1] == '0' && base.size() > 2))
    return kNoSerial;
  std::size_t serial = 0;
  for (char c : base.substr(1)) {
    if (!is_digit(c) && !(c >= 'A' && c <= 'F')) return kNoSerial;
    serial = serial * 16 +
             static_cast<std::size_t>(is_digit(c) ? c - '0' : c - 'A' + 10);
  }
  return serial;
}

namespace {

// Each variable in turn takes the lowest number left, if its new name is
// no longer than its name.
std::vector<std::size_t> in_turn(const std::vector<SerialWanted>& wanted,
                                 const std::unordered_set<std::size_t>& taken) {
  // The taken numbers in order, passed as the numbers given reach them,
  // where each number given was looked up in the set: with that, and the
  // room of the wanted list reserved, numbering 100,000 variables takes a
  // third less time.
  std::vector<std::size_t> skipped(taken.begin(), taken.end());
  std::sort(skipped.begin(), skipped.end());
  auto skip = skipped.begin();
  std::vector<std::size_t> serials;
  serials.reserve(wanted.size());
  std::size_t next = 0;
  for (const SerialWanted& variable : wanted) {
    for (; skip != skipped.end() && *skip <= next; ++skip)
      next += *skip == next;
    const bool fits = new_name_length(next) <= variable.length;
    serials.push_back(fits ? next++ : kNoSerial);
  }
  return serials;
}

// Marks on the positions 0 to size - 1, counted in a Fenwick tree: the
// marks below a position and the position of the k-th mark each take
// logarithmic time.
class Marks {
 public:
  explicit Marks(std::size_t size) : tree_(size + 1, 0) {}

  void change(std::size_t position, long by) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1))
      tree_[i] += by;
  }
  std::size_t below(std::size_t position) const {
    long count = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return static_cast<std::size_t>(count);
  }
  // The position of the mark that has k marks below it.
  std::size_t kth(std::size_t k) const {
    std::size_t position = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    long rest = static_cast<long>(k);
    for (; step > 0; step /= 2) {
      if (position + step < tree_.size() && tree_[position + step] <= rest) {
        position += step;
        rest -= tree_[position];
      }
    }
    return position;
  }

 private:
  std::vector<long> tree_;
};

// The first serial number whose new name is longer than `length`.
std::size_t end_of_length(std::size_t length) {
  std::size_t end = 1;
  for (std::size_t i = 1; i < length; ++i) end *= 16;
  return end;
}

// Finds the least set of taken numbers.  Taking one more number w that a
// variable v holds moves v and every variable after it that holds a
// number to the next number left, up to the first one for which that
// number is too long: it loses its number, and the variables after it keep
// theirs.  Such a variable stands where the numbers of one length end, so
// only those places are looked at.  The variables that hold numbers are
// marked in `held`, the taken numbers below `numbers` in `taken_marks`:
// the k-th variable that holds a number holds the k-th number left.
class LeastTaken {
 public:
  LeastTaken(const std::vector<SerialWanted>& wanted,
             std::unordered_set<std::size_t> taken)
      : wanted_(wanted),
        taken_(std::move(taken)),
        numbers_(2 * wanted.size() + taken_.size() + 1),
        held_(wanted.size()),
        taken_marks_(numbers_) {
    for (std::size_t serial : taken_)
      if (serial < numbers_) taken_marks_.change(serial, 1);
    const std::vector<std::size_t> serials = in_turn(wanted_, taken_);
    for (std::size_t v = 0; v < serials.size(); ++v) {
      if (serials[v] != kNoSerial) {
        held_.change(v, 1);
        ++holding_;
      } else {
        lose_number(v);
      }
    }
  }

  std::unordered_set<std::size_t> find() {
    while (!pending_.empty()) {
      const std::size_t serial = pending_.front();
      pending_.pop_front();
      take(serial);
    }
    return std::move(taken_);
  }

 private:
  void lose_number(std::size_t v) {
    if (wanted_[v].written_as != kNoSerial)
      pending_.push_back(wanted_[v].written_as);
  }

  // How many numbers below `end` are left.
  std::size_t left_below(std::size_t end) const {
    end = std::min(end, numbers_);
    return end - taken_marks_.below(end);
  }

  void take(std::size_t serial) {
    if (!taken_.insert(serial).second) return;
    if (serial >= numbers_) return;  // beyond every number held
    const std::size_t index = serial - taken_marks_.below(serial);
    taken_marks_.change(serial, 1);
    for (std::size_t length = 2; end_of_length(length - 1) < numbers_;
         ++length) {
      // The first variable moved to a number longer than `length`.
      const std::size_t k = left_below(end_of_length(length));
      if (k < index) continue;
      if (k >= holding_) return;
      std::size_t new_length = length + 1;
      while (left_below(end_of_length(new_length)) == k) ++new_length;
      const std::size_t v = held_.kth(k);
      if (wanted_[v].length < new_length) {
        held_.change(v, -1);
        --holding_;
        lose_number(v);
        return;
      }
    }
  }

  const std::vector<SerialWanted>& wanted_;
  std::unordered_set<std::size_t> taken_;
  const std::size_t numbers_;  // more than any number a variable can hold
  Marks held_;
  Marks taken_marks_;
  std::size_t holding_ = 0;
  std::deque<std::size_t> pending_;  // numbers of variables without one
};

}  // namespace

std::vector<std::size_t> give_serials(const std::vector<SerialWanted>& wanted,
                                      std::unordered_set<std::size_t> taken) {
  // Where no variable is written as a number, one that keeps its spelling
  // takes none, and the numbers in turn are final.  The search of the
  // least taken set, with its trees over every number, had taken a fifth
  // of the plan of 100,000 names.
  const bool any_written_as =
      std::any_of(wanted.begin(), wanted.end(), [](const SerialWanted& v) {
        return v.written_as != kNoSerial;
      });
  if (!any_written_as) return in_turn(wanted, taken);
  return in_turn(wanted, LeastTaken(wanted, std::move(taken)).find());
}

}  // namespace kv::short_names
