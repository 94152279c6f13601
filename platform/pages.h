#pragma once
// Memory pages given back to the system while their buffer lives on.

#include <cstddef>

namespace vexa::platform {

// Gives the whole pages inside [data, data + bytes) back to the system, for a buffer whose owner
// no longer reads that part (a table consumed front to back, say). The bytes of those pages
// become unspecified (zero where pages are given back); the bytes of partial pages at either end
// are kept, and the buffer stays usable and is freed as usual. Nothing happens where the system
// cannot do this.
void release_pages(void* data, size_t bytes);

}  // namespace vexa::platform
