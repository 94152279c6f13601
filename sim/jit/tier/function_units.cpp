/*
 * Decides when a subprogram called from the interpreter gets compiled code, and makes and installs
 * that code. unit_ready counts calls and work while a unit is Counting, has compile_function
 * translate it once it is hot, and lets a caller enter when the unit is Compiled and its slot
 * holds an address. The code is generated at once or queued; a queued unit is Pending until a
 * later unit_ready finds its record. Bound versions, chain forms and the frame forms of byte-array
 * functions follow the same steps with their own state. They share the tables of JitUnits, keyed
 * by unit number, so what a translation leaves there must be taken or erased before the next step.
 */
#include "sim/jit/tier/function_tier.h"
#include "sim/jit/translate/function_translator.h"

namespace vexa::sim {

// Dereferences the code's subprogram without a test, so it is for subprogram bodies. Callers that
// may hold other code check that field first.
std::string unit_name(const sema::Db& db, const Code& code) {
    return std::string(db.text(db.decls[*code.subprogram].name));
}

namespace {

// Whether `VEXA_JIT_SKIP` names the subprogram `callee` runs: no form of it is compiled (under
// `VEXA_JIT_WHY` a line says so for the functions of word results and procedures).
bool skip_listed(ExecCtx& ctx, Frame& callee) {
    const JitSettings& s = jit::jit_settings();
    if (s.skip.empty()) return false;
    const sema::Db& db = *ctx.interp.db;
    const std::string name = unit_name(db, *callee.code);
    if (!jit::jit_skip_listed(s, name)) return false;
    const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
    const bool procedure = sub && sub->purity == sema::Purity::Procedure && !sub->return_type;
    if (s.why && sub && (procedure || (sub->return_type && word_type(db, *sub->return_type))))
        why_text(fmt::format("[jit] {} not compiled\n", name));
    return true;
}

// Compiles `func` (none: the unit has no code) into `u`, at once or on the background thread.
void install_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, const std::string& name,
                      std::optional<JitFunc> func, std::vector<uint64_t> layout, std::vector<ArrayField> arrays,
                      std::vector<uint8_t> leaves);

}  // namespace

// Translates and compiles the unit, at once or on the background thread.
void compile_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool interpreted) {
    using State = FunctionUnitState::State;
    // Set before any test, so each early return below leaves the unit to the interpreter for good.
    // The paths that succeed or put the decision off overwrite it.
    u.state = State::Never;
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (skip_listed(ctx, callee)) return;
    units.compiled_any = true;
    // Marks the unit as being translated; each way out below has to erase the mark again.
    units.units_compiling.insert(u.unit);
    std::vector<uint64_t> layout;
    std::vector<ArrayField> arrays;
    std::vector<uint8_t> leaves;
    std::optional<JitFunc> func =
        translate_function(ctx, callee, units, u.unit, name, &layout, false, &arrays, &leaves, &u);
    // Asked for by an interpreted call, a direct form whose result length is recorded but not
    // bounded is dropped, together with what the translation noted of its result. The state
    // returns to Counting rather than Never, so a later request with interpreted false can still
    // compile it.
    if (func && interpreted && units.result_lengths.contains(u.unit) && !units.bounded_results.contains(u.unit)) {
        units.result_lengths.erase(u.unit);
        units.open_results.erase(u.unit);
        units.units_compiling.erase(u.unit);
        u.state = State::Counting;
        u.array_direct = true;
        return;
    }
    // A pure function of a scalar or composite result that the direct form refuses may take the
    // frame form.
    if (!func && !callee.code->ops.empty() && !ctx.interp.has_return_identifiers) {
        const sema::Db& db = *ctx.interp.db;
        const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
        // Procedures come this way too when frame_form_procedure accepts them, although they have
        // no result type to test.
        if ((sub && sub->purity == sema::Purity::Pure && sub->return_type &&
             (word_type(db, *sub->return_type) || handed_result_type(db, *sub->return_type))) ||
            frame_form_procedure(ctx, callee))
            func = translate_function(ctx, callee, units, u.unit, name, &layout, true, nullptr, nullptr, &u);
    }
    units.units_compiling.erase(u.unit);
    install_function(ctx, callee, units, u, name, std::move(func), std::move(layout), std::move(arrays),
                     std::move(leaves));
}

