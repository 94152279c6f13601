#pragma once
// Memory pages given back to the system while their buffer lives on, and zeroed areas whose
// pages the system commits only when they are first written.

#include <cstddef>

namespace vexa::platform {

// Gives the whole pages inside [data, data + bytes) back to the system, for a buffer whose owner
// no longer reads that part (a table consumed front to back, say). The bytes of those pages
// become unspecified (zero where pages are given back); the bytes of partial pages at either end
// are kept, and the buffer stays usable and is freed as usual. Nothing happens where the system
// cannot do this.
void release_pages(void* data, size_t bytes);

// A zeroed, readable and writable area of `bytes` whose pages take memory only once touched;
// null when the system has no room for it. Freed with `unmap_lazy_pages` and the same size.
void* map_lazy_pages(size_t bytes);
void unmap_lazy_pages(void* data, size_t bytes);

}  // namespace vexa::platform
