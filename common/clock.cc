#include "common/clock.h"

#include <ctime>

#include "common/console.h"
#include "common/text.h"

namespace kv {

TimeOfDay time_of_day() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  ::localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10000000)};
}

TimeOfDay elapsed(TimeOfDay start, TimeOfDay stop) {
  if (stop.hundredths < start.hundredths) {
    stop.hundredths += 100;
    start.seconds += 1;
  }
  if (stop.seconds < start.seconds) {
    stop.seconds += 60;
    start.minutes += 1;
  }
  if (stop.minutes < start.minutes) {
    stop.minutes += 60;
    start.hours += 1;
  }
  if (stop.hours < start.hours) stop.hours += 24;
  return TimeOfDay{stop.hours - start.hours, stop.minutes - start.minutes,
                   stop.seconds - start.seconds,
                   stop.hundredths - start.hundredths};
}

std::string format_time(const TimeOfDay& t) {
  return format("%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds,
                t.hundredths);
}

void show_elapsed(Console& console, TimeOfDay start, TimeOfDay stop) {
  const TimeOfDay d = elapsed(start, stop);
  console.set_colour(kLightCyan);
  console.write_at(20, 27, "ELAPSED TIME: HH MM SS 100ths");
  console.set_colour(kYellow);
  console.write_at(21, 41,
                   format("%02d %02d %02d   %02d", d.hours, d.minutes,
                          d.seconds, d.hundredths));
}

void show_start_time(Console& console, TimeOfDay start) {
  console.set_colour(kYellow);
  console.write_at(20, 13, format_time(start));
}

void show_stop_time(Console& console, TimeOfDay start, TimeOfDay stop) {
  console.set_colour(kYellow);
  console.write_at(21, 13, format_time(stop));
  show_elapsed(console, start, stop);
}

}  // namespace kv
