#include "gui/app/status.h"

#include <fmt/format.h>

#include "wave/time_text.h"

namespace vexa::gui {

std::string frame_time_text(std::chrono::nanoseconds d) {
    return fmt::format("frame {:.2f} ms", std::chrono::duration<double, std::milli>(d).count());
}

std::optional<std::string> cursor_readout(std::optional<uint64_t> primary, std::optional<uint64_t> second,
                                          uint64_t time_unit_fs) {
    if (!primary) return std::nullopt;
    using U = unsigned __int128;
    U a = static_cast<U>(*primary) * time_unit_fs;
    if (!second) return fmt::format("Cursor {}", wave::format_time(a));
    U b = static_cast<U>(*second) * time_unit_fs;
    U delta = a > b ? a - b : b - a;
    std::string text = fmt::format("A {} · B {} · Δ {}", wave::format_time(a), wave::format_time(b), wave::format_time(delta));
    if (delta != 0) text += fmt::format(" ({:.4f} MHz)", 1e9 / static_cast<double>(delta));
    return text;
}

}  // namespace vexa::gui
