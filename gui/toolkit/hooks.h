#pragma once
// Test hooks: a trace of the events a test waits for, and scripts of input and commands.
// Both cost nothing when they are not asked for.

#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/input.h"

namespace vexa::gui {

// Appends one line per event to a file (VEXA_GUI_TRACE); a no-op without one.
class GuiTrace {
public:
    GuiTrace() = default;
    explicit GuiTrace(const std::optional<std::string>& path);
    ~GuiTrace();
    GuiTrace(const GuiTrace&) = delete;
    GuiTrace& operator=(const GuiTrace&) = delete;
    bool on() const { return file_ != nullptr; }
    void line(std::string_view text);

private:
    std::FILE* file_ = nullptr;
};

struct ScriptStep {
    enum class Kind : uint8_t { Command, Input, Open, Dialog, WaitIdle, WaitMs, Shot, Quit };
    Kind kind = Kind::WaitIdle;
    std::string arg;       // command id or label, path, shot file
    std::vector<std::string> paths;  // dialog
    InputEvents events;    // input steps
    int ms = 0;
    int line = 0;
};

// A whole script; the error is "vexaw: VEXA_GUI_SCRIPT {file}:{line}: {message}".
std::expected<std::vector<ScriptStep>, std::string> parse_gui_script(std::string_view text, std::string_view file);

// A chord such as "Ctrl+Shift+P", "F1" or "a" as key events (and the text a plain key types).
std::expected<InputEvents, std::string> chord_events(std::string_view chord);

}  // namespace vexa::gui
