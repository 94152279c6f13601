#pragma once
// Reading and writing whole files.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vexa::platform {

// The whole content of a file as bytes; the error's message is the system's reason
// ("No such file or directory").
std::expected<std::string, Error> read_file(const std::string& path);

// The whole content of a regular file of at most `max_size` bytes. Anything else is refused
// without being read: a device, pipe or folder ("not a regular file"), or a larger file
// ("larger than N bytes", errno EFBIG, also when it grows while it is read).
std::expected<std::string, Error> read_regular_file(const std::string& path, uint64_t max_size);

// Writes a file as a whole: the bytes go to a temporary file in the same folder that then
// replaces the target, so readers never see a half-written file.
std::expected<void, Error> write_file_atomic(const std::string& path, std::string_view bytes);

}  // namespace vexa::platform
