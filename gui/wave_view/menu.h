#pragma once
// The row context menu as data: its entries for a row, and the choices of its value-format,
// analog and colour submenus. The toolkit layer draws the entries and calls these.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

enum class RowMenuAction : uint8_t {
    ToggleOpen, NameField, ChangeExpression, Ungroup, Group, Formats, Analog, Color, CopyPath, InsertDivider, Remove,
};
struct RowMenuEntry {
    RowMenuAction action;
    std::string label;       // button or submenu title; the caption of a text field
    bool separator_after = false;
};
// The entries of row r's menu, in order.
std::vector<RowMenuEntry> row_menu_entries(const WaveView& view, const wave::WaveModel& model, uint64_t r);
// The trace whose kind and width choose the format and analog entries: plain signals and
// expression rows only.
const wave::Trace* row_menu_trace(const WaveView& view, const wave::WaveModel& model, uint64_t r);

// The eight plain formats in menu order.
const std::array<wave::RadixKind, 8>& plain_radixes();
// "● Fixed point" while the radix is fixed point, else "Fixed point"; the same for floating point.
std::string submenu_title(std::string_view title, bool in_force);
// Working values of the submenus: the row's own, else the type's, else the defaults.
std::pair<bool, int16_t> fixed_point_working(const wave::Radix& radix, std::optional<wave::Radix> implied);
uint8_t float_working_width(const wave::Radix& radix, std::optional<wave::Radix> implied, uint32_t width);
std::pair<int32_t, int32_t> fraction_bits_range(uint32_t width);
std::pair<int32_t, int32_t> exponent_bits_range(uint32_t width);

// The analog submenu's mode: none is "Off (digital)".
void set_analog_mode(std::optional<AnalogSettings>& analog, uint8_t& height, std::optional<AnalogStyle> mode);
// "Fixed" keeps its numbers only while the range already is Fixed.
void set_analog_range(AnalogSettings& analog, AnalogRange range);

struct NamedColor {
    const char* name;
    std::array<uint8_t, 3> rgb;
};
const std::array<NamedColor, 10>& named_colors();
// The entry a colour equals, none for the theme's colours or a colour outside the table.
std::optional<size_t> named_color_index(const std::optional<std::array<uint8_t, 3>>& color);

}  // namespace vexa::gui
