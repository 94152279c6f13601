// Callee facts cached per run: body code, may-wait, native kinds, call plans, the unit registry
// and the owners of declarative regions.

#include "sim/interp/subprograms.h"

#include <variant>

#include <fmt/format.h>

#include "sim/interp/calls.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/native.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sim {

using sema::Db;

namespace {

const sema::SubprogramData* subprogram_of(const Db& db, DeclId d) {
    return db.decls[d].get_if<sema::SubprogramData>();
}

bool has_vhdl_body(const sema::SubprogramData& s) {
    return s.body.kind == sema::SubprogramImplKind::Body && s.body.body;
}

// The compiled-code cell of `callee`, shared by all its plans (never filled in this build).
Rc<NativeCell> compiled_code_cell(Interp& interp, DeclId callee) {
    auto& cells = interp.call_caches.compiled_cells;
    if (Rc<NativeCell>* c = cells.find(callee)) return *c;
    Rc<NativeCell> c = Rc<NativeCell>::make();
    cells[callee] = c;
    return c;
}

// The package declaration that owns `d` (through enclosing subprograms); none outside packages.
std::optional<DeclId> owning_package(Interp& interp, DeclId d) {
    const Db& db = *interp.db;
    const auto& owners = decl_library_map(interp);
    RegionId r = db.decls[d].region;
    // Every step goes one declaration outward, so the walk is bounded by the nesting.
    for (size_t guard = 0; guard < db.decls.size(); ++guard) {
        const auto o = owners.find(r);
        if (o == owners.end()) return std::nullopt;
        if (db.decls[o->second].kind() == sema::DeclKind::Package) return o->second;
        r = db.decls[o->second].region;
    }
    return std::nullopt;
}

// Whether `d` is declared in a package (or its body) of a library, not nested in another unit,
// whose declarations hold no generic: its body names nothing of a caller's scope.
bool scope_free_subprogram(Interp& interp, DeclId d) {
    const Db& db = *interp.db;
    if (db.generic_subprograms.contains(d)) return false;
    RegionId r = db.decls[d].region;
    const sema::Region* reg = &db.regions[r];
    if (reg->kind == sema::RegionKind::PackageBody) {
        if (!reg->completes) return false;
        r = *reg->completes;
        reg = &db.regions[r];
    }
    if (reg->kind != sema::RegionKind::Package || db.package_instances.contains(r)) return false;
    const auto& owners = decl_library_map(interp);
    const auto owner = owners.find(r);
    if (owner == owners.end() || db.generic_packages.contains(owner->second)) return false;
    if (reg->parent && db.regions[*reg->parent].kind != sema::RegionKind::Library &&
        db.regions[*reg->parent].kind != sema::RegionKind::Root)
        return false;
    for (const DeclId x : reg->decls) {
        const auto* o = db.decls[x].get_if<sema::ObjectData>();
        if (o && o->interface != sema::InterfaceKind::None) return false;
    }
    return true;
}

// The integer program of a body that is nothing but `return` of it, when every parameter is
// an integer checked by range and the body has no slots of its own; null otherwise.
const Prog* short_body(const CallPlan& plan) {
    const Code& code = *plan.code;
    if (plan.params.size() > kMaxShortParams || code.ops.size() != 2 || code.loop_states != 0 ||
        !code.slots || code.slots->size() != plan.params.size())
        return nullptr;
    for (const ParamCheck& c : plan.checks)
        if (!std::holds_alternative<check::Int>(c)) return nullptr;
    const auto* ret = code.ops[0].get_if<op::Return>();
    if (!ret || !ret->value || code.ops[1].tag() != CodeOpTag::End) return nullptr;
    const auto* p = ret->value->get_if<lx::ProgNode>();
    return p ? &p->prog : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Body code and may-wait

std::expected<Rc<Code>, std::string> subprogram_code(Interp& interp, DeclId d) {
    if (const auto c = interp.subprogram_codes.find(d); c != interp.subprogram_codes.end())
        return c->second;
    const Db& db = *interp.db;
    const sema::SubprogramData* s = subprogram_of(db, d);
    if (!s || !has_vhdl_body(*s)) return std::unexpected(std::string(kNoBody));
    const sema::StmtBody& body = *s->body.body;
    const std::vector<DeclId> params = sema::body_parameters(db, body);
    Rc<Code> code = build_code(db, params, body.declarations, body.statements, nullptr);
    code->file = body.file ? *body.file : sema::decl_file(db, d);
    code->subprogram = d;
    const std::optional<sema::Symbol> lib = library_of_decl(interp, d);
    code->ieee = lib && db.text(*lib) == "ieee";
    code->scope_free = scope_free_subprogram(interp, d);
    interp.subprogram_codes[d] = code;
    return code;
}

bool may_wait(ExecCtx& ctx, DeclId d) {
    Interp& interp = ctx.interp;
    if (const auto w = interp.may_wait_cache.find(d); w != interp.may_wait_cache.end())
        return w->second;
    interp.may_wait_cache[d] = false;
    const sema::SubprogramData* s = subprogram_of(*interp.db, d);
    bool answer = false;
    if (s && has_vhdl_body(*s)) {
        auto code = subprogram_code(interp, d);
        if (!code) {
            answer = true;
        } else {
            for (const CodeOp& op : (*code)->ops) {
                if (op.tag() == CodeOpTag::Wait) {
                    answer = true;
                    break;
                }
                if (const auto* call = op.get_if<op::Call>(); call && may_wait(ctx, call->proc)) {
                    answer = true;
                    break;
                }
            }
        }
    }
    interp.may_wait_cache[d] = answer;
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Native kinds

uint32_t native_kind(Interp& interp, DeclId d) {
    std::vector<uint32_t>& kinds = interp.call_caches.native_kinds;
    if (d.value < kinds.size() && (kinds[d.value] & 0xFF) != kNativeUnknown) [[likely]]
        return kinds[d.value];
    uint32_t kind = kNativeNone;
    if (!no_native_setting()) {
        if (const std::optional<std::string> package = ieee_package_name(interp, d))
            if (const std::optional<NativeKind> k = select_native(*interp.db, *package, d))
                kind = k->word();
    }
    if (d.value >= kinds.size())
        kinds.resize(std::max<size_t>(interp.db->decls.size(), size_t(d.value) + 1), kNativeUnknown);
    kinds[d.value] = kind;
    return kind;
}

std::string call_depth_message(const Db& db, DeclId callee, uint64_t depth) {
    return fmt::format(
        "the call of `{}` would nest {} calls deep, more than the interpreter allows: is a "
        "recursion endless?",
        db.text(db.decls[callee].name), depth);
}

bool has_return_identifier(const Interp& interp, DeclId f) {
    if (!interp.has_return_identifiers) return false;
    for (const auto& [ty, func] : interp.db->return_subtypes)
        if (func == f) return true;
    return false;
}

const CalleeRow& callee_row(Interp& interp, DeclId d) {
    CallCaches& caches = interp.call_caches;
    std::vector<CalleeRow>& rows = caches.callee_rows;
    if (d.value < rows.size() && rows[d.value].state != CalleeRow::kUnknown) [[likely]]
        return rows[d.value];
    const sema::Db& db = *interp.db;
    CalleeRow row;
    row.state = CalleeRow::kOther;
    if (const auto* sub =
            d.value < db.decls.size() ? db.decls[d].get_if<sema::SubprogramData>() : nullptr) {
        switch (sub->body.kind) {
            case sema::SubprogramImplKind::Predefined:
                row.state = CalleeRow::kPredefined;
                row.op = static_cast<uint8_t>(sub->body.op);
                if (sub->body.op == sema::PredefOp::Native) row.flags |= CalleeRow::kNativePredefined;
                break;
            case sema::SubprogramImplKind::Body:
                row.state = CalleeRow::kBody;
                row.region = sub->body.body->region;
                break;
            case sema::SubprogramImplKind::None:
                row.state = CalleeRow::kNoBody;
                break;
        }
        if (sub->is_function()) row.flags |= CalleeRow::kFunction;
        if (sub->purity == sema::Purity::Impure) row.flags |= CalleeRow::kImpure;
        if (in_builtin_env_unit(db, d)) row.flags |= CalleeRow::kBuiltinEnv;
        if (has_return_identifier(interp, d)) row.flags |= CalleeRow::kReturnIdentifier;
        if (sub->return_type) row.return_type = *sub->return_type;
        row.first_formal = static_cast<uint32_t>(caches.callee_formals.size());
        row.formal_count = static_cast<uint32_t>(sub->params.size());
        for (DeclId p : sub->params) {
            CalleeFormal f{p, sema::kUniversalInteger, ObjectClass::Constant, 0};
            if (const auto* o = db.decls[p].get_if<sema::ObjectData>()) {
                f.type = o->type;
                f.cls = o->cls;
                f.mode = static_cast<uint8_t>(o->mode);
                if (o->default_value) f.default_value = *o->default_value;
            }
            caches.callee_formals.push_back(f);
        }
    }
    if (d.value >= rows.size())
        rows.resize(std::max<size_t>(db.decls.size(), size_t(d.value) + 1));
    rows[d.value] = row;
    return rows[d.value];
}

// ---------------------------------------------------------------------------------------------
// Call plans

std::optional<Rc<CallPlan>> compile_callee(ExecCtx& ctx, DeclId callee, std::span<const LArg> args,
                                           Frame& caller) {
    Interp& interp = ctx.interp;
    const Db& db = *interp.db;
    const sema::SubprogramData* s = subprogram_of(db, callee);
    if (!s || !has_vhdl_body(*s) || s->params.size() != args.size()) return std::nullopt;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!std::holds_alternative<lx::ActualArg>(args[i].kind)) continue;
        const auto* o = db.decls[s->params[i]].get_if<sema::ObjectData>();
        if (!o || o->mode != sema::Mode::In ||
            (o->cls != ObjectClass::Constant && o->cls != ObjectClass::Variable))
            return std::nullopt;
    }
    auto code = subprogram_code(interp, callee);
    if (!code) return std::nullopt;
    Rc<CallPlan> plan = Rc<CallPlan>::make();
    plan->func = callee;
    plan->code = std::move(*code);
    plan->region = s->body.body->region;
    plan->native = compiled_code_cell(interp, callee);
    for (DeclId p : s->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        const TypeId t = o ? o->type : sema::kUniversalInteger;
        plan->params.emplace_back(p, t);
        plan->checks.push_back(argument_check(ctx, t, caller));
    }
    return plan;
}

std::optional<Rc<CallPlan>> compile_call_target(ExecCtx& ctx, DeclId callee,
                                                std::span<const LArg> args, Frame& caller) {
    Interp& interp = ctx.interp;
    const Db& db = *interp.db;
    const sema::SubprogramData* s = subprogram_of(db, callee);
    if (!s || !has_vhdl_body(*s) || !s->is_function()) return std::nullopt;
    const uint32_t native = native_kind(interp, callee);
    if (may_ask_call_path(interp, callee) || has_return_identifier(interp, callee))
        return std::nullopt;
    if (args.size() != s->params.size()) return std::nullopt;
    if ((native & 0xFF) != kNativeNone) {
        // The kernel takes the arguments as the general route evaluates them.
        if (interp.has_return_identifiers) return std::nullopt;
        Rc<CallPlan> plan = Rc<CallPlan>::make();
        plan->func = callee;
        plan->region = s->body.body->region;
        plan->ret = s->return_type;
        plan->impure = s->purity == sema::Purity::Impure;
        plan->native_word = native;
        return plan;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const auto* o = db.decls[s->params[i]].get_if<sema::ObjectData>();
        if (!o || o->cls != ObjectClass::Constant || o->mode != sema::Mode::In) return std::nullopt;
        if (std::holds_alternative<lx::FixedArg>(args[i].kind)) return std::nullopt;
    }
    auto code = subprogram_code(interp, callee);
    if (!code) return std::nullopt;
    Rc<CallPlan> plan = Rc<CallPlan>::make();
    plan->func = callee;
    plan->code = std::move(*code);
    plan->region = s->body.body->region;
    plan->native = compiled_code_cell(interp, callee);
    plan->ret = s->return_type;
    plan->impure = s->purity == sema::Purity::Impure;
    for (DeclId p : s->params) {
        const TypeId t = db.decls[p].as<sema::ObjectData>().type;
        plan->params.emplace_back(p, t);
        plan->checks.push_back(argument_check(ctx, t, caller));
    }
    if (const Prog* body = short_body(*plan)) {
        plan->short_body = body;
        auto f = std::make_shared<Frame>();
        f->scope = take_pooled_scope(plan->code->slots);
        plan->short_frame = std::move(f);
    }
    return plan;
}

bool may_ask_call_path(const Interp& interp, DeclId callee) {
    if (!interp.vhdl2019) return false;
    const Db& db = *interp.db;
    const sema::SubprogramData* s = subprogram_of(db, callee);
    if (!s) return false;
    const bool runs = has_vhdl_body(*s) || in_builtin_env_unit(db, callee) ||
                      (s->is_predefined() && s->body.op == sema::PredefOp::Native);
    if (!runs) return false;
    for (DeclId p : s->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        if (o && o->cls == ObjectClass::Variable &&
            (o->mode == sema::Mode::Out || o->mode == sema::Mode::Inout))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Registries

namespace {

// The registered scope whose path is `path` (ignoring case), of that hash.
const Rc<DeclScope>* find_unit(const Interp& interp, std::string_view path, uint64_t hash) {
    const auto first = interp.unit_scope_index.find(hash);
    for (uint32_t i = first != interp.unit_scope_index.end() ? first->second : UINT32_MAX; i != UINT32_MAX; i = interp.next_unit_scope[i])
        if (sema::ascii_iequal(interp.unit_scopes[i]->path(), path)) return &interp.unit_scopes[i];
    return nullptr;
}

// The same for the path of `scope`: a scope of the same node matches without its text.
bool unit_registered(const Interp& interp, const DeclScope& scope, uint64_t hash) {
    const auto first = interp.unit_scope_index.find(hash);
    if (first == interp.unit_scope_index.end()) return false;
    for (uint32_t i = first->second; i != UINT32_MAX; i = interp.next_unit_scope[i]) {
        const DeclScope& other = *interp.unit_scopes[i];
        if (other.names.get() == scope.names.get() && other.path_id == scope.path_id) return true;
    }
    return find_unit(interp, scope.path(), hash) != nullptr;
}

}  // namespace

void register_unit_name(Interp& interp, Rc<DeclScope> scope) {
    const uint64_t hash = scope->names ? scope->names->lower_path_hash(scope->path_id)
                                       : lower_path_hash(std::string_view());
    if (unit_registered(interp, *scope, hash)) return;
    const auto index = static_cast<uint32_t>(interp.unit_scopes.size());
    uint32_t& first = interp.unit_scope_index.try_emplace(hash, UINT32_MAX).first->second;
    interp.next_unit_scope.push_back(first);
    first = index;
    interp.unit_scopes.push_back(std::move(scope));
}

Rc<DeclScope> registered_unit(const Interp& interp, std::string_view path) {
    const Rc<DeclScope>* found = find_unit(interp, path, lower_path_hash(path));
    return found ? *found : Rc<DeclScope>();
}

const platform::HashMap<RegionId, DeclId>& decl_library_map(Interp& interp) {
    auto& owners = interp.call_caches.region_owners;
    if (owners) return *owners;
    const Db& db = *interp.db;
    platform::HashMap<RegionId, DeclId> map;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const DeclId d(i);
        const sema::Decl& decl = db.decls[d];
        if (const auto* p = decl.get_if<sema::PackageData>()) {
            map.try_emplace(p->region, d);
        } else if (const auto* s = decl.get_if<sema::SubprogramData>()) {
            if (s->scope) map.try_emplace(*s->scope, d);
            if (has_vhdl_body(*s)) map.try_emplace(s->body.body->region, d);
        }
    }
    for (uint32_t i = 0; i < db.regions.size(); ++i) {
        const RegionId r(i);
        if (map.contains(r)) continue;
        const std::optional<RegionId> parent = db.regions[r].parent;
        if (!parent) continue;
        const auto it = map.find(*parent);
        if (it == map.end() || db.decls[it->second].kind() != sema::DeclKind::Package) continue;
        const DeclId package = it->second;
        map.try_emplace(r, package);
    }
    owners.emplace(std::move(map));
    return *owners;
}

std::optional<sema::Symbol> library_of_decl(Interp& interp, DeclId d) {
    const std::optional<DeclId> package = owning_package(interp, d);
    if (!package) return std::nullopt;
    const Db& db = *interp.db;
    for (const sema::DesignLibrary& lib : db.libraries) {
        for (const auto& [name, unit] : lib.units)
            if (unit == *package) return lib.name;
        // Subprograms of a package body belong to the body's library too.
        for (const auto& [name, body] : lib.package_bodies)
            if (body == *package) return lib.name;
    }
    return std::nullopt;
}

std::optional<std::string> ieee_package_name(Interp& interp, DeclId d) {
    const std::optional<sema::Symbol> lib = library_of_decl(interp, d);
    const Db& db = *interp.db;
    if (!lib || db.text(*lib) != "ieee") return std::nullopt;
    const std::optional<DeclId> package = owning_package(interp, d);
    if (!package) return std::nullopt;
    return sema::ascii_lower(db.text(db.decls[*package].name));
}

bool is_logic_condition(Interp& interp, DeclId f) {
    if (const bool* known = interp.logic_conditions.get(f)) return *known;
    const Db& db = *interp.db;
    const bool yes = db.text(db.decls[f].name) == "\"??\"" &&
                     ieee_package_name(interp, f) == "std_logic_1164";
    interp.logic_conditions[f] = yes;
    return yes;
}

bool is_constant_object(const Interp& interp, DeclId d) {
    const auto* o = interp.db->decls[d].get_if<sema::ObjectData>();
    return o && o->cls == sema::ObjectClass::Constant;
}

bool is_package_constant(Interp& interp, DeclId d) {
    const Db& db = *interp.db;
    const auto* o = db.decls[d].get_if<sema::ObjectData>();
    if (!o || o->cls != sema::ObjectClass::Constant || o->interface != sema::InterfaceKind::None) return false;
    const DeclId* owner = decl_library_map(interp).get(db.decls[d].region);
    return owner && db.decls[*owner].kind() == sema::DeclKind::Package;
}

}  // namespace vexa::sim
