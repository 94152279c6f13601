#pragma once
// Environment switches. A switch counts as set whatever its value, an empty one included.

#include <optional>
#include <string>

namespace vexa::platform {

// The variable's value now, or nothing when it is not set.
std::optional<std::string> env_value(const char* name);

}  // namespace vexa::platform
