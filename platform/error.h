#pragma once
// The error value of platform calls: a readable message and, when a system call failed, its
// errno value.

#include <string>
#include <string_view>

namespace vexa::platform {

struct Error {
    std::string message;
    int sys_errno = 0;  // 0 when no system call is to blame
};

// The error of a failed system call: the system's reason ("No such file or directory"), after
// "context: " when a context is given.
Error errno_error(int err, std::string_view context = {});

}  // namespace vexa::platform
