#pragma once
// Saving the Waves tab as an image: the PNG cut from a screenshot of the window that drew it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gui/toolkit/toolkit.h"
#include "gui/wave_view/wave_view.h"

namespace vexa::gui {

struct PixelCrop {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelCrop&) const = default;
};
// The tab's rectangle in the screenshot's pixels, limited to it; none when nothing is left.
std::optional<PixelCrop> waves_pixel_crop(const WaveArea& area, const Screenshot& shot);
// The crop's pixels as RGB, alpha divided out.
std::vector<uint8_t> cropped_rgb(const Screenshot& shot, const PixelCrop& crop);
// A file name whose extension is svg in any letter case.
bool is_svg_path(std::string_view path);

}  // namespace vexa::gui
