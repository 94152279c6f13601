#pragma once
// Files embedded into the program at build time: fonts and licence texts.

#include <span>
#include <string_view>

namespace vexa::gui {

// The bytes of an embedded file ("inter", "jetbrains_mono", "lucide", "inter_copyright",
// "jetbrains_mono_copyright", "lucide_license"); empty for an unknown name. The bytes are
// followed by one zero byte that the span does not count.
std::span<const unsigned char> asset(std::string_view name);

}  // namespace vexa::gui
