#pragma once
// Facts about the running process: its executable and its memory use.

#include <cstdint>
#include <cstddef>
#include <optional>
#include <expected>
#include <span>
#include <string>

#include "platform/error.h"

namespace vexa::platform {

// The path of the running program's file, or none when the system does not tell.
std::optional<std::string> executable_path();

struct MemoryCounters {
    uint64_t resident = 0;       // bytes in memory now
    uint64_t peak_resident = 0;  // the most bytes in memory so far
};

// The process's memory counters, or none when they cannot be read.
std::optional<MemoryCounters> process_memory();
// The machine's physical memory in bytes, or none when the system does not tell.
std::optional<uint64_t> physical_memory();

// The peak resident size in bytes as the kernel counts it, read without taking memory; 0 when
// it cannot be read.
uint64_t peak_resident_now();

// The limit on the process's address space (`ulimit -v`) in bytes, or none when there is none.
std::optional<uint64_t> address_space_limit();

// Starts the program at `path` with `args` after its name (no shell), with this process's
// environment, standard streams and current folder, and waits for it. Gives its exit code (128
// plus the signal's number when a signal ended it), or why it could not be started.
std::expected<int, Error> run_program(const std::string& path, std::span<const std::string> args);

// The process's id.
uint32_t process_id();

// Address space set aside (never touched, so it holds no memory) and given back at once by
// `release_address_space`: room for finishing work once the system refuses more. Null when it
// cannot be had.
void* reserve_address_space(size_t bytes);
void release_address_space(void* block, size_t bytes);

}  // namespace vexa::platform
