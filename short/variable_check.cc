#include "short/variable_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "common/basic_text.h"
#include "common/text.h"
#include "short/name_scan.h"

namespace kv::short_names {
namespace {

// The default type of each first letter at one point of a run.
using Defaults = std::array<char, 26>;

// A variable as the interpreter tells it: its name without suffix and its
// type, by suffix or by the default type of its first letter.
using Variable = std::pair<std::string, char>;
Variable variable(const std::string& name, const Defaults& defaults) {
  if (name.size() > 1 && is_type_suffix(name.back()))
    return {name.substr(0, name.size() - 1), name.back()};
  return {name, defaults[name[0] - 'A']};
}

// Every spelling the program refers to, in input and output alike: the
// names of the code, and those that DRAW strings and COMMON hand on.
struct Spellings {
  std::vector<std::pair<std::string, std::string>> code;  // as in, as out
  std::vector<std::string> outside;  // read by their spelling elsewhere
  std::vector<Declaration> declarations;
  bool shares_all = false;
};

// The spellings of the program, or the fault of a record whose renaming
// changed more than its names.
std::string gather_spellings(const std::vector<std::string>& in,
                             const std::vector<std::string>& out,
                             Spellings& found) {
  for (std::size_t r = 0; r < in.size(); ++r) {
    std::string before = in[r];
    std::string after = out[r];
    replace_tabs(before);
    replace_tabs(after);
    const RecordScan old_scan = scan_record(before);
    const RecordScan new_scan = scan_record(after);
    const std::string record = "record " + in[r] + "became " + out[r];
    if (old_scan.names.size() != new_scan.names.size())
      return "the number of names changed in " + record;
    if (old_scan.declarations != new_scan.declarations)
      return "the type statements changed in " + record;
    if (old_scan.shared != new_scan.shared)
      return "the names shared with other programs changed in " + record;
    for (std::size_t i = 0; i < old_scan.names.size(); ++i)
      found.code.emplace_back(old_scan.names[i].name, new_scan.names[i].name);
    found.outside.insert(found.outside.end(), new_scan.shared.begin(),
                         new_scan.shared.end());
    found.declarations.insert(found.declarations.end(),
                              old_scan.declarations.begin(),
                              old_scan.declarations.end());
    found.shares_all |= old_scan.shares_all;
  }
  return {};
}

// At one point of the run: each variable of the input is one variable of
// the output, and no two are the same one.  A spelling read from outside
// the code stays the variable it is.
std::string one_to_one_fault(const Spellings& found, const Defaults& defaults) {
  std::map<Variable, Variable> forward, backward;
  auto fault = [&](const std::string& in,
                   const std::string& out) -> std::string {
    const Variable a = variable(in, defaults), b = variable(out, defaults);
    const auto f = forward.emplace(a, b).first;
    const auto g = backward.emplace(b, a).first;
    if (f->second != b)
      return in + " is split: " + f->second.first + " and " + out;
    if (g->second != a)
      return in + " and " + g->second.first + " are joined as " + out;
    return {};
  };
  for (const auto& [in, out] : found.code)
    if (std::string f = fault(in, out); !f.empty()) return f;
  for (const std::string& name : found.outside)
    if (std::string f = fault(name, name); !f.empty()) return f;
  return {};
}

std::string joined(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record;
  return text;
}

std::string first_fault(const std::vector<std::string>& in,
                        const std::vector<std::string>& out,
                        std::mt19937& random) {
  if (in.size() != out.size()) return "records were added or dropped";
  for (std::size_t r = 0; r < in.size(); ++r)
    if (out[r].size() > in[r].size()) return "record " + out[r] + " grew";
  Spellings found;
  if (std::string f = gather_spellings(in, out, found); !f.empty()) return f;
  if (found.shares_all) {
    for (std::size_t r = 0; r < in.size(); ++r)
      if (out[r] != unrenamed(in[r]))
        return "CHAIN ... ALL shares every name, yet " + out[r] + " changed";
    return {};
  }
  // The statements run in any order, any number of times; before the
  // first, every letter is single.
  Defaults start;
  start.fill('!');
  if (std::string f = one_to_one_fault(found, start); !f.empty()) return f;
  for (int walk = 0; walk < 8 && !found.declarations.empty(); ++walk) {
    Defaults defaults = start;
    for (std::size_t step = 0; step < 2 * found.declarations.size(); ++step) {
      const Declaration& d =
          found.declarations[random() % found.declarations.size()];
      for (int letter = 0; letter < 26; ++letter)
        if (d.letters & (LetterSet{1} << letter)) defaults[letter] = d.type;
      if (std::string f = one_to_one_fault(found, defaults); !f.empty())
        return f;
    }
  }
  return {};
}

}  // namespace

std::string unrenamed(std::string_view record) {
  std::string text(without_leading_carriage_returns(record));
  replace_tabs_outside_strings(text);
  return text;
}

std::string variables_kept_fault(const std::vector<std::string>& in,
                                 const std::vector<std::string>& out,
                                 std::mt19937& random) {
  const std::string fault = first_fault(in, out, random);
  if (fault.empty()) return fault;
  return fault + "\nin the program\n" + joined(in) + "became\n" + joined(out);
}

}  // namespace kv::short_names
