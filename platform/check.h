#pragma once
// Broken internal invariants: the engine's one fatal stop.

#include <stdexcept>
#include <string>

namespace vexa {

class InternalError : public std::runtime_error {
public:
    explicit InternalError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void internal_error(const char* file, int line, const std::string& message);

}  // namespace vexa

// Checks an invariant that only a defect in our own code can break; throws vexa::InternalError.
#define VEXA_CHECK(cond, message)                                   \
    do {                                                            \
        if (!(cond)) [[unlikely]]                                   \
            ::vexa::internal_error(__FILE__, __LINE__, (message));  \
    } while (0)
