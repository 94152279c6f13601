#include "gui/wave_view/menu.h"

#include <algorithm>

#include "gui/wave_view/tree.h"
#include "wave/format.h"

namespace vexa::gui {

const wave::Trace* row_menu_trace(const WaveView& view, const wave::WaveModel& model, uint64_t r) {
    const WaveRow& row = view.rows[r];
    if (row.is_expression) return row_trace(view, model, r);
    if (row.is_group || row.is_divider || row.scope || row.bit || !row.var || *row.var >= model.vars.size())
        return nullptr;
    return &model.traces[model.vars[*row.var].trace];
}

std::vector<RowMenuEntry> row_menu_entries(const WaveView& view, const wave::WaveModel& model, uint64_t r) {
    const WaveRow& row = view.rows[r];
    std::vector<RowMenuEntry> out;
    using A = RowMenuAction;
    if (row_expandable(row, model)) out.push_back({A::ToggleOpen, row.open ? "Close" : "Open", true});
    if (row.is_group || row.is_divider) out.push_back({A::NameField, row.is_group ? "Name" : "Label", true});
    if (row.is_expression) out.push_back({A::ChangeExpression, "Change the expression\u2026", true});
    if (row.is_group) out.push_back({A::Ungroup, "Ungroup", false});
    out.push_back({A::Group, view.picked.size() < 2 ? "Put in a group" : "Group the picked rows", true});
    if (const wave::Trace* t = row_menu_trace(view, model, r)) {
        if (t->kind == wave::TraceKind::Logic && t->width >= 2) out.push_back({A::Formats, "", true});
        if (t->kind == wave::TraceKind::Real || (t->kind == wave::TraceKind::Logic && t->width >= 2 && t->width <= 127))
            out.push_back({A::Analog, row.analog ? "\u25cf Analog" : "Analog", true});
    }
    if (!row.is_group && !row.is_divider) {
        out.push_back({A::Color, "Color", false});
        out.push_back({A::CopyPath, "Copy path", false});
    }
    out.push_back({A::InsertDivider, "Insert divider above", false});
    out.push_back({A::Remove, "Remove", false});
    return out;
}

const std::array<wave::RadixKind, 8>& plain_radixes() {
    using K = wave::RadixKind;
    static const std::array<K, 8> k = {K::Binary, K::Octal, K::Hex, K::Unsigned, K::Signed, K::Ascii, K::Gray, K::Bcd};
    return k;
}

std::string submenu_title(std::string_view title, bool in_force) {
    return in_force ? "\u25cf " + std::string(title) : std::string(title);
}

std::pair<bool, int16_t> fixed_point_working(const wave::Radix& radix, std::optional<wave::Radix> implied) {
    if (radix.kind == wave::RadixKind::Fixed) return {radix.is_signed, radix.fraction_bits};
    if (implied && implied->kind == wave::RadixKind::Fixed) return {implied->is_signed, implied->fraction_bits};
    return {true, 0};
}

uint8_t float_working_width(const wave::Radix& radix, std::optional<wave::Radix> implied, uint32_t width) {
    if (radix.kind == wave::RadixKind::Float) return radix.exponent_bits;
    if (implied && implied->kind == wave::RadixKind::Float) return implied->exponent_bits;
    return width == 16 ? 5 : width == 64 ? 11 : width == 128 ? 15 : 8;
}

std::pair<int32_t, int32_t> fraction_bits_range(uint32_t width) {
    // The upper end is formed as a 16-bit signed number.
    const auto hi = static_cast<int16_t>(static_cast<int32_t>(width) + 64);
    return {-64, hi};
}

std::pair<int32_t, int32_t> exponent_bits_range(uint32_t width) {
    const int32_t w2 = width < 2 ? 0 : static_cast<int32_t>(width) - 2;
    return {2, std::max(2, std::min(w2, 30))};
}

void set_analog_mode(std::optional<AnalogSettings>& analog, uint8_t& height, std::optional<AnalogStyle> mode) {
    const std::optional<AnalogStyle> now = analog ? std::optional(analog->style) : std::nullopt;
    if (now == mode) return;
    if (!mode) {
        analog.reset();
        height = 1;
        return;
    }
    if (!analog) analog = AnalogSettings{};
    analog->style = *mode;
    if (height < 3) height = 3;
}

void set_analog_range(AnalogSettings& analog, AnalogRange range) {
    if (range == AnalogRange::Fixed && analog.range != AnalogRange::Fixed) {
        analog.min = 0.0;
        analog.max = 1.0;
    }
    analog.range = range;
}

const std::array<NamedColor, 10>& named_colors() {
    static const std::array<NamedColor, 10> k = {{
        {"red", {242, 95, 92}},
        {"orange", {245, 158, 61}},
        {"yellow", {242, 211, 75}},
        {"green", {95, 211, 141}},
        {"cyan", {79, 200, 224}},
        {"blue", {91, 141, 239}},
        {"purple", {167, 123, 240}},
        {"pink", {240, 123, 197}},
        {"white", {240, 240, 240}},
        {"gray", {154, 154, 154}},
    }};
    return k;
}

std::optional<size_t> named_color_index(const std::optional<std::array<uint8_t, 3>>& color) {
    if (!color) return std::nullopt;
    for (size_t i = 0; i < named_colors().size(); ++i)
        if (named_colors()[i].rgb == *color) return i;
    return std::nullopt;
}

}  // namespace vexa::gui
