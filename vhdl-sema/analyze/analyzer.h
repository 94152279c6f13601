#pragma once
// The analysis context of one design unit, and the loader of library units it calls.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-sema/depth.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/generic_records.h"

namespace vexa::sema {

using syntax::NodeRef;

// Loads a library unit that its library lacks (built-in units, units of compiled libraries);
// gives the diagnostics of that analysis. Any other unit gives an empty list.
using UnitLoader = std::function<DiagList(Db&, LibraryId, Symbol)>;

// The named primary unit analysed: its name and kind word ("context", "entity", "package",
// "configuration").
struct PrimaryUnit {
    Symbol name;
    std::string_view kind_word;
};

// Results of `visible_decls` per (region, name), each with the change counter it was computed
// at; valid while `LookupChanges::unchanged_since` holds for it.
struct VisibleEntry {
    uint64_t counter = 0;
    std::vector<DeclId> decls;
};
struct ScopeEntry {
    uint64_t counter = 0;
    RegionId scope;
};
struct VisibleCache {
    HashMap<uint64_t, VisibleEntry> entries;  // key: region << 32 | symbol
    HashMap<uint64_t, ScopeEntry> scopes;     // `lookup_scope` of the same keys

    void clear() {
        entries.clear();
        scopes.clear();
    }
};

class SyntaxReleaser;  // defined by syntax_release.h
struct PslContext;      // defined by psl.h
struct ExprMemos;       // defined by the expression analysis
struct HomographIndex;  // defined by declare.h

// A loop whose body is being analysed: its label and the number next and exit name it by.
struct LoopEntry {
    std::optional<Symbol> label;
    uint32_t loop_id = 0;
};

// What a subprogram body does that its callers' rules depend on: its first wait statement,
// the procedures it calls and the signals, variables and files it names that are declared
// outside it (`scope`, its region).
struct BodyFacts {
    std::optional<Span> wait;
    std::vector<std::pair<DeclId, Span>> calls;
    std::vector<std::pair<DeclId, Span>> outside;
    std::optional<DeclId> impure_call;  // the first impure function a procedure body calls
    RegionId scope{};
};

struct Analyzer {
    Db& db;
    UnitLoader loader;
    FileId file;
    LibraryId library;  // the working library
    RegionId region = kRootRegion;
    VhdlVersion version = VhdlVersion::Vhdl2008;
    DiagList diagnostics;
    std::vector<NameReference> references;
    std::vector<ElementReference> element_references;
    // Closing names after `end` that repeat their construct's name: that name's start, and
    // the closing name's span.
    std::vector<std::pair<uint32_t, Span>> closing_names;
    std::optional<PrimaryUnit> primary_unit;
    std::shared_ptr<const SourceRecord> file_tree;  // absent for some built-in analyses
    // Gives back the syntax of analysed parts of `file_tree` that nothing kept (none: keep all).
    SyntaxReleaser* syntax_releaser = nullptr;
    // Set for the next `analyze_declarative_part`, whose items' syntax may then be given back.
    bool release_items = false;

    // While non-zero (borrowed syntax of instantiated generic units) names are not recorded as
    // references and subprogram homographs are not reported.
    uint32_t quiet_depth = 0;
    // Declarations entered by `declare_checked` outside Root regions in this unit, in order.
    std::vector<DeclId> declared_in_unit;
    // Failed units already reported in this unit.
    std::vector<std::pair<LibraryId, Symbol>> reported_failed_units;
    // The units of this unit's file that failed in this same analysis (none outside one).
    const std::vector<std::pair<LibraryId, Symbol>>* failed_in_file = nullptr;
    // This unit needs one of them, left unreported: it fails too.
    bool needs_failed_unit = false;
    // The names of object declarations in error, with their regions (note_failed_declaration).
    std::vector<std::pair<RegionId, Symbol>> failed_declarations;
    VisibleCache visible_cache;
    // How deeply the recursive parts of analysis may still descend.
    DepthBudget depth_budget;
    // The region that holds the unit's context clause.
    std::optional<RegionId> unit_context_region;
    // The regions of the implicit context clause made for this unit's file, which the units of
    // the file share (none: each unit's context region holds its own).
    std::vector<RegionId>* implicit_contexts = nullptr;
    // Set when a library or use clause of the unit's context names something undeclared: the
    // count of diagnostics after the context clause. Later undeclared names are not reported.
    std::optional<size_t> context_failed_mark;

