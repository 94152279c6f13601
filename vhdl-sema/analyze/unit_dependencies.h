#pragma once
// Replacing library units, and units that name a unit whose analysis failed.

#include <optional>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"

namespace vexa::sema {

// Makes `unit` the library's unit of that name; the units that depended on a replaced one are
// marked obsolete.
void replace_library_unit(Db& db, LibraryId library, Symbol name, DeclId unit);

// True when the named unit is recorded as failed; reported once per design unit, at `node`,
// unless the unit failed earlier in the same analysis of this file, whose own errors say it
// (the unit still fails).
bool check_unit_dependency(Analyzer& a, const NodeRef& node, LibraryId library, Symbol name);

// Reports, once per design unit and at `node`, that `unit` is obsolete when a unit it depends
// on was analysed again after it. Analysis goes on with the unit as it was.
void report_obsolete_unit(Analyzer& a, const NodeRef& node, DeclId unit);

}  // namespace vexa::sema

namespace vexa::sema {

// The changes of one library's unit tables made while a design unit was analysed, so that a unit
// that fails can be taken out again without copying the tables.
struct UnitUndoLog {
    enum class Table : uint8_t {
        Units,
        Architectures,
        PackageBodies,
        ReplacedEntities,
        ArchitectureIndex
    };
    struct Entry {
        Table table;
        uint32_t key;  // the unit's name (Symbol); Architectures: the entity (DeclId)
        // Architectures: where the architecture it replaced stood in the list;
        // ArchitectureIndex: the architecture's name (Symbol)
        uint32_t at;
        std::optional<uint32_t> before;  // the former value (DeclId)
    };
    LibraryId library;
    std::vector<Entry> entries;
};

// While a scope is open, the changes of its database's unit tables of its library are logged
// (only on this thread; a nested scope takes over until it closes).
class UnitUndoScope {
public:
    UnitUndoScope(const Db& db, UnitUndoLog* log);
    ~UnitUndoScope();
    UnitUndoScope(const UnitUndoScope&) = delete;
    UnitUndoScope& operator=(const UnitUndoScope&) = delete;

private:
    const Db* saved_db_;
    UnitUndoLog* saved_log_;
};

// Writers of the library unit tables and of the entities' architecture lists; every change to
// them goes through these.
void set_library_unit(Db& db, LibraryId library, Symbol name, DeclId unit);
// Adds the architecture to the entity's list, at the back, in place of one of the same name.
void add_library_architecture(Db& db, LibraryId library, DeclId entity, DeclId architecture);
void set_library_package_body(Db& db, LibraryId library, Symbol package, DeclId body);
// Takes back every logged change, newest first; bumps the change counter.
void undo_unit_tables(Db& db, const UnitUndoLog& log);

}  // namespace vexa::sema
