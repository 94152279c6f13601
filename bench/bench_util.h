// Shared set-up of the benchmark programs.
#pragma once

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vexa::bench {

// Keeps freed memory in the heap, as the programs' allocator does, so that repeated runs measure
// the code under test and not the operating system handing out fresh pages. Called once, from a
// namespace-scope initialiser: `const bool kWarmHeap = vexa::bench::warm_heap();`.
inline bool warm_heap() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
    return true;
}

// A file name of this process in the temporary folder.
inline std::string temp_path(std::string_view name) {
    return (std::filesystem::temp_directory_path() /
            fmt::format("vexa_bench_{}_{}", static_cast<long>(::getpid()), name))
        .string();
}

}  // namespace vexa::bench
