#pragma once
// A switchable trace of the program's start: VEXA_STARTUP names a file that gets one line per
// trace point, "{ms:8.1} ms  {label}".

#include <string>
#include <string_view>

namespace vexa::gui {

// The first call fixes the start instant. Reads VEXA_STARTUP anew each time; every failure
// makes the call a no-op.
void startup_trace(const char* label);

// The line written for `ms` milliseconds after the start.
std::string startup_trace_line(double ms, std::string_view label);

}  // namespace vexa::gui
