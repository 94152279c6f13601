#pragma once
// Writing a file under a temporary name of the caller's choice, and the facts the analysis
// cache keys on: a file's modification time and the process's id.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vexa::platform {

// write_file_replacing with a temporary name of the caller's choice (it must be in the target's
// folder; it is created exclusively, so an existing file of that name fails with EEXIST).
std::expected<void, Error> write_file_replacing(const std::string& path, const std::string& tmp,
                                                std::string_view bytes);

// A file's last modification time in nanoseconds since 1970, or none when it cannot be read.
std::optional<uint64_t> modification_time_ns(const std::string& path);

}  // namespace vexa::platform
