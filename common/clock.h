// The run clock: time of day and the elapsed-time block of the screen.
#pragma once

#include <string>

namespace kv {

class Console;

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

// Writes the elapsed-time label on row 20 and the differences on row 21.
void show_elapsed(Console& console, TimeOfDay start, TimeOfDay stop);

// The time rows of the status screen, in yellow: the start time on row 20;
// at the end, the stop time on row 21 and the elapsed time beside both.
void show_start_time(Console& console, TimeOfDay start);
void show_stop_time(Console& console, TimeOfDay start, TimeOfDay stop);

}  // namespace kv
