#pragma once
// Analog rows: values as numbers under a row's radix, the per-column folds and the curve.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gui/wave_view/draw.h"

namespace vexa::gui {

// A change's number under a radix; none for unknown elements, texts, events and non-finite reals.
std::optional<double> analog_value(const wave::TraceValue& value, const wave::Radix& radix);
// "1.235e5", "5.000e-4", "12.5", "3".
std::string format_range_label(double x);

struct AnalogColumn {
    double min = 0, max = 0, last = 0;
    uint8_t has_sample = 0;
    uint8_t state = 2;  // 2 untouched, 0 numbers only, 1 some change without a number
};
struct AnalogCarry {
    bool numeric = false;
    double value = 0;
};
struct ColumnWindow {
    double start = 0, ticks_per_pixel = 1;
};

void fold_range(const wave::Radix& radix, double& min, double& max, const wave::TraceValue& value);
void fold_column(const wave::Radix& radix, ColumnWindow window, std::span<AnalogColumn> columns, AnalogCarry& carry,
                 uint64_t time, const wave::TraceValue& value);
void fold_block(const wave::Radix& radix, uint64_t& counter, std::vector<AnalogBlock>& blocks, uint64_t time,
                const wave::TraceValue& value);

struct AnalogRow {
    const WaveRow& row;
    const wave::Trace& trace;
    float top = 0, bottom = 0;
    PackedColor curve = 0;
};
// The curve of one row into the canvas painter.
void draw_analog(WaveView& view, const wave::WaveModel& model, const WaveGeometry& g, Painter& p,
                 const ThemePalette& palette, const AnalogRow& row);

}  // namespace vexa::gui
