#include "platform/error.h"

#include <cstring>

namespace vexa::platform {

Error errno_error(int err, std::string_view context) {
    Error e;
    e.sys_errno = err;
    if (!context.empty()) {
        e.message.assign(context);
        e.message += ": ";
    }
    char buf[256];
    // The GNU strerror_r gives its text, which may or may not be in buf.
    e.message += ::strerror_r(err, buf, sizeof buf);
    return e;
}

}  // namespace vexa::platform
