#pragma once
// Lexical path handling (the file system is not consulted).

#include <string>
#include <string_view>

namespace vexa::platform {

// Drops "." components and lets each ".." remove the component before it; the root stays, and a
// ".." directly after the root is dropped. Repeated and trailing separators vanish. An empty
// result is ".".
std::string normalize_path(std::string_view path);

}  // namespace vexa::platform
