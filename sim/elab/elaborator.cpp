/*
 * Walks the hierarchy from the top unit down and records what it finds in the Elaborator: scope
 * rows, signals, messages and a queue of processes. elaborate_top makes the root and top scopes,
 * then elab_block takes the entity and the architecture, declarations before statements; blocks
 * and generates open a child scope and recurse. The position in the walk (scope row, file, unit,
 * block configuration) is shared state, so a step that descends saves the old values and puts them
 * back. Processes are only queued here, and errors are collected while the walk goes on, until
 * `stopped` is set.
 */
#include "sim/elab/elaborator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "sim/elab/binding.h"
#include "sim/elab/declarations.h"
#include "sim/elab/ports.h"
#include "sim/elab/scratch.h"
#include "sim/elab/signals.h"
#include "sim/image.h"
#include "sim/interp/files.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim {

// Records an error as text and as data. Nothing is returned to the caller, which decides itself
// whether to go on; the loops of the walk test `stopped` to end early.
void add_error(Elaborator& el, std::string path, std::string message) {
    if (el.stopped) return;
    // The closing message is added once: `stopped` is set first, and later calls return at the
    // top. It has no entry in `error_data`.
    if (el.errors.size() >= kMaxElaborationErrors) {
        el.stopped = true;
        el.errors.push_back("too many errors; elaboration stopped");
        return;
    }
    SimError error;
    error.kind = SimErrorKind::Elaboration;
    error.path = std::move(path);
    error.message = std::move(message);
    // A report that stops the run ended the evaluation: the rest is not elaborated.
    if (stopped_by_report(error.message)) el.stopped = true;
    // The key is the index the text is about to get in `errors`, so this line must come before the
    // push_back. elaborate_design finds the data again by that index, which also lets other code
    // push a bare text without breaking the pairing.
    el.error_data.emplace_back(static_cast<uint32_t>(el.errors.size()), error);
    el.errors.push_back(render_sim_error(error));
}

// Like add_error, but with a source place: the start of the port association being elaborated, in
// the current file. Without such a span, or when the list is full or closed, add_error takes over,
// so the limit is handled in one place.
void add_port_error(Elaborator& el, std::string path, std::string message) {
    if (!el.association_span || el.stopped || el.errors.size() >= kMaxElaborationErrors)
        return add_error(el, std::move(path), std::move(message));
    SimError error;
    error.kind = SimErrorKind::Elaboration;
    error.path = std::move(path);
    error.message = std::move(message);
    error.place = place_of(el.interp->sources, syntax::SourcePos{el.current_file.value, el.association_span->start});
    el.error_data.emplace_back(static_cast<uint32_t>(el.errors.size()), error);
    el.errors.push_back(render_sim_error(error));
}

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sema::ascii_lower(a) == sema::ascii_lower(b);
}

