#pragma once
// How the bytes of one recorded signal split into typed, named leaves, and the recording records
// that a design carries into the kernel (port aliases and port bindings).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/path_tree.h"
#include "platform/adt.h"

namespace vexa::kernel {

struct SignalTag;
struct ProcessTag;
// Rows of the kernel's signal and process tables.
using SignalId = platform::Id32<SignalTag>;
using ProcessId = platform::Id32<ProcessTag>;

enum class LayoutKind : uint64_t {
    LogicLeaf = 0,
    LogicVector = 1,
    IntegerLeaf = 2,
    RealLeaf = 3,
    EnumLeaf = 4,
    PhysicalLeaf = 5,
    TextLeaf = 6,
    Composite = 7,
};

struct LayoutChild;

// One node of a layout tree; the fields that a kind does not use stay at their defaults.
struct RecordingLayout {
    LayoutKind kind = LayoutKind::Composite;
    std::string name;  // the type's display name
    int64_t left = 0;  // LogicVector
    int64_t right = 0;
    uint32_t offset = 0;  // every leaf
    uint32_t count = 0;   // LogicLeaf (1), LogicVector, TextLeaf
    uint32_t step = 0;    // LogicLeaf, LogicVector, TextLeaf
    bool two_valued = false;
    std::shared_ptr<const std::vector<std::string>> literals;  // EnumLeaf
    std::string unit;                                          // PhysicalLeaf
    bool is_time = false;                                      // PhysicalLeaf
    std::vector<LayoutChild> children;                         // Composite
    bool is_record = false;                                    // Composite
};

struct LayoutChild {
    std::string name;
    RecordingLayout node;
};

// A port that shares the signal of its actual, under the port's hierarchical path (a name of
// the design's `names`).
struct PortAlias {
    PathId path;
    SignalId signal{};
};

struct PortBindingPart {
    SignalId signal{};
    uint32_t lo = 0;
    uint32_t hi = 0;
};

// A composite port whose bytes lie in parts of several signals, in order.
struct PortBinding {
    RecordingLayout layout;
    PathId path;  // its name, in the design's `names`
    std::vector<PortBindingPart> parts;
};

}  // namespace vexa::kernel
