#pragma once
// Wave setups: the Waves tab's rows, cursors, markers and window as a `.wavesetup` text, read,
// written, captured from a view and applied to one. Times in a setup are femtoseconds.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

using SetupTime = unsigned __int128;

inline constexpr uint32_t kNewestSetupVersion = 3;

struct SetupAttributes {
    std::optional<AnalogSettings> analog;
    std::optional<uint32_t> bit;
    std::optional<std::array<uint8_t, 3>> color;
    wave::Radix radix = wave::Radix::of(wave::RadixKind::Hex);
    bool expanded = false;
    uint8_t depth = 0;
    uint8_t height = 1;
    bool operator==(const SetupAttributes&) const = default;
};

struct SetupRow {
    enum class Kind : uint8_t { Signal, Expression, Divider, Group };
    Kind kind = Kind::Signal;
    std::string text;  // the path, the expression, the divider's label or the group's name
    SetupAttributes attributes;  // dividers and groups use only the depth
    bool open = true;            // groups
    bool operator==(const SetupRow&) const = default;
};

struct SetupMarker {
    SetupTime time = 0;
    std::string name;
    bool operator==(const SetupMarker&) const = default;
};

struct WaveSetup {
    std::optional<SetupTime> cursor;
    std::optional<SetupTime> cursor2;
    std::optional<std::pair<SetupTime, SetupTime>> view;
    std::vector<SetupRow> rows;
    std::vector<SetupMarker> markers;
    bool operator==(const WaveSetup&) const = default;
};

// The whole text to a setup, or the first error's message; nothing partial.
std::expected<WaveSetup, std::string> parse_wave_setup(std::string_view text);
// The text of a setup, in the lowest version that holds it.
std::string write_wave_setup(const WaveSetup& setup);
// The version write_wave_setup gives the setup.
uint32_t setup_version(const WaveSetup& setup);

// "…" with backslashes and double quotes escaped.
std::string quote_setup_text(std::string_view text);
// A leading quoted text, unescaped, and what follows its closing quote.
std::optional<std::pair<std::string, std::string_view>> read_quoted_text(std::string_view text);
// A time of two words, N and `fs`.
std::optional<SetupTime> parse_setup_time(std::string_view number, std::string_view unit);
// The attribute words of a signal or expression line.
std::expected<SetupAttributes, std::string> parse_setup_line(const std::vector<std::string_view>& words);
void write_setup_attributes(const SetupAttributes& a, bool expression, std::string& out);
std::string setup_time_text(SetupTime t);

// The view as a setup: the rows with closed groups' members after them, the cursors, markers and
// window in femtoseconds (`unit` fs a tick, 0 counting as 1).
WaveSetup capture_wave_setup(const WaveView& view, uint64_t unit);
// Replaces the view's rows, cursors and markers by the setup's, and its window when the setup has
// one. Before the tab has been drawn the window waits for the first frame's canvas width.
void apply_wave_setup(WaveView& view, const wave::WaveModel& model, const WaveSetup& setup);
// The window a setup left waiting, once the canvas width is known.
void apply_pending_setup_window(WaveView& view);

// Reading and writing files: the messages the user sees.
struct SetupLoad {
    std::optional<WaveSetup> setup;
    std::optional<std::string> message;
};
// "Could not open {}: {}" for a file that cannot be read or parsed.
SetupLoad read_wave_setup_file(const std::string& path);
// None on success, else "Could not save {}: {}". The file is replaced in one step.
std::optional<std::string> save_wave_setup_file(const std::string& path, const WaveSetup& setup);

}  // namespace vexa::gui
