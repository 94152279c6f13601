#pragma once
// Files kept open for positional reads or sequential writes. Errors are errno values.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace vexa::platform {

// A file opened for reading at any offset; reads may come from several threads at once.
class ReadFile {
public:
    static std::expected<ReadFile, int> open(const std::string& path);

    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();

    // Fills `out` from `offset`. Errors: an errno value; 0 means the file ended first.
    std::expected<void, int> read_at(uint64_t offset, std::span<uint8_t> out) const;

private:
    explicit ReadFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// A file created (or emptied) for writing from its start.
class WriteFile {
public:
    static std::expected<WriteFile, int> create(const std::string& path);

    WriteFile(WriteFile&& other) noexcept;
    WriteFile& operator=(WriteFile&& other) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;
    ~WriteFile();

    // Writes some of `data` (at least one byte) and gives how much; an error is an errno value.
    std::expected<size_t, int> write_some(std::span<const uint8_t> data);

    // Cuts the file to `size` bytes and continues writing there.
    std::expected<void, int> truncate(uint64_t size);

private:
    explicit WriteFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace vexa::platform
