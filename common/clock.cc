/*
 * Reads the local wall clock to the hundredth, subtracts two such readings and formats one for
 * display.
 */
#include "common/clock.h"

#include <ctime>

#include "common/text.h"

namespace kv {

TimeOfDay time_of_day() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  ::localtime_r(&now.tv_sec, &local);
  // Dividing nanoseconds by ten million truncates to 0 to 99.
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10000000)};
}

TimeOfDay elapsed(TimeOfDay start, TimeOfDay stop) {
  // Smallest unit first, since a borrow raises the next start field and may force another borrow
  // there.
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
  // A stop that is still earlier belongs to the next day; exactly 24 hours gives zero.
  if (stop.hours < start.hours) stop.hours += 24;
  return TimeOfDay{stop.hours - start.hours, stop.minutes - start.minutes,
                   stop.seconds - start.seconds,
                   stop.hundredths - start.hundredths};
}

std::string format_time(const TimeOfDay& t) {
  return format("%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds,
                t.hundredths);
}

}  // namespace kv
