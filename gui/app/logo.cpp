#include "gui/app/logo.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vexa::gui {

// A rounded blue square with a white square wave across it.
const uint8_t* logo_rgba() {
    static const auto kPixels = [] {
        std::array<uint8_t, 128 * 128 * 4> px{};
        constexpr float kRadius = 26;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float cx = std::clamp(static_cast<float>(x) + 0.5f, kRadius, 128 - kRadius);
                float cy = std::clamp(static_cast<float>(y) + 0.5f, kRadius, 128 - kRadius);
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float cover = std::clamp(kRadius - d + 0.5f, 0.0f, 1.0f);
                // The wave: high on [24,52) and [76,104), low elsewhere, 8 pixels thick.
                bool high = (x >= 24 && x < 52) || (x >= 76 && x < 104);
                int level = high ? 40 : 80;
                bool line = std::abs(y - level) <= 4 && x >= 16 && x < 112;
                for (int edge : {24, 52, 76, 104})
                    if (x >= edge - 4 && x < edge + 4 && y >= 36 && y <= 84) line = true;
                uint8_t r = line ? 255 : 0x4d, g = line ? 255 : 0x8d, b = line ? 255 : 0xf7;
                size_t i = (static_cast<size_t>(y) * 128 + x) * 4;
                px[i] = r, px[i + 1] = g, px[i + 2] = b;
                px[i + 3] = static_cast<uint8_t>(cover * 255 + 0.5f);
            }
        return px;
    }();
    return kPixels.data();
}

}  // namespace vexa::gui
