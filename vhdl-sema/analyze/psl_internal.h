#pragma once
// The pieces of PSL analysis that its layers share.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-sema/analyze/psl.h"

namespace vexa::sema {

// One count: `inf`, or a value.
struct PslCount {
    bool infinite = false;
    uint32_t value = 0;
};
// A count bracket: low, and high (none: `inf`).
struct PslCountRange {
    uint32_t low = 0;
    std::optional<uint32_t> high;
};
// A named instance: the declaration it names, where it was found, and the actuals.
struct PslInstance {
    const PslDeclaration* declaration = nullptr;
    RegionId region;
    Symbol name;
    std::vector<NodeRef> actuals;
};

std::optional<PslCount> analyze_psl_count(Analyzer& a, const NodeRef& node);
// `ascending_required`: a repetition's range, whose low may not exceed its high.
std::optional<PslCountRange> analyze_psl_count_range(Analyzer& a, const NodeRef& node,
                                                     bool ascending_required);
std::optional<PslInstance> find_psl_instance(Analyzer& a, const NodeRef& node);
// A `prev`, `rose`, `fell`, `stable` or `ended` call written with its clock argument: the call
// analysed under that clock (none after a diagnostic) and the clock.
std::optional<std::pair<std::optional<ExprId>, ExprId>> analyze_clocked_builtin(Analyzer& a,
                                                                               const NodeRef& node);
void expand_next_event_step(std::vector<AnalyzedProperty>& list, ExprId event,
                            const AnalyzedProperty& operand, uint32_t k);
void collect_property_clocks(const AnalyzedProperty& prop, std::vector<ExprId>& out);
void collect_property_booleans(const AnalyzedProperty& prop, std::vector<ExprId>& out);
bool is_boolean_name(const NodeRef& node);

// Empties the memos of expression analysis that depend on the bindings of formals.
void clear_psl_candidate_memo(Analyzer& a);
// The binding of a simple name in the innermost instance being expanded.
const PslBinding* psl_bound_formal(Analyzer& a, const NodeRef& node);

// Runs `f` on the actual bound to a formal, with the innermost bindings taken off and the
// tree switched to the actual's.
template <class F>
auto with_formal_actual(Analyzer& a, const PslBinding& binding, F&& f) {
    PslContext& c = *a.psl;
    std::vector<PslBinding> map = std::move(c.bindings.back());
    c.bindings.pop_back();
    std::shared_ptr<const SourceRecord> tree = binding.tree;
    std::shared_ptr<const SourceRecord> saved = std::exchange(c.tree, tree);
    clear_psl_candidate_memo(a);
    auto result = f(tree->node(binding.node));
    c.tree = std::move(saved);
    c.bindings.push_back(std::move(map));
    clear_psl_candidate_memo(a);
    return result;
}


// A `nondet` variable over the choices, recorded with the directive's calls.
ExprId declare_psl_nondet(Analyzer& a, const NodeRef& node, TypeId type,
                          std::vector<PslChoice> choices);

// A hidden object (its name no identifier spells) declared in `region`.
DeclId declare_psl_hidden(Analyzer& a, RegionId region, std::string_view name, ObjectClass cls,
                          TypeId type, OptionalId<ExprId> value, Span span);

}  // namespace vexa::sema
