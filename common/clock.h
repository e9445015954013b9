// The run clock: the time of day and the time between two of them.
#pragma once

#include <string>

namespace kv {

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
  bool operator==(const TimeOfDay&) const = default;
};

// The local clock, hundredths from the sub-second part.
TimeOfDay time_of_day();

// The difference of two times of day, borrowing on the start side; a run
// that passes midnight once is counted right.
TimeOfDay elapsed(TimeOfDay start, TimeOfDay stop);

// "HH:MM:SS.hh" as the time rows show it.
std::string format_time(const TimeOfDay& t);

}  // namespace kv
