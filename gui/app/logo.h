#pragma once
// The built-in 128 x 128 RGBA logo: the window icon and the start page's image.

#include <cstdint>

namespace vexa::gui {

const uint8_t* logo_rgba();

}  // namespace vexa::gui
