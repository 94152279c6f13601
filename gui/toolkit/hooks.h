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
    enum class Kind : uint8_t { Command, Input, Open, Dialog, WaitIdle, WaitMs, Shot, Quit, Texts, ClickLabel, WaitPhase };
    Kind kind = Kind::WaitIdle;
    bool now = false;      // "now STEP": run at the next frame, idle or not
    std::string arg;       // command id or label, path, shot file, texts file
    std::vector<std::string> paths;  // dialog
    InputEvents events;    // input steps
    // click "LABEL": the button, a second click, the modifiers held
    bool right = false, twice = false;
    Modifiers mods;
    int ms = 0;
    int line = 0;
};

// The texts a frame draws, for the `texts` script step: while a capture is on, the drawing code
// reports each text run it draws, one a line. UI thread only.
void capture_text(std::string_view text);
void capture_text(std::string_view prefix, std::string_view text);  // one line, "{prefix}{text}"
void set_text_capture(std::string* into);  // null ends the capture

// Items the frame drew with a label, for `click "LABEL"`: the drawing code notes them, the loop
// ends each frame, and a step finds the centre of the last one the previous frame drew.
void note_labelled_item(std::string_view label, float x0, float y0, float x1, float y1);
void end_labelled_frame();
std::optional<std::pair<float, float>> labelled_item_centre(std::string_view label);
// The events of a click at (x, y), with the modifiers held around it.
InputEvents click_events(float x, float y, bool right, bool twice, Modifiers mods);

// A whole script; the error is "vexaw: VEXA_GUI_SCRIPT {file}:{line}: {message}".
std::expected<std::vector<ScriptStep>, std::string> parse_gui_script(std::string_view text, std::string_view file);

// A chord such as "Ctrl+Shift+P", "F1" or "a" as key events (and the text a plain key types).
std::expected<InputEvents, std::string> chord_events(std::string_view chord);

}  // namespace vexa::gui
