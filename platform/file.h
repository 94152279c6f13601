#pragma once
// Reading and writing whole files.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vexa::platform {

// The whole content of a regular file as bytes, as long as fstat gives it when it is opened; the
// error's message is the system's reason ("No such file or directory"), or "not a regular file"
// for a device, FIFO or socket, which may never end.
std::expected<std::string, Error> read_file(const std::string& path);

// The whole content of a regular file of at most `max_size` bytes. Anything else is refused
// without being read: a device, pipe or folder ("not a regular file"), or a larger file
// ("larger than N bytes", errno EFBIG, also when it grows while it is read).
std::expected<std::string, Error> read_regular_file(const std::string& path, uint64_t max_size);

// When `path` names something that is not a regular file, the refusal naming its kind ("{path} is
// a character device, not a file"; also a block device, a FIFO, a socket, a folder). None for a
// regular file and for a path that names nothing.
std::optional<std::string> not_a_file(const std::string& path);
// True when `path` names a folder (or a link to one).
bool is_folder(const std::string& path);

// Writes a file as a whole, so that readers never see it half-written and a failure leaves the
// old file: the bytes go to a new temporary file beside the target (created exclusively, under a
// name of its own), are flushed to the disk, and the temporary then replaces the target. The new
// file keeps the old one's permission bits (a new target gets 0666 less the umask); when `path`
// is a symbolic link, the file it names is replaced and the link stays.
std::expected<void, Error> write_file_replacing(const std::string& path, std::string_view bytes);
// The same writer (kept for its many callers).
std::expected<void, Error> write_file_atomic(const std::string& path, std::string_view bytes);

}  // namespace vexa::platform