std::string_view decl_name(const sema::Db& db, sema::DeclId d) {
    return db.text(db.decls[d].name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Elaborator and scopes

Elaborator::Elaborator(Rc<Interp> interp_, syntax::RuleOverrides overrides)
    : design(kernel::new_kernel_design()),
      rule_overrides(std::move(overrides)),
      interp(std::move(interp_)) {
    // Row 0 stands for the root. enter_scope indexes the current row to find the parent, so the
    // table must never be empty.
    scopes.push_back(ElabScope{});
}

Elaborator::~Elaborator() = default;

// Names a process as a child of its scope's node in the name tree, which saves building the full
// path. A scope without a tree, the tree's root, or a leaf that contains a slash takes the way
// through text instead, because a slash separates the parts of a path.
void PendingProcess::name_below(const DeclScope& scope, std::string_view leaf) {
    if (!scope.names || scope.path_id == kernel::PathTree::kRoot ||
        leaf.find('/') != std::string_view::npos) {
        name_by_text(scope, fmt::format("{}/{}", scope.path(), leaf));
        return;
    }
    names = scope.names;
    name_id = names->paths.child(scope.path_id, leaf);
}

void PendingProcess::name_by_text(const DeclScope& scope, std::string_view text) {
    // A scope without a name tree gets a fresh one for this process alone, so `name_id` has a tree
    // to be read in, whichever way the name was made.
    names = scope.names ? scope.names : Rc<ScopeNames>::make();
    name_id = names->paths.intern(text);
}

// Maps a node of a scope name tree to its node in the design's own tree. The first tree seen gets
// a table from id to id; a node of another tree is translated through its full text, since its ids
// mean nothing in that table.
kernel::PathId design_path(Elaborator& el, const Rc<ScopeNames>& names, kernel::PathId id) {
    kernel::PathTree& tree = el.design.names;
    if (!names) return kernel::PathTree::kRoot;
    if (!el.mapped_names) el.mapped_names = names;
    if (el.mapped_names.get() != names.get()) return tree.intern(names->path_text(id));
    std::vector<kernel::PathId>& ids = el.design_paths;
    constexpr kernel::PathId kNone{UINT32_MAX};
    // The name tree grows while scopes are added, so the table is extended on demand and new slots
    // start as kNone. The root and the lead node are set by hand: they have fixed ids in both
    // trees, and the root's entry is what ends the climb below.
    if (ids.size() < names->paths.size()) {
        ids.resize(names->paths.size(), kNone);
        ids[kernel::PathTree::kRoot.value] = kernel::PathTree::kRoot;
        ids[kernel::PathTree::kLeadNode.value] = kernel::PathTree::kLeadNode;
    }
    // The nodes without one, from `id` up, then theirs from the top down.
    std::vector<kernel::PathId> missing;
    // Example: if `top` is mapped but `u1` and `p` below it are not, the climb from `p` collects
    // p, u1 and stops at `top`. The reverse pass then makes u1 before p, so a parent's id is known
    // when its child needs it.
    for (kernel::PathId at = id; ids[at.value] == kNone; at = names->paths.parent(at))
        missing.push_back(at);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        ids[it->value] =
            tree.below(ids[names->paths.parent(*it).value], names->paths.segment(*it));
    return ids[id.value];
}

// A scope at the root of the names is placed under the lead node, so that callers get a node to
// hang children on.
kernel::PathId design_parent(Elaborator& el, const DeclScope& scope) {
    const kernel::PathId id = design_path(el, scope.names, scope.path_id);
    return id == kernel::PathTree::kRoot ? kernel::PathTree::kLeadNode : id;
}

const sema::Db& Elaborator::db() const {
    return *interp->db;
}

bool is_marked_file(const sema::Db& db, sema::FileId file) {
    return std::find(db.protected_files.begin(), db.protected_files.end(), file) !=
           db.protected_files.end();
}

// Appends a row for a scope, makes it the current one and returns the row that was current before.
// A caller that leaves the scope again must store that value back into `current_scope`; otherwise
// the scopes that follow become children of this one.
uint32_t enter_scope(Elaborator& el, std::string_view name, const Rc<DeclScope>& scope, ScopeKind kind,
                     std::optional<std::pair<uint32_t, uint32_t>> position) {
    VEXA_CHECK(el.current_scope < el.scopes.size(), "the current scope is a row of the hierarchy");
    const uint32_t parent = el.current_scope;
    const sema::Db& db = el.db();
    // Hidden is inherited: once a row is hidden, the rows below it are too. For a design entity
    // the file of `kind.second`, the architecture, counts as well, because `current_file` is still
    // the file of the place that instantiates it.
    const bool hidden = el.scopes[parent].hidden != 0 || is_marked_file(db, el.current_file) ||
                        (kind.tag == ScopeTag::DesignEntity &&
                         is_marked_file(db, sema::decl_file(db, kind.second)));
    ElabScope row;
    row.name = std::string(name);
    row.names = scope->names;
    row.path_id = scope->path_id;
    row.decls = scope;
    row.parent = parent;
    row.position = position;
    row.file = el.current_file;
    row.kind = kind;
    row.hidden = hidden;
    const uint32_t index = static_cast<uint32_t>(el.scopes.size());
    // push_back may move the table, so the parent is reached by index afterwards and no reference
    // to a row is kept across this line.
    el.scopes.push_back(std::move(row));
    el.scopes[parent].children.push_back(index);
    el.current_scope = index;
    return parent;
}

// Elaborates the declarations and then the statements of one unit, in that order because
// statements read the values and signals the declarations leave in the scope. A unit without a
// statement part does nothing. File and unit are switched for the duration, so that rows,
// processes and error places refer to the unit's own source.
void elab_block(Elaborator& el, sema::DeclId unit, const Rc<DeclScope>& scope) {
    const sema::ConcurrentPart* part = sema::statement_part(el.db(), unit);
    if (!part) return;
    const sema::FileId saved_file = el.current_file;
    const std::optional<sema::DeclId> saved_unit = el.current_unit;
    el.current_file = sema::decl_file(el.db(), unit);
    el.current_unit = unit;
    elab_declarations(el, part->declarations, scope);
    elab_concurrent_statements(el, part->statements, scope);
    el.current_file = saved_file;
    el.current_unit = saved_unit;
}

// ---------------------------------------------------------------------------------------------
// Declarative parts

void elab_declarations(Elaborator& el, std::span<const sema::DeclId> decls,
                       const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    Interp& interp = *el.interp;
    register_unit_name(interp, scope);
    for (sema::DeclId d : decls) {
        // Tested before each declaration, since the one before may have ended the elaboration, for
        // instance through a report that stops the run.
        if (el.stopped) return;
        const sema::Decl& decl = db.decls[d];
        auto path = [&] { return fmt::format("{}/{}", scope->path(), decl_name(db, d)); };
        if (decl.get_if<sema::PackageData>()) {
            elab_nested_package(el, d, scope);
        } else if (const auto* t = decl.get_if<sema::TypeDeclData>()) {
            elab_declaration_item(el, t->type, scope);
        } else if (const auto* t = decl.get_if<sema::SubtypeData>()) {
            elab_declaration_item(el, t->type, scope);
        } else if (const auto* alias = decl.get_if<sema::ObjectAliasData>()) {
            const sema::TypeId ty = db.exprs[alias->target].ty;
            // For an alias only the check matters: its object is evaluated and fitted, and the
            // resulting value is dropped. Aliases of anything but an array are passed over, and so
            // is an object that cannot be evaluated here.
            if (db.types[sema::base_type(db, ty)].kind() != sema::TypeKind::Array) continue;
            EvalResult v = elab_eval_expr(interp, alias->target, scope);
            if (!v) continue;
            EvalResult fit = elab_fit_to_subtype(interp, std::move(*v), ty, scope);
            if (!fit)
                el.errors.push_back(fmt::format(
                    "{}: the alias's subtype does not match the object: {} (LRM 14.4.2.7)", path(),
                    fit.error()));
        } else if (const auto* obj = decl.get_if<sema::ObjectData>()) {
            switch (obj->cls) {
                case sema::ObjectClass::Signal:
                    elab_object_decl(el, d, scope, std::nullopt);
                    continue;
                case sema::ObjectClass::File: {
                    EvalResult f = run_in_scratch(
                        interp, scope, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                            return open_declared_file(ctx, d, frame);
                        });
                    if (f)
                        scope->values[d] = std::move(*f);
                    else
                        add_error(el, path(), f.error());
                    continue;
                }
                default:
                    break;
            }
            // Starts as an empty error that each of the three branches below replaces: the
            // declared initial value fitted to the subtype, a new protected object, or the default
            // of the type.
            EvalResult v = std::unexpected(std::string());
            if (obj->default_value) {
                v = elab_eval_initial(interp, *obj->default_value, obj->type, scope);
                if (v) v = elab_fit_to_subtype(interp, std::move(*v), obj->type, scope);
            } else if (db.types[sema::base_type(db, obj->type)].kind() ==
                       sema::TypeKind::Protected) {
                v = elab_protected_object(interp, obj->type, path(),
                                          fmt::format("{}:{}", scope->name(), decl_name(db, d)),
                                          scope);
            } else {
                v = elab_default_of_type(interp, obj->type, scope);
            }
            // Storing the value at once matters for order: a later declaration, such as an array
            // bound that uses this constant, is evaluated in the same scope.
            if (v)
                scope->values[d] = std::move(*v);
            else
                add_error(el, path(), v.error());
        }
        // Subprograms, components, attributes and the rest elaborate to nothing.
    }
}

// ---------------------------------------------------------------------------------------------
// Concurrent statements

namespace {

// A region below `parent`: its declarations and statements in a new scope row, under the block
// configuration chosen for it.
void elab_region(Elaborator& el, const sema::ConcurrentPart& part, const Rc<DeclScope>& scope) {
    elab_declarations(el, part.declarations, scope);
    elab_concurrent_statements(el, part.statements, scope);
}

// A block with a generic or port clause is an instance of itself: its generics and ports
// are associated in the enclosing scope like an instance's.
void elab_block_header(Elaborator& el, const sema::BlockHeader& header,
                       const Rc<DeclScope>& parent, const Rc<DeclScope>& scope) {
    const sema::Db& db = el.db();
    // One entry is made per generic, in declaration order, so that `entries` runs parallel to
    // `header.generics`. Actuals are tied to the parent scope because a generic map is written in
    // terms of the names outside the block.
    std::vector<GenericEntry> entries;
    for (sema::DeclId g : header.generics) {
        GenericEntry entry;
        entry.scope = parent;
        const auto* o = db.decls[g].get_if<sema::ObjectData>();
        // Generics that are not constants, such as types or subprograms, keep their entry but are
        // marked to be skipped; leaving them out would shift the entries after them.
        entry.skip = !o || o->cls != sema::ObjectClass::Constant;
        for (const sema::MapAssociation& m : header.generic_map) {
            if (m.formal == g) {
                entry.actual = m.actual;
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
    elab_instance_ports(el, header.generics, entries, header.ports, header.port_map, parent, scope);
}

// Elaborates a block in a scope of its own: generics and ports first, then the guard signal, then
// the body, since the body may refer to all of them. The row is entered before the configuration
// is chosen, and both are put back at the end.
void elab_block_statement(Elaborator& el, const sema::ConcBlock& b,
                          std::pair<uint32_t, uint32_t> span, const Rc<DeclScope>& parent) {
    Rc<DeclScope> scope = new_child_scope(parent, b.label);
    const uint32_t saved_row = enter_scope(el, b.label, scope, ScopeKind::block(), span);
    auto saved_config = select_block_config(el, b.label, false, 0, parent);
    if (b.header) elab_block_header(el, *b.header, parent, scope);
    if (b.guard) {
        // GUARD is driven by an immediate process that assigns it the guard expression
        // whenever a signal the expression reads changes.
        if (std::optional<Rc<SignalRef>> ref = elab_object_decl(el, b.guard->signal, scope, {})) {
            // The signal is stored in the scope before the body is elaborated, so statements in
            // the block can find GUARD. If the declaration failed, no process is queued for it.
            scope->values[b.guard->signal] = Value::of_signal(std::move(*ref));
            PendingProcess pending;
            pending.name_below(*scope, "guard");
            pending.guard = GuardProcess{b.guard->signal, b.guard->condition, b.span};
            pending.unit = el.current_unit;
            pending.scope = scope;
            pending.scope_row = el.current_scope;
            pending.scope_file = el.current_file;
            pending.immediate = true;
            pending.from_port_map = true;
            el.pending_processes.push_back(std::move(pending));
        }
    }
    elab_region(el, b.part, scope);
    el.block_config = std::move(saved_config);
    el.current_scope = saved_row;
}

// Unrolls the generate: each value of the parameter gets its own scope, row and block
// configuration. The range is evaluated once, in the parent scope, and must lie in the parameter's
// type when the parameter's declaration is known; on an error no iteration is made.
void elab_for_generate(Elaborator& el, const sema::ForGenerate& g,
                       std::pair<uint32_t, uint32_t> span, const Rc<DeclScope>& parent) {
    auto range = elab_range_in_scope(*el.interp, g.range, parent);
    if (!range) {
        add_error(el, fmt::format("{}/{}", parent->path(), g.label), range.error());
        return;
    }
    if (const auto* parameter = el.db().decls[g.parameter].get_if<sema::LoopParameterData>()) {
        CheckResult in_type = run_in_scratch(
            *el.interp, parent, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                return check_range_in_type(ctx, *range, parameter->type, "generate range", frame);
            });
        if (!in_type) {
            add_error(el, fmt::format("{}/{}", parent->path(), g.label), in_type.error());
            return;
        }
    }
    const bool down = range->dir == Dir::Downto;
    // 128 bits keep the count exact even for the full 64-bit range, which has 2^64 values. 7
    // downto 4 gives 7 - 4 + 1 = 4 and the values 7, 6, 5, 4; a null range such as 3 to 1 gives
    // -1, so the loop does not run.
    const __int128 count =
        down ? __int128(range->left) - range->right + 1 : __int128(range->right) - range->left + 1;
    for (__int128 i = 0; i < count && !el.stopped; ++i) {
        const int64_t value = static_cast<int64_t>(down ? range->left - i : range->left + i);
        // The value is part of the name, as in `g(3)`, which keeps the paths of the iterations
        // apart. The configuration below is looked up by the bare label instead, with the value
        // passed beside it.
        const std::string name = fmt::format("{}({})", g.label, value);
        Rc<DeclScope> scope = new_child_scope(parent, name);
        scope->values[g.parameter] = Value::of_int(value);
        const uint32_t saved_row = enter_scope(el, name, scope, ScopeKind::generate(), span);
        auto saved_config = select_block_config(el, g.label, true, value, parent);
        elab_region(el, g.part, scope);
        el.block_config = std::move(saved_config);
        el.current_scope = saved_row;
    }
}

// Takes the first alternative whose condition holds; the conditions after it are not evaluated. A
// condition that fails to evaluate is reported and the search moves on to the next alternative.
void elab_if_generate(Elaborator& el, const sema::IfGenerate& g, std::pair<uint32_t, uint32_t> span,
                      const Rc<DeclScope>& parent) {
    const sema::ConcurrentPart* chosen = nullptr;
    std::optional<std::string> chosen_label;
    for (size_t i = 0; i < g.alternatives.size() && !chosen; ++i) {
        EvalResult v = elab_eval_expr(*el.interp, g.alternatives[i].condition, parent);
        if (!v) {
            add_error(el, fmt::format("{}/{}", parent->path(), g.label), v.error());
            continue;
        }
        // A real condition is cut to a whole number before the test: 0.5 becomes 0 and does not
        // select, -1.5 becomes -1 and does. NaN is excluded explicitly, because it compares
        // unequal to 0 and would otherwise select.
        const bool selected = v->is_real()
                                  ? !std::isnan(v->real_value()) && std::trunc(v->real_value()) != 0
                                  : as_int(*v) != 0;
        if (selected) {
            chosen = &g.alternatives[i].part;
            if (i < g.alternative_labels.size()) chosen_label = g.alternative_labels[i];
        }
    }
    if (!chosen && g.otherwise) {
        chosen = &*g.otherwise;
        // The label of the else branch sits right after those of the conditions: with two
        // conditions they use indexes 0 and 1, and else uses index 2. The list may be shorter,
        // hence the bounds test.
        const size_t i = g.alternatives.size();
        if (i < g.alternative_labels.size()) chosen_label = g.alternative_labels[i];
    }
    elab_generate_alternative(el, g.label, span, chosen, chosen_label, g.alternative_labels,
                              parent);
}

// Tells whether one choice covers the selector. An expression or range that cannot be evaluated
// counts as no match and adds no error.
bool choice_matches(Elaborator& el, const sema::Choice& c, const Value& selector,
                    const Rc<DeclScope>& scope) {
    switch (c.kind) {
        case sema::ChoiceKind::Others:
            return true;
        case sema::ChoiceKind::Expr: {
            EvalResult v = elab_eval_expr(*el.interp, c.expr(), scope);
            return v && value_eq(*v, selector);
        }
        case sema::ChoiceKind::Range: {
            auto r = elab_range_in_scope(*el.interp, c.range(), scope);
            if (!r || !selector.is_int()) return false;
            // The bounds are put in ascending order by direction, so 7 downto 4 gives lo 4 and hi
            // 7. They are not simply sorted: the null range 3 to 1 keeps lo 3 and hi 1, and so
            // matches nothing.
            const int64_t lo = r->dir == Dir::To ? r->left : r->right;
            const int64_t hi = r->dir == Dir::To ? r->right : r->left;
            return lo <= selector.int_value() && selector.int_value() <= hi;
        }
        default:
            return false;
    }
}

void elab_case_generate(Elaborator& el, const sema::CaseGenerate& g,
                        std::pair<uint32_t, uint32_t> span, const Rc<DeclScope>& parent) {
    EvalResult selector = elab_eval_expr(*el.interp, g.selector, parent);
    if (!selector) {
        add_error(el, fmt::format("{}/{}", parent->path(), g.label), selector.error());
        return;
    }
    const sema::ConcurrentPart* chosen = nullptr;
    std::optional<std::string> chosen_label;
    for (size_t i = 0; i < g.alternatives.size() && !chosen; ++i) {
        // The break leaves only the choices of this alternative; the outer loop then ends because
        // `chosen` is set. The first match in source order wins.
        for (const sema::Choice& c : g.alternatives[i].choices) {
            if (!choice_matches(el, c, *selector, parent)) continue;
            chosen = &g.alternatives[i].part;
            if (i < g.alternative_labels.size()) chosen_label = g.alternative_labels[i];
            break;
        }
    }
    elab_generate_alternative(el, g.label, span, chosen, chosen_label, g.alternative_labels,
                              parent);
}

// The block configurations of the current one whose label is `label`, ignoring ASCII case.
std::vector<const sema::BlockConfiguration*> find_block_configuration(
    const sema::BlockConfiguration* config, std::string_view label) {
    std::vector<const sema::BlockConfiguration*> out;
    // No configuration is in force for many scopes; an empty list then lets callers pass the raw
    // pointer without a test of their own.
    if (!config) return out;
    for (const sema::ConfigurationItem& item : config->items) {
        const auto* b = std::get_if<std::shared_ptr<const sema::BlockConfiguration>>(&item.data);
        if (b && *b && equal_ignoring_case((*b)->label, label)) out.push_back(b->get());
    }
    return out;
}

// The shared handle of a block configuration that `config` holds as an item.
std::shared_ptr<const sema::BlockConfiguration> item_handle(const sema::BlockConfiguration& config,
                                                            const sema::BlockConfiguration* b) {
    // Matched by address, not by label, since several items may carry the same label. The handle
    // is needed because the current configuration is held by shared_ptr while the search returns
    // plain pointers.
    for (const sema::ConfigurationItem& item : config.items) {
        const auto* h = std::get_if<std::shared_ptr<const sema::BlockConfiguration>>(&item.data);
        if (h && h->get() == b) return *h;
    }
    return nullptr;
}

}  // namespace

// The common end of if and case generate: checks the configurations written for this label, then
// elaborates the chosen alternative, if there is one, in a scope named after the statement.
void elab_generate_alternative(Elaborator& el, std::string_view label,
                               std::pair<uint32_t, uint32_t> span,
                               const sema::ConcurrentPart* chosen,
                               const std::optional<std::string>& chosen_label,
                               std::span<const std::optional<std::string>> labels,
                               const Rc<DeclScope>& parent) {
    const std::vector<const sema::BlockConfiguration*> configs =
        find_block_configuration(el.block_config.get(), label);
    // This check comes before the test of `chosen`, so a wrong alternative name is reported even
    // when the generate elaborates to nothing.
    for (const sema::BlockConfiguration* c : configs) {
        if (!c->alternative) continue;
        const bool known = std::any_of(labels.begin(), labels.end(),
                                       [&](const auto& l) { return l && *l == *c->alternative; });
        if (!known)
            el.errors.push_back(fmt::format(
                "{}/{}: the block configuration names alternative `{}`, which this generate "
                "statement does not have (LRM 3.4.2)",
                parent->path(), label, *c->alternative));
    }
    if (!chosen) return;
    Rc<DeclScope> scope = new_child_scope(parent, label);
    const uint32_t saved_row = enter_scope(el, label, scope, ScopeKind::generate(), span);
    const sema::BlockConfiguration* pick = nullptr;
    // A configuration that names the chosen alternative goes first. Failing that, one with no
    // alternative, bounds or range applies to whichever alternative was chosen.
    if (chosen_label)
        for (const sema::BlockConfiguration* c : configs)
            if (!pick && c->alternative && *c->alternative == *chosen_label) pick = c;
    if (!pick)
        for (const sema::BlockConfiguration* c : configs)
            if (!pick && !c->alternative && !c->bounds && !c->range) pick = c;
    std::shared_ptr<const sema::BlockConfiguration> saved_config = el.block_config;
    // `pick` came out of the current configuration, so `*saved_config` is not null when it is
    // read. Without a pick the body runs with no configuration, rather than with the one of the
    // enclosing scope.
    el.block_config = pick ? item_handle(*saved_config, pick) : nullptr;
    elab_region(el, *chosen, scope);
    el.block_config = std::move(saved_config);
    el.current_scope = saved_row;
}

// Chooses the configuration for a block or for one iteration of a for generate, installs it in the
// Elaborator and returns the one it replaced, which the caller must put back after the body. For a
// block the index plays no part.
std::shared_ptr<const sema::BlockConfiguration> select_block_config(Elaborator& el,
                                                                    std::string_view label,
                                                                    bool for_generate,
                                                                    int64_t index,
                                                                    const Rc<DeclScope>& scope) {
    const std::vector<const sema::BlockConfiguration*> configs =
        find_block_configuration(el.block_config.get(), label);
    const sema::BlockConfiguration* chosen = nullptr;
    for (const sema::BlockConfiguration* c : configs) {
        if (c->bounds) {
            // Both ends belong to the range: bounds 0 and 3 take index 2 and 3 but not 4. The
            // first configuration that covers the index wins, also over a plain one that stands
            // earlier in the list.
            if (for_generate && c->bounds->first <= index && index <= c->bounds->second) chosen = c;
        } else if (c->range) {
            // Not all ranges are known as numbers beforehand; this one is evaluated in the
            // enclosing scope. Taking the smaller and larger end makes 3 downto 0 and 0 to 3 cover
            // the same indexes.
            auto r = elab_range_in_scope(*el.interp, *c->range, scope);
            if (!r) {
                add_error(el, fmt::format("{}/{}", scope->path(), label), r.error());
            } else if (for_generate && std::min(r->left, r->right) <= index &&
                       index <= std::max(r->left, r->right)) {
                chosen = c;
            }
        }
        if (chosen) break;
    }
    // The fallback for an index that no bounds or range cover: the first configuration for the
    // label without any specification.
    if (!chosen)
        for (const sema::BlockConfiguration* c : configs)
            if (!chosen && !c->bounds && !c->range && !c->alternative) chosen = c;
    if (for_generate) {
        for (const sema::BlockConfiguration* c : configs) {
            if (!c->alternative) continue;
            std::string message = fmt::format(
                "{}/{}: the block configuration's generate specification `{}` is no value or "
                "range of the for generate's parameter (an alternative label is for an if or "
                "case generate, LRM 3.4.2)",
                scope->path(), label, *c->alternative);
            // This function runs once per iteration, so a generate of 8 values would report the
            // same mistake 8 times; the message has no index in it and can be compared as text.
            if (std::find(el.errors.begin(), el.errors.end(), message) == el.errors.end())
                el.errors.push_back(std::move(message));
        }
    }
    std::shared_ptr<const sema::BlockConfiguration> previous = el.block_config;
    el.block_config = chosen ? item_handle(*previous, chosen) : nullptr;
    return previous;
}

// Processes are put in the queue and everything else is elaborated on the spot, which recurses for
// blocks and generates. The process bodies are therefore handled only after the whole hierarchy is
// known.
void elab_concurrent_statements(Elaborator& el, std::span<const sema::ConcStmt> stmts,
                                const Rc<DeclScope>& scope) {
    for (size_t i = 0; i < stmts.size() && !el.stopped; ++i) {
        const sema::ConcStmt& s = stmts[i];
        if (const auto* p = s.get_if<sema::ConcProcess>()) {
            PendingProcess pending;
            // A process without a label is named by its position among all statements of this
            // part, not among the processes: as the third statement it becomes `_p2`.
            if (p->label)
                pending.name_below(*scope, el.db().text(*p->label));
            else
                pending.name_below(*scope, fmt::format("_p{}", i));
            pending.process = p;
            if (p->label) pending.label = std::string(el.db().text(*p->label));
            pending.unit = el.current_unit;
            pending.scope = scope;
            // Scope row, file and unit are copied now, because the Elaborator's current ones will
            // have moved on by the time the queue is worked through.
            pending.scope_row = el.current_scope;
            pending.scope_file = el.current_file;
            el.pending_processes.push_back(std::move(pending));
            continue;
        }
        const std::pair<uint32_t, uint32_t> span{s.span().start, s.span().end};
        if (const auto* inst = s.get_if<sema::ConcInstance>()) {
            elab_component_binding(el, *inst, scope);
        } else if (const auto* b = s.get_if<sema::ConcBlock>()) {
            elab_block_statement(el, *b, span, scope);
        } else if (const auto* g = s.get_if<sema::ForGenerate>()) {
            elab_for_generate(el, *g, span, scope);
        } else if (const auto* g = s.get_if<sema::IfGenerate>()) {
            elab_if_generate(el, *g, span, scope);
        } else if (const auto* g = s.get_if<sema::CaseGenerate>()) {
            elab_case_generate(el, *g, span, scope);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The top of the hierarchy

namespace {

// The types, constants and shared variables of every package, elaborated once so that the
// reports their initial values and constraints make come at elaboration; a failure waits for
// the first use.
void resolve_package_objects(Elaborator& el, const Rc<DeclScope>& root) {
    const sema::Db& db = el.db();
    std::vector<sema::DeclId> units;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        for (const auto& [name, unit] : lib.units) {
            // A package that is generic has no values of its own to elaborate, as its generics are
            // still open, so it is left out together with its body.
            if (!db.decls[unit].get_if<sema::PackageData>() || db.generic_packages.contains(unit))
                continue;
            units.push_back(unit);
            if (const sema::DeclId* body = lib.package_bodies.get(name)) units.push_back(*body);
        }
    }
    // Sorting by id gives an order that does not depend on how the library tables are walked, and
    // puts equal ids side by side so that unique can drop repeats. Without that, a unit listed
    // twice would be visited twice.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    for (sema::DeclId unit : units) {
        const sema::RegionId region = db.decls[unit].as<sema::PackageData>().region;
        for (sema::DeclId d : db.regions[region].decls) {
            // Types elaborate once, here, so that a constraint calls its functions once.
            if (const auto* t = db.decls[d].get_if<sema::TypeDeclData>()) {
                elab_declaration_item(el, t->type, root, false);
                continue;
            }
            if (const auto* t = db.decls[d].get_if<sema::SubtypeData>()) {
                elab_declaration_item(el, t->type, root, false);
                continue;
            }
            const auto* o = db.decls[d].get_if<sema::ObjectData>();
            if (!o || (o->cls != sema::ObjectClass::Constant &&
                       o->cls != sema::ObjectClass::SharedVariable))
                continue;
            run_in_scratch(*el.interp, root, [&](ExecCtx& ctx, const LowerCtx&, Frame& frame) {
                return resolve_decl(ctx, d, frame);
            });
        }
    }
}

}  // namespace

// Sets up the walk and runs it over the whole design. The order carries meaning: packages before
// the top, because its declarations may use them, and generics before ports, because the bounds of
// a port may depend on a generic.
void elaborate_top(Elaborator& el, sema::DeclId entity, sema::DeclId architecture,
                   const GenericOverrides& overrides,
                   std::shared_ptr<const sema::BlockConfiguration> block_config) {
    const sema::Db& db = el.db();
    el.block_config = std::move(block_config);
    // The configuration, for its verification units after the architecture.
    const std::shared_ptr<const sema::BlockConfiguration> top_config = el.block_config;

    el.path_overrides = split_generic_paths(overrides);

    Rc<DeclScope> root = new_instance_scope({}, "");
    // One tree names every scope below the root.
    root->names = Rc<ScopeNames>::make();

    // Packages that declare signals get scopes of their own before the top.
    elab_package_signals(el, root);

    resolve_package_objects(el, root);

    const std::string_view entity_name = decl_name(db, entity);
    Rc<DeclScope> top = new_instance_scope(root, fmt::format("/{}", entity_name));
    top->set_name(fmt::format(":{}({})", entity_name, decl_name(db, architecture)));
    // The returned row is not kept: the top stays the current scope for the rest of the walk, so
    // what follows is placed below it.
    enter_scope(el, entity_name, top, ScopeKind::design_entity(entity, architecture),
                std::nullopt);

    elab_top_generics(el, entity, top, overrides);

    const sema::EntityData& ent = db.decls[entity].as<sema::EntityData>();
    // The top's ports are signals of the top scope, with their defaults.
    for (sema::DeclId port : ent.ports) elab_object_decl(el, port, top, std::nullopt);

    // The entity comes first, since the architecture sees the entity's declarations. Both share
    // the scope `top`, so values stored by the first call are found by the second.
    elab_block(el, entity, top);
    elab_block(el, architecture, top);

    std::vector<const sema::ConcurrentPart*> vunits;
    if (top_config)
        for (const sema::ConcurrentPart& part : top_config->vunit_parts) vunits.push_back(&part);
    elab_verification_units(el, vunits, architecture, top);

    // Last on purpose: whether an override was used can only be told once all instances have been
    // visited.
    report_unused_overrides(el);
}

}  // namespace vexa::sim
