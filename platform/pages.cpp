#include "platform/pages.h"

#include <cstdint>
#include <cstdlib>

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

void* map_lazy_pages(size_t bytes) {
#if defined(__linux__)
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#else
    return std::calloc(1, bytes);
#endif
}

void unmap_lazy_pages(void* data, size_t bytes) {
    if (data == nullptr) return;
#if defined(__linux__)
    ::munmap(data, bytes);
#else
    (void)bytes;
    std::free(data);
#endif
}

}  // namespace vexa::platform