    // Types of package STANDARD declared before STRING, whose implicit operations wait for
    // the end of the package.
    std::vector<std::pair<TypeId, Span>> deferred_types;
    // Expression analysis: type candidates per syntax node, anonymous types per node.
    std::unique_ptr<ExprMemos> expr_memos;
    // Whether each array base type declared in this unit before VHDL-2019 has a file
    // subelement (the element check of the array types declared after it).
    HashMap<TypeId, bool> arrays_holding_files;
    // Summaries of long name lists for the homograph checks of `declare_checked`.
    std::unique_ptr<HomographIndex> homographs;
    // While set, an incomplete type is accepted as a type mark (the designated subtype of an
    // access type).
    bool designated_subtype = false;
    // While set, the default of an interface declaration is being analysed.
    bool interface_default = false;

    // Declarations, subprograms and interface lists.
    std::optional<Symbol> instance_name;  // the name of the next subprogram analysed as an instance
    FormalSubprogramDefaults formal_subprogram_defaults;
    bool objects_only = false;            // generic lists declare objects only
    bool unconstrained_array_flag = false;
    bool in_configuration_spec = false;
    bool instantiating_protected = false;  // the next protected declaration is an instance's
    uint32_t instantiation_depth = 0;
    // Sequential statements. The return type of each subprogram body being analysed, none for a
    // procedure, innermost last (the subprogram body analysis pushes and pops it).
    std::vector<std::optional<TypeId>> subprogram_stack;
    // The depth of `subprogram_stack` at which the statements of a process with a sensitivity
    // list are analysed; none elsewhere (the process analysis sets and restores it).
    std::optional<uint32_t> sensitivity_process_depth;
    // The loops whose bodies are being analysed, innermost last, and the next loop number.
    std::vector<LoopEntry> loop_stack;
    uint32_t loop_counter = 0;
    // The instance region made for each call with a generic map, by (syntax tree, node, region
    // of the call: a generic unit's syntax analysed for two instances is two call sites); none
    // when the instantiation failed. The tree, not its file: two versions of one file's syntax
    // (a generic unit kept from an earlier analysis of it) number their nodes alike.
    HashMap<std::array<uint64_t, 3>, std::optional<RegionId>> call_instances;
    // The copy of each generic-typed subprogram per (callee, parameter types); none when the
    // copy failed.
    HashMap<std::vector<uint32_t>, std::optional<DeclId>> call_copies;
    // Declarations that analyses queue for the statement part of a region (the hidden objects of
    // PSL directives); the region's statement part takes them after its declarative items.
    HashMap<RegionId, std::vector<DeclId>> pending_declarations;
    // PSL analysis: declarations, hidden objects and the directive being analysed (none until
    // the file meets PSL).
    std::unique_ptr<PslContext> psl;
    // The facts of the body being analysed (a nested body saves and restores them), those of
    // each procedure body of the unit, and the functions and protected methods whose callees
    // are checked once the unit is analysed.
    BodyFacts body_facts;
    HashMap<DeclId, BodyFacts> procedure_facts;
    std::vector<std::pair<DeclId, BodyFacts>> callers;
    // The procedure calls of each process with a sensitivity list, checked with `callers`.
    std::vector<BodyFacts> sensitized_processes;

    Analyzer(Db& db, UnitLoader loader, FileId file, LibraryId library, VhdlVersion version);
    ~Analyzer();

    bool quiet() const { return quiet_depth > 0; }
    // Whether an error is among the diagnostics collected so far.
    bool has_error() const;
    // The tree of the file under analysis, when the Analyzer holds it.
    const syntax::SyntaxTree* tree() const { return file_tree ? &file_tree->tree : nullptr; }
};

// Runs `f` with a new current region and restores the previous one afterwards.
template <class F>
decltype(auto) with_region(Analyzer& a, RegionId region, F&& f) {
    struct Restore {
        Analyzer& a;
        RegionId saved;
        ~Restore() { a.region = saved; }
    } restore{a, a.region};
    a.region = region;
    return f();
}

}  // namespace vexa::sema
