#include "platform/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vexa::platform {

void release_pages(void* data, size_t bytes) {
#if defined(__linux__)
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (data == nullptr || page == 0) return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    if (bytes > UINTPTR_MAX - begin) return;
    const uintptr_t lo = (begin + page - 1) / page * page;
    const uintptr_t hi = (begin + bytes) / page * page;
    if (lo >= hi) return;
    // Advice only: on failure the pages simply stay.
    (void)madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace vexa::platform