namespace {

void install_function(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, const std::string& name,
                      std::optional<JitFunc> func, std::vector<uint64_t> layout, std::vector<ArrayField> arrays,
                      std::vector<uint8_t> leaves) {
    using State = FunctionUnitState::State;
    const JitSettings& s = jit::jit_settings();
    // The translation leaves the entry parameters in a table under the unit's number. They are
    // taken when there is code and erased either way, so that nothing stale stays behind a
    // refusal.
    if (auto p = units.entry_params.find(u.unit); p != units.entry_params.end()) {
        if (func) u.entry = std::move(p->second);
        units.entry_params.erase(p);
    }
    if (!func) return;
    if (method_frame(*ctx.interp.db, callee)) {
        u.object = true;
        u.object_capacity = callee.decl_scope->values.capacity();
        u.object_size = callee.decl_scope->values.size();
        u.object_arrays = std::move(arrays);
    }
    // Entering in the middle needs both a replay entry and a resume limit other than zero; with
    // either one missing, the layout and the leaves serve no resumption.
    u.resumable = func->replay_entry && func->resume_limit != 0;
    u.framed = u.resumable && !may_wait(ctx, *callee.code->subprogram);
    u.resume_layout = std::move(layout);
    // The upper 32 bits of a layout word are compared with kResumeBytes; one such word is enough
    // to mark the unit.
    u.frame_bytes = u.resumable && std::any_of(u.resume_layout.begin(), u.resume_layout.end(),
                                               [](uint64_t w) { return w >> 32 == kResumeBytes; });
    if (u.resumable) u.leaves = std::move(leaves);
    JitModule* module = thread_jit();
    // Both callers set the state to Never beforehand, so returning here without code settles the
    // unit as interpreted.
    if (!module || module->generator_failed()) return;
    const UnitSlot slot = unit_jit_state(units, u.unit);
    if (!slot.has_slot) return;
    // The slot is known before any code exists. unit_ready therefore tests the address in it and
    // not just the pointer.
    u.slot = slot.slot;
    if (jit::jit_ir_named(s, name)) {
        // Standard output is flushed first so that the dump appears after what the design has
        // printed so far.
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    auto info = std::make_shared<UnitInfo>();
    info->name = name;
    info->resumable = u.resumable;
    info->framed = u.framed;
    CompiledUnit templ;
    templ.info = info;
    const uint64_t blocks = func->blocks.size();
    // A version for fixed arguments is named with them: a specialization of the function.
    const std::string traced = u.fixed_text.empty() ? name : fmt::format("{} (version for argument {})", name, u.fixed_text);
    // If compile_later declines, nothing has been moved out of templ yet, and the unit is compiled
    // at once below.
    if (s.background) {
        if (std::optional<PendingCode> pending = module->compile_later(*func)) {
            PendingCompile p;
            p.unit = u.unit;
            p.direct.state = PendingForm::State::Waiting;
            p.direct.trace_name = traced;
            p.direct.blocks = blocks;
            p.direct.templ = std::move(templ);
            p.direct.pending = poll_pending_code(std::move(*pending));
            units.pending.push_back(std::move(p));
            units.in_flight.insert(u.unit);
            // From here unit_ready looks for the unit's code record on each call until the
            // background thread's result has been collected.
            u.state = State::Pending;
            return;
        }
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) {
        // An empty record stands for a failed compile, and the state stays Never.
        install_background_result(units, u.unit, std::nullopt);
        return;
    }
    // Read into a local first: in the call below the shared pointer is moved into a parameter, and
    // C++ does not fix the order in which arguments are evaluated.
    const uint64_t entry = code->address;
    auto [record, prefer_full] = install_compiled_unit(units, u.unit, traced, blocks, false, std::move(templ),
                                                       std::move(code), entry);
    (void)prefer_full;
    install_background_result(units, u.unit, std::move(record));
    u.state = State::Compiled;
}

}  // namespace

// Compiles at once even when background compiling is on, so true means that *slot already holds
// the entry address. On false the slot has not been written here and the state is Never.
bool compile_bound_version(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, uint64_t* slot,
                           size_t bound) {
    using State = FunctionUnitState::State;
    u.state = State::Never;
    JitModule* module = thread_jit();
    if (!module || module->generator_failed() || !callee.code || !callee.code->subprogram) return false;
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (jit::jit_skip_listed(jit::jit_settings(), name)) return false;
    units.compiled_any = true;
    units.units_compiling.insert(u.unit);
    std::vector<uint64_t> layout;
    std::vector<uint8_t> leaves;
    // Its why lines name the places it binds.
    const std::string why_name = u.version ? bound_version_name(*ctx.interp.db, *callee.code->subprogram,
                                                                u.version->places)
                                           : name;
    std::optional<JitFunc> func =
        translate_function(ctx, callee, units, u.unit, why_name, &layout, false, nullptr, &leaves);
    units.units_compiling.erase(u.unit);
    // A bound version is entered through its replay entry, so a function that cannot be resumed is
    // refused here, where compile_function would still install it.
    if (!func || !func->replay_entry || func->resume_limit == 0) return false;
    u.resumable = true;
    u.resume_layout = std::move(layout);
    u.leaves = std::move(leaves);
    if (jit::jit_ir_named(jit::jit_settings(), name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) return false;
    if (jit::jit_settings().trace) {
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: {} blocks, resumable, for {} bound\n", name, func->blocks.size(), bound);
        std::fflush(stderr);
    }
    *slot = code->address;
    u.slot = slot;
    auto info = std::make_shared<UnitInfo>();
    info->name = name;
    info->resumable = true;
    units.compiled_units.push_back(info);
    // The slot holds a bare address. This list keeps a shared owner of the code, so that the
    // address stays valid after this function returns.
    units.version_code.push_back(std::move(code));
    u.state = State::Compiled;
    return true;
}

namespace {

// Compiles chain form `c`'s deferred code, after the deferred forms it calls (whose code the
// background queue then installs first).
bool compile_deferred_chain(JitUnits& units, ChainForm& c) {
    if (!c.deferred || !c.slot) return false;
    // The code is taken out of the form before the forms it uses are visited, which ends cycles.
    // If A uses B and B uses A, A is emptied first, B then finds nothing deferred in A and is
    // compiled, and A follows.
    std::shared_ptr<jit::JitFunc> func = std::move(c.deferred);
    c.deferred.reset();
    // The result for a used form is ignored: one without code leaves its slot empty, which the
    // calling code tests for.
    for (const uint32_t used : c.uses)
        if (auto it = units.chain_forms.find(used); it != units.chain_forms.end())
            compile_deferred_chain(units, it->second);
    JitModule* module = thread_jit();
    // The deferred code has already been given up, so a failure from here on is final: another
    // attempt ends at the first test.
    if (!module || module->generator_failed()) return false;
    const JitSettings& s = jit::jit_settings();
    const std::string& name = c.deferred_name;
    // In the background the slot stays empty until the code is installed; its callers test it
    // and leave the call to the interpreter until then. The caller's own code is queued after
    // this one, so it never arrives first.
    if (s.background) {
        if (std::optional<PendingCode> pending = module->compile_later(*func)) {
            auto info = std::make_shared<UnitInfo>();
            info->name = name;
            info->resumable = true;
            PendingCompile p;
            p.unit = c.unit;
            p.direct.state = PendingForm::State::Waiting;
            p.direct.trace_name = name;
            p.direct.blocks = func->blocks.size();
            p.direct.templ.info = std::move(info);
            p.direct.pending = poll_pending_code(std::move(*pending));
            units.pending.push_back(std::move(p));
            if (!c.deferred_why.empty()) why_text(c.deferred_why);
            // True means that the code is queued; the slot may still be zero at this point.
            return true;
        }
    }
    std::shared_ptr<const CompiledCode> code = module->compile_cached(*func);
    if (!code) return false;
    if (s.trace) {
        std::fflush(stdout);
        fmt::print(stderr, "[jit] {}: {} blocks, resumable\n", name, func->blocks.size());
        std::fflush(stderr);
    }
    if (!c.deferred_why.empty()) why_text(c.deferred_why);
    *c.slot = code->address;
    // Keeps the code alive behind the address just stored in the slot.
    c.code = std::move(code);
    return true;
}

}  // namespace

// False also when nothing is deferred, as on a second call for the same form.
bool compile_chain_code(JitUnits& units, ChainForm& c) { return compile_deferred_chain(units, c); }

bool compile_chain_form(ExecCtx& ctx, Frame& callee, JitUnits& units, ChainForm& c) {
    // Set before the tests, so that a refusal is remembered as well as a success.
    c.tried = true;
    if (!ctx.interp.db || !callee.code || !callee.code->subprogram || ctx.interp.has_return_identifiers) return false;
    JitModule* module = thread_jit();
    if (!module || module->generator_failed()) return false;
    const JitSettings& s = jit::jit_settings();
    const std::string name = unit_name(*ctx.interp.db, *callee.code);
    if (jit::jit_skip_listed(s, name)) return false;
    // The chain form gets a unit number of its own, so its entries in the tables keyed by unit do
    // not mix with those of the function's other forms.
    c.unit = units.next_unit++;
    FunctionTranslator t(ctx, callee, units, c.unit, name);
    t.set_chain();
    units.units_compiling.insert(c.unit);
    // Read before the counter goes up. The outermost form sees 0 and compiles at the end; a
    // callee's form made while t.run() is working sees 1 or more and is only stored.
    const bool inside = units.chain_translating != 0;
    ++units.chain_translating;
    t_quiet_why = s.why;
    std::optional<JitFunc> func = t.run();
    t_quiet_why = false;
    --units.chain_translating;
    units.units_compiling.erase(c.unit);
    // Erased before the result is looked at, so neither a refusal nor a success leaves these notes
    // under the chain form's number.
    units.entry_params.erase(c.unit);
    units.result_lengths.erase(c.unit);
    units.open_results.erase(c.unit);
    if (!func) {
        if (s.why_ops) why_text(fmt::format("[jit] {}: no chain form: {}\n", name, t.chain_refusal()));
        return false;
    }
    const UnitSlot slot = unit_jit_state(units, c.unit);
    if (!slot.has_slot) return false;
    if (jit::jit_ir_named(s, name)) {
        std::fflush(stdout);
        std::fputs(jit::dump_func(*func, name, &runtime_op_name).c_str(), stderr);
        std::fflush(stderr);
    }
    // The lines are put together now, while the translator still exists, but are printed once the
    // code has been compiled or queued.
    c.deferred_why.clear();
    if (s.why_ops)
        for (const auto& [k, callee] : t.chain_nested())
            c.deferred_why += fmt::format("[jit] {}: operation {} calls {} through its chain form\n", name, k, callee);
    if (s.why_ops && func->chain_leave && !t.chain_left().empty())
        c.deferred_why += fmt::format("[jit] {}: the interpreter goes on from operation {}\n", name,
                                      fmt::join(t.chain_left(), ", "));
    // What callers must know of the form is copied out before *func is moved into c.deferred
    // below. Within the copies the order matters too: chain_frame_resumes reads c.leave and
    // c.frame_values, so both have to be set before it runs.
    c.slot = slot.slot;
    c.words = static_cast<uint32_t>(func->saved_vars.size());
    c.outs = t.chain_outs();
    c.leaves = func->chain_leave;
    c.leave = t.chain_leave_words();
    c.bytes = t.chain_byte_words();
    c.lengths = t.chain_byte_lengths();
    c.by_name = t.chain_by_name();
    c.records = t.chain_records();
    c.nested = !t.chain_nested().empty();
    c.frame_values = t.chain_entry_values();
    c.frame_orders = t.chain_entry_orders();
    if (const auto* sub = ctx.interp.db->decls[*callee.code->subprogram].get_if<sema::SubprogramData>())
        c.frame_resumes = chain_frame_resumes(*func, *callee.code, c.leave, c.frame_values,
                                              static_cast<uint32_t>(sub->params.size()));
    c.uses = t.chain_uses();
    c.deferred_name = name;
    c.deferred = std::make_shared<JitFunc>(std::move(*func));
    // Inside a caller's translation, which may still be refused: compiled with the caller's.
    if (inside) return true;
    return compile_deferred_chain(units, c);
}

// Finds or creates the state of a body in a scope, with a small table of recent lookups in front
// of the map. The returned reference and the pointers kept elsewhere need the map's entries to
// stay in place while others are added.
FunctionUnitState& function_unit(JitUnits& units, const void* code, const void* scope) {
    // Shifts bind tighter than exclusive or. For code 0x1000 and scope 0x40 the key is 0x1000 ^
    // 0x8 = 0x1008, and the line below takes 0x100 ^ 0x4 = 0x104 modulo the table size. A
    // collision merely replaces the entry, as a hit compares both pointers.
    const auto key = reinterpret_cast<uintptr_t>(code) ^ reinterpret_cast<uintptr_t>(scope) >> 3;
    JitUnits::RecentUnit& recent = units.recent_functions[(key >> 4 ^ key >> 10) % units.recent_functions.size()];
    // A hit may skip note_unit_caller: this scope was noted when the entry was filled.
    if (recent.code == code && recent.scope == scope) [[likely]]
        return *recent.unit;
    auto [it, fresh] = units.functions.try_emplace({code, unit_scope(code, scope)});
    if (fresh) {
        it->second.unit = units.next_unit++;
        // Keyed by the code alone, so units of one body in different scopes add to the same work
        // counter.
        it->second.work = &units.body_work[code];
    }
    note_unit_caller(units, it->second.unit, scope);
    recent = {code, scope, &it->second};
    return it->second;
}

// Whether the unit of `callee` has code to enter now: counting the call toward compiling it when
// `count` (a skip-listed unit is refused at its first), compiling it when hot, taking a result
// of the background thread.
// While the unit counts, `work` (when given) is set to its work counter.
bool unit_ready(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool count,
                uint64_t** work, bool interpreted) {
    const JitSettings& s = jit::jit_settings();
    using State = FunctionUnitState::State;
    switch (u.state) {
        case State::Never:
            return false;
        case State::Counting:
            if (!count) return false;
            // Looked up at the first counted call alone, which spares later calls the search by
            // name.
            if (u.calls == 0 && skip_listed(ctx, callee)) {
                u.state = State::Never;
                return false;
            }
            // With a hot setting of 3, the first three counted calls take calls to 3 and the
            // fourth is the first that may compile. It must also have done enough work;
            // open_run_hot gives a second chance to a run without a stop time (UINT64_MAX).
            if (u.calls < s.hot ||
                (!hot_enough(units, *u.work, ctx.interp.run_work, s.hot_work, ctx.kernel.now, ctx.kernel.stop_time) &&
                 (ctx.kernel.stop_time != UINT64_MAX ||
                  !open_run_hot(units, *u.work, u.calls, ctx.interp.run_work, s.hot_work)))) {
                // Stops at the largest value: wrapping to 0 would start the count again and repeat
                // the skip-list lookup.
                if (u.calls < UINT32_MAX) ++u.calls;
                if (work) *work = u.work;
                return false;
            }
            compile_function(ctx, callee, units, u, interpreted);
            // Compiling may have left the unit Pending, Never or back in Counting; in each case
            // this call stays with the interpreter.
            if (u.state != State::Compiled) return false;
            break;
        case State::Pending:
            if (!units.pending.empty() && !units.busy) collect_background_compiles(units);
            // A record that is present but empty means that the background compile failed, which
            // settles the unit as Never.
            if (auto rec = units.code_records.find(u.unit); rec != units.code_records.end()) {
                u.state = rec->second ? State::Compiled : State::Never;
                break;
            }
            return false;
        case State::Compiled:
            break;
    }
    return u.state == State::Compiled && u.slot && *u.slot != 0;
}


// The interpreter's call of a function returning a byte array whose direct form serves compiled
// callers: its frame form (`JitUnits::byte_frames`), translated once the function is `hot` (or
// after the calls that make a unit hot), is entered on the callee's frame when its code is ready.
void enter_byte_frame(ExecCtx& ctx, Frame& callee, JitUnits& units, FunctionUnitState& u, bool hot) {
    // The entry is looked up once and its address kept in the direct form's state. Both forms
    // share the body's work counter but have separate states, so a refusal here does not affect
    // the direct form.
    if (!u.byte_frame) {
        auto [it, fresh] =
            units.byte_frames.try_emplace({callee.code.get(), unit_scope(callee.code.get(), callee.decl_scope.get())});
        if (fresh) {
            it->second.unit = units.next_unit++;
            it->second.work = &units.body_work[callee.code.get()];
        }
        u.byte_frame = &it->second;
    }
    FunctionUnitState& f = *u.byte_frame;
    note_unit_caller(units, f.unit, callee.decl_scope.get());
    if (f.state == FunctionUnitState::State::Counting) {
        // Counts before comparing, unlike unit_ready: with a hot setting of 3 the third call
        // already translates. A call with hot set skips the count altogether.
        if (!hot && ++f.calls < jit::jit_settings().hot) return;
        // Translation is tried once; each refusal below leaves the frame form Never.
        f.state = FunctionUnitState::State::Never;
        const sema::Db& db = *ctx.interp.db;
        const auto* sub = db.decls[*callee.code->subprogram].get_if<sema::SubprogramData>();
        if (!sub || sub->purity != sema::Purity::Pure || callee.code->ops.empty() || ctx.interp.has_return_identifiers)
            return;
        const std::string name = unit_name(db, *callee.code);
        std::vector<uint64_t> layout;
        std::optional<JitFunc> func = translate_function(ctx, callee, units, f.unit, name, &layout, true, nullptr, nullptr, &f);
        install_function(ctx, callee, units, f, name, std::move(func), std::move(layout), {}, {});
    }
    // Passes false because the calls were counted above; a Pending form still gets its background
    // result collected here. Until its code can be entered and resumed, the callee's frame is left
    // as it is and the interpreter runs it.
    if (unit_ready(ctx, callee, units, f, false) && f.resumable) callee.jit_unit = &f;
}

}  // namespace vexa::sim
