#pragma once
// PSL analysis: directives into their equivalent processes, with their properties, sequences,
// Booleans, built-in calls, value sets, named declarations and default clocks.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/expr/candidates.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/psl_records.h"

namespace vexa::sema {

// A named PSL sequence or property: its formal names, the tree that holds it and its node.
struct PslDeclaration {
    std::vector<Symbol> formals;
    std::shared_ptr<const SourceRecord> tree;
    uint32_t node = 0;
};

// An actual bound to a formal of a named instance being expanded: its tree and node.
struct PslBinding {
    Symbol formal;
    std::shared_ptr<const SourceRecord> tree;
    uint32_t node = 0;
};

// The PSL state of one file's analysis; made on first use.
struct PslContext {
    // Present exactly while a directive is analysed.
    std::optional<std::vector<PslCall>> calls;
    std::optional<std::vector<DeclId>> read_objects;
    HashMap<std::pair<RegionId, Symbol>, PslDeclaration> declarations;
    HashMap<std::pair<RegionId, Symbol>, DeclId> declaration_events;
    HashMap<RegionId, std::vector<DeclId>> hidden_objects;
    HashMap<RegionId, std::vector<ConcStmt>> hidden_directives;
    // The bindings of the instances being expanded, innermost last.
    std::vector<std::vector<PslBinding>> bindings;
    // The tree of the nodes being analysed while a declaration or an actual is expanded; none:
    // the file's own.
    std::shared_ptr<const SourceRecord> tree;
    std::optional<ExprId> clock;
    bool clock_given = false;
    uint32_t expansion_depth = 0;
    // Numbers the instance expansions; the one being expanded (0: none).
    uint32_t expansions = 0;
    uint32_t expansion_serial = 0;
    // Built-in calls already analysed, by (tree, node, region and expansion): expression
    // analysis may analyse an operand more than once, and a call declares its variable once.
    HashMap<std::array<uint64_t, 3>, std::optional<ExprId>> call_results;
    // The regions whose statement part has been analysed: hidden directives recorded for them
    // later would never be placed.
    HashSet<RegionId> finished_parts;
};

PslContext& psl_context(Analyzer& a);
// Whether a directive is being analysed (the built-in names are recognised then).
inline bool in_psl_directive(const Analyzer& a) { return a.psl && a.psl->calls.has_value(); }

// Directives. `verb` is a `PslVerb`, or `kPslVerbFromText`; `event` is the event object of a
// hidden directive (given verb only); `clock` stands in for the default clock.
std::optional<ConcStmt> analyze_psl_directive(Analyzer& a, const NodeRef& node,
                                              OptionalId<Symbol> label, uint8_t verb,
                                              OptionalId<DeclId> event,
                                              std::optional<ExprId> clock);
// A fairness directive: each Boolean analysed, nothing kept.
void analyze_psl_fairness(Analyzer& a, const NodeRef& node);

// Declarations and default clocks of a statement part or a declarative part.
void analyze_psl_declaration(Analyzer& a, const NodeRef& node);
void analyze_psl_default_clock(Analyzer& a, const NodeRef& node);
// Whether a PSL item of a body lies in its statement part (after its `begin`, or anywhere in a
// verification unit): the statements take it in order, else its declarative part does.
bool psl_item_in_statement_part(const NodeRef& body, const NodeRef& item);

// The layers.
std::optional<ExprId> analyze_psl_boolean(Analyzer& a, const NodeRef& node);
std::optional<AnalyzedSequence> analyze_psl_sequence(Analyzer& a, const NodeRef& node);
std::optional<AnalyzedProperty> analyze_psl_property(Analyzer& a, const NodeRef& node);
std::optional<PslValueSet> analyze_psl_value_set(Analyzer& a, const NodeRef& node,
                                                 std::optional<TypeId> expected);

// Hooks of expression analysis. Each gives none when the node is not its form; otherwise the
// analysed expression, none after a diagnostic.
std::optional<std::optional<ExprId>> analyze_psl_builtin_call(Analyzer& a, const NodeRef& node,
                                                              Expectation expected);
std::optional<std::optional<ExprId>> analyze_psl_union(Analyzer& a, const NodeRef& node,
                                                       Expectation expected);
// A simple name bound to an actual of the innermost instance: the actual, analysed.
std::optional<std::optional<ExprId>> analyze_psl_formal(Analyzer& a, const NodeRef& node,
                                                        Expectation expected);
// `X'signal` and `X'event` of a directive label or a PSL declaration.
std::optional<std::optional<ExprId>> analyze_psl_attribute(Analyzer& a, const NodeRef& node);
// The type candidates of a built-in call: none when the node is not one. `kind` 0 BOOLEAN,
// 1 INTEGER, 2 the candidates of the first argument, 3 an aggregate, 4 anything.
struct PslCandidates {
    uint8_t kind = 4;
    std::optional<NodeRef> argument;
};
std::optional<PslCandidates> psl_builtin_candidates(Analyzer& a, const NodeRef& node);
// The type candidates of the PSL forms above; none for any other node.
std::optional<TypeCandidates> psl_expr_candidates(Analyzer& a, const NodeRef& node);
// Whether the node is a call of the built-in `nondet_vector`.
bool is_psl_nondet_vector_call(Analyzer& a, const NodeRef& node);
// Whether `X'signal` or `X'event` names a PSL object (BOOLEAN then).
bool is_psl_attribute(Analyzer& a, const NodeRef& node);

// Takes the hidden directives recorded for the region, in the order recorded.
std::vector<ConcStmt> take_psl_hidden_directives(Analyzer& a, RegionId region);

}  // namespace vexa::sema
