// The sign-on block and the file rows that all three programs show.
#pragma once

#include <string>

namespace kv {

class Console;

struct FrameText {
  const char* spaced_title;  // "K V - T A L L Y"
  const char* version;       // "2.00"
  const char* appeal;        // row 15
};

// Hides the cursor, clears the screen and draws rows 1 to 18 and the
// credit line on row 25; ends in colour 14.  The names are shown as given
// (the caller upper-cases them) with control characters made visible.
void draw_frame(Console& console, const FrameText& text,
                const std::string& input_name, const std::string& output_name);

// The appeal line of KV-TALLY and KV-SHORT.
extern const char* const kCommonAppeal;

// Writes the start-time and stop-time labels on rows 20 and 21.
void draw_time_labels(Console& console);

}  // namespace kv
