#pragma once
// Files kept open for positional reads or sequential writes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "platform/error.h"

namespace vexa::platform {

// A file opened for reading at any offset; reads may come from several threads at once.
class ReadFile {
public:
    static std::expected<ReadFile, Error> open(const std::string& path);

    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();

    // Fills `out` from `offset`. A file that ends first is the error "unexpected end of file"
    // (sys_errno 0).
    std::expected<void, Error> read_at(uint64_t offset, std::span<uint8_t> out) const;
    // One read of at most out.size() bytes from `offset` (interrupted reads are repeated);
    // 0 at the end of the file.
    std::expected<size_t, Error> read_some_at(uint64_t offset, std::span<uint8_t> out) const;
    // The file's length now.
    std::expected<uint64_t, Error> size() const;

private:
    explicit ReadFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A file created (or emptied) for writing from its start.
class WriteFile {
public:
    static std::expected<WriteFile, Error> create(const std::string& path);
    // A file opened (created when missing) so that every write lands at its end.
    static std::expected<WriteFile, Error> append(const std::string& path);

    WriteFile(WriteFile&& other) noexcept;
    WriteFile& operator=(WriteFile&& other) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;
    ~WriteFile();

    // Writes some of `data` (at least one byte) and gives how much.
    std::expected<size_t, Error> write_some(std::span<const uint8_t> data);

    // Writes all of `data`.
    std::expected<void, Error> write_all(std::span<const uint8_t> data);

    // Cuts the file to `size` bytes and continues writing there.
    std::expected<void, Error> truncate(uint64_t size);
    // The current write position, the file's size, and a new position (not past the end).
    std::expected<uint64_t, Error> position() const;
    std::expected<uint64_t, Error> size() const;
    std::expected<void, Error> seek(uint64_t offset);

private:
    explicit WriteFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace vexa::platform
