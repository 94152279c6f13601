#pragma once
// The run-time state of PSL directives: one `PslState` per directive and instance, kept in the
// interpreter's table in the order the states were first met.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/hash_map.h"
#include "sim/psl.h"
#include "sim/value.h"

namespace vexa::sim {

// A property still to hold, for `count` merged attempts.
struct PslObligation {
    PropRef prop;
    uint64_t count = 0;
};

// A fixed-length queue of samples, the oldest at the front.
struct PslCallHistory {
    std::vector<Value> values;
    uint32_t head = 0;

    const Value& front() const { return values[head]; }
    void push(Value v) {
        values[head] = std::move(v);
        head = head + 1 == values.size() ? 0 : head + 1;
    }
};

struct PslState {
    std::vector<PslObligation> obligations;
    std::vector<SeqRef> cover_attempts;
    std::vector<PslCallHistory> histories;
    PslStepMemo steps;  // the obligations' steps, remembered
    std::string message;
    std::string location;
    std::string process;
    std::vector<uint32_t> async_seen;
    int64_t severity = 0;
    uint64_t failures = 0;  // a cover's hits
    uint64_t passes = 0;
    uint64_t finished_now = 0;
    uint64_t random = 0;
    bool prepared = false;
    bool started = false;
    bool is_cover = false;
    bool is_assert = false;
    bool quiet = false;
    bool finalised = false;
};

// The identities of the directive and of the instance's declaration scope.
using PslKey = std::pair<uintptr_t, uintptr_t>;

struct PslTable {
    std::vector<PslState> states;
    platform::HashMap<PslKey, uint32_t> index;
    ~PslTable();
};

}  // namespace vexa::sim
