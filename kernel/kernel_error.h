#pragma once
// Reports, the errors that end a run, and how a run ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexa::kernel {

enum class Severity : uint8_t { Note = 0, Warning = 1, Error = 2, Failure = 3 };

std::string_view severity_text(Severity severity);

struct ReportEntry {
    std::string process;
    std::string location;
    std::string message;
    uint64_t time = 0;
    uint32_t delta = 0;
    bool plain = false;  // a bare line of output
    Severity severity = Severity::Note;
};

// How many reports were made at each severity (a plain line counts as a note); kept when the
// entries themselves are dropped after printing.
struct ReportCounts {
    uint64_t by_severity[4] = {};
    void add(const ReportEntry& entry) {
        by_severity[entry.plain ? 0 : static_cast<uint8_t>(entry.severity) & 3] += 1;
    }
    // Whether a report at `level` or above was made.
    bool reach(Severity level) const {
        for (uint8_t s = static_cast<uint8_t>(level); s < 4; ++s)
            if (by_severity[s] != 0) return true;
        return false;
    }
};

// The line a report entry prints as.
std::string format_report_entry(const ReportEntry& entry);

struct KernelError {
    struct MultipleDrivers {
        std::string signal;
        std::vector<std::string> processes;
    };
    struct DeltaLimit {
        uint64_t time = 0;
        uint32_t limit = 0;
        std::vector<std::string> signals;
        std::vector<std::string> processes;
    };
    struct PostponedDelta {
        std::string process;
    };
    struct Resolution {
        std::string signal;
        std::string message;
    };
    struct ValueSize {
        std::string signal;
        uint64_t given = 0;
        uint64_t size = 0;
    };

    struct DriverQueue {
        std::string signal;
        std::string process;
        uint64_t time = 0;
        uint32_t limit = 0;
    };

    // The values of the signals and of their drivers do not fit the value arena (4 GiB).
    struct ValueArena {
        uint64_t bytes = 0;
    };

    std::variant<MultipleDrivers, DeltaLimit, PostponedDelta, Resolution, ValueSize, DriverQueue,
                 ValueArena>
        detail;

    std::string message() const;
};

enum class RunOutcome : uint8_t { Finished = 0, StopTime = 1, Stopped = 2, Budget = 3 };

}  // namespace vexa::kernel
