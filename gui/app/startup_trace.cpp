#include "gui/app/startup_trace.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "platform/env.h"

namespace vexa::gui {

namespace {

// The instant of the first trace: that line reads 0 however long the environment took to read.
std::chrono::steady_clock::time_point start_instant(std::chrono::steady_clock::time_point now) {
    static const std::chrono::steady_clock::time_point kStart = now;
    return kStart;
}

}  // namespace

std::string startup_trace_line(double ms, std::string_view label) {
    return fmt::format("{:8.1f} ms  {}\n", ms, label);
}

void startup_trace(const char* label) {
    const auto now = std::chrono::steady_clock::now();
    const auto start = start_instant(now);
    std::optional<std::string> file = platform::env_switch_now("VEXA_STARTUP");
    if (!file) return;
    double ms = now < start ? 0.0 : std::chrono::duration<double, std::milli>(now - start).count();
    std::FILE* f = std::fopen(file->c_str(), "ab");
    if (f == nullptr) return;
    std::string line = startup_trace_line(ms, label);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

}  // namespace vexa::gui
