#pragma once
// Broken internal invariants: the engine's one fatal stop.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexa {

// what() is "file:line: message"; the parts stay available on their own.
class InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& message, const char* file = nullptr, int line = 0);

    const std::string& message() const { return message_; }
    const char* file() const { return file_; }
    int line() const { return line_; }

private:
    std::string message_;
    const char* file_;
    int line_;
};

[[noreturn]] void internal_error(const char* file, int line, const std::string& message);
// "<what>: index <index> out of range (size <size>)".
[[noreturn]] void index_error(const char* file, int line, std::string_view what, uint64_t index,
                              uint64_t size);

}  // namespace vexa

// Checks an invariant that only a defect in our own code can break; throws vexa::InternalError.
// The message is evaluated only when the check fails.
#define VEXA_CHECK(cond, message)                                  \
    do {                                                           \
        if (!(cond)) [[unlikely]]                                  \
            ::vexa::internal_error(__FILE__, __LINE__, (message)); \
    } while (0)

// Checks that index < size; the message names the table, the index and the size.
#define VEXA_CHECK_INDEX(index, size, what)                                            \
    do {                                                                               \
        if (!((index) < (size))) [[unlikely]]                                          \
            ::vexa::index_error(__FILE__, __LINE__, (what), uint64_t(index), uint64_t(size)); \
    } while (0)

// VEXA_CHECK for hot paths: compiled in only when VEXA_INTERNAL_CHECKS is defined. The
// condition is not evaluated otherwise, so it must have no side effects.
#ifdef VEXA_INTERNAL_CHECKS
#define VEXA_DCHECK(cond, message) VEXA_CHECK(cond, message)
#define VEXA_DCHECK_INDEX(index, size, what) VEXA_CHECK_INDEX(index, size, what)
#else
#define VEXA_DCHECK(cond, message) \
    do {                           \
        if (false) {               \
            (void)(cond);          \
            (void)(message);       \
        }                          \
    } while (0)
#define VEXA_DCHECK_INDEX(index, size, what) \
    do {                                     \
        if (false) {                         \
            (void)(index);                   \
            (void)(size);                    \
            (void)(what);                    \
        }                                    \
    } while (0)
#endif
