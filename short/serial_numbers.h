// The serial numbers of the new names X0, X1, ... XF, X10, ...
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv::short_names {

inline constexpr std::size_t kNoSerial = static_cast<std::size_t>(-1);

// The characters of the new name of a serial number without its suffix:
// X and the number in hexadecimal.
std::size_t new_name_length(std::size_t serial);

// The serial number whose new name is written as the name (without its
// type suffix): X0 for 0, X1F for 31; kNoSerial for a name that no serial
// gives (X01, XG, AB).
std::size_t serial_written_as(std::string_view base);

// One variable that may take a new name.
struct SerialWanted {
  std::size_t length = 0;              // of its name without the suffix
  std::size_t written_as = kNoSerial;  // serial_written_as its name
};

// Gives the variables their serial numbers in their order: to each the
// lowest number not given yet and not taken, as long as its new name is no
// longer than its name; a variable whose new name would be longer keeps
// its spelling and gets kNoSerial.  Such a variable may be written as a new
// name given before it (X5 among more than sixteen names of two
// characters): then that number is taken too, as if it had been from the
// start, which may leave another such variable without a number, and so
// on.  The numbers are those of the least set of taken numbers that holds
// every such number.
std::vector<std::size_t> give_serials(const std::vector<SerialWanted>& wanted,
                                      std::unordered_set<std::size_t> taken);

}  // namespace kv::short_names
