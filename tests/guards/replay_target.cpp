// A fuzz target for checking the replay driver itself: an input that starts with "boom" breaks
// an invariant.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    VEXA_CHECK(!text.starts_with("boom"), "the input went boom");
    return 0;
}
