#pragma once
// How the window draws: the GPU through OpenGL, the software rasteriser, or the first that starts.

#include <cstdint>

namespace vexa::gui {

enum class RendererChoice : uint8_t { Auto, Gpu, Software };

}  // namespace vexa::gui
