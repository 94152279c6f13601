#include "platform/check.h"

#include <fmt/format.h>

namespace vexa {

namespace {
std::string located(const std::string& message, const char* file, int line) {
    if (file == nullptr) return message;
    return fmt::format("{}:{}: {}", file, line, message);
}
}  // namespace

InternalError::InternalError(const std::string& message, const char* file, int line)
    : std::runtime_error(located(message, file, line)), message_(message), file_(file), line_(line) {}

void internal_error(const char* file, int line, const std::string& message) {
    throw InternalError(message, file, line);
}

void index_error(const char* file, int line, std::string_view what, uint64_t index, uint64_t size) {
    throw InternalError(fmt::format("{}: index {} out of range (size {})", what, index, size), file,
                        line);
}

}  // namespace vexa
