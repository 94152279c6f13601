#include "platform/check.h"

namespace vexa {

void internal_error(const char*, int, const std::string& message) {
    throw InternalError(message);
}

}  // namespace vexa
