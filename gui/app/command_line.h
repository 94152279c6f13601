#pragma once
// The vexaw command line: options, checks, help and version, the renderer choice.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/toolkit/renderer.h"

namespace vexa::gui {

inline constexpr std::string_view kVersion = "0.8.0";

enum class DemoKind : uint8_t { None, Demo, Stress, VhdlDemo };

struct CommandLine {
    std::optional<std::string> file;
    std::optional<std::string> run;
    std::optional<std::string> top;
    std::optional<std::string> stop_time;
    std::optional<std::string> setup;
    std::optional<std::string> renderer;
    DemoKind demo = DemoKind::None;
    bool help = false;
    bool version = false;
    bool compat = false;
};

// The usage text; its last line has no line feed.
std::string_view usage_text();

// The walk and the checks; the error is the message without "vexaw: ".
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args);

// `option` is --renderer's value, `env` VEXA_RENDERER's (none when unset or not UTF-8). The
// error is the whole line to print.
std::expected<RendererChoice, std::string> choose_renderer(const std::optional<std::string>& option,
                                                           const std::optional<std::string>& env);

// What the program does before any window exists.
struct StartDecision {
    bool open_window = false;  // otherwise exit with exit_code after printing
    int exit_code = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
    CommandLine line;
    RendererChoice renderer = RendererChoice::Auto;
};
StartDecision decide_start(std::span<const std::string> args, const std::optional<std::string>& env_renderer);

}  // namespace vexa::gui
