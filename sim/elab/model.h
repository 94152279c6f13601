#pragma once
// The elaborated model that a simulation keeps beside its kernel: the scope hierarchy, the rows
// of declared signals, the models of processes and the port aliases.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/kernel_design.h"
#include "sim/scope.h"
#include "sim/value.h"
#include "vhdl-sema/ids.h"
#include "wave/structure.h"

namespace vexa::sim {

// What an elaborated scope is; `first` and `second` carry the DeclIds of the kinds that have them.
enum class ScopeTag : uint8_t { Root = 0, Package = 1, DesignEntity = 2, Block = 3, Generate = 4 };

struct ScopeKind {
    ScopeTag tag = ScopeTag::Root;
    sema::DeclId first{};   // Package: the package; DesignEntity: the entity
    sema::DeclId second{};  // DesignEntity: the architecture

    static ScopeKind root() { return {}; }
    static ScopeKind package(sema::DeclId p) { return {ScopeTag::Package, p, {}}; }
    static ScopeKind design_entity(sema::DeclId entity, sema::DeclId arch) {
        return {ScopeTag::DesignEntity, entity, arch};
    }
    static ScopeKind block() { return {ScopeTag::Block, {}, {}}; }
    static ScopeKind generate() { return {ScopeTag::Generate, {}, {}}; }
};

// One row of the elaborated hierarchy; row 0 is the root.
struct ElabScope {
    std::string name;
    Rc<ScopeNames> names;  // the tree `path_id` is in
    kernel::PathId path_id{0};
    std::vector<uint32_t> children;   // rows, in the order entered
    std::vector<uint32_t> signals;    // signal rows declared here
    std::vector<uint32_t> processes;  // process models of this scope
    std::optional<uint32_t> parent;
    std::optional<std::pair<uint32_t, uint32_t>> position;  // source span of the statement
    sema::FileId file{};
    ScopeKind kind;
    uint8_t hidden = 0;
    Rc<DeclScope> decls;  // its declarations' values, for evaluations after elaboration

    std::string path() const { return names ? names->path_text(path_id) : std::string(); }
};

// One declared signal.
// Its hierarchical path name is its kernel signal's (`kernel::signal_name`).
struct SignalRow {
    Value initial;
    kernel::SignalRepr repr;
    kernel::SignalId signal{};
    sema::TypeId ty{};
    uint32_t scope = 0;
    sema::DeclId decl{};
    uint8_t hidden = 0;
};

// Where a process assigns a signal.
struct DriverSite {
    kernel::SignalId signal{};
    uint32_t start = 0;
    uint32_t end = 0;
    sema::FileId file{};
};

// What a kernel process is, as design views label it (`wave::process_kind_text`).
using ProcessKind = wave::ProcessKind;

// One elaborated kernel process; its hierarchical path name is its kernel process's
// (`kernel::process_name`).
struct ProcessModel {
    std::vector<kernel::SignalId> driven;
    std::vector<kernel::SignalId> sensitivity;
    std::string label;
    std::vector<DriverSite> driver_sites;
    std::vector<kernel::SignalId> reads;
    struct Position {
        uint32_t start = 0;
        uint32_t end = 0;
        sema::FileId file{};
    };
    std::optional<Position> position;
    kernel::ProcessId process{};
    uint32_t scope_row = 0;
    bool postponed = false;
    bool hidden = false;
    ProcessKind kind = ProcessKind::Process;
};

// A port that shares the signal of its actual: its path (a name of the kernel's `names`) and the
// actual's signal row.
struct PortAlias {
    kernel::PathId path;
    uint32_t row = 0;
};

// A source file of the design with its line table (entry 0 is the built-in libraries' file).
struct FileLines {
    std::string path;
    std::vector<uint32_t> line_starts;
};

}  // namespace vexa::sim
