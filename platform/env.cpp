#include "platform/env.h"

#include <cstdlib>

namespace vexa::platform {

std::optional<std::string> env_value(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

}  // namespace vexa::platform
