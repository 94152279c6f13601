#include "sim/interp/interp.h"

#include <charconv>

#include <fmt/format.h>

#include "kernel/kernel.h"
#include "sim/interp/switches.h"
#include "sim/vprof.h"
#include "sim/interp/assign.h"
#include "sim/interp/files.h"
#include "sim/interp/psl_state.h"
#include "sim/interp/statements.h"
#include "sim/interp/std_dispatch.h"
#include "sim/jit/units.h"
#include "sim/value_parts.h"
#include "vhdl-sema/design.h"

namespace vexa::sim {

// ---------------------------------------------------------------------------------------------
// Environment switches

uint64_t parse_step_budget(std::optional<std::string_view> text) {
    if (!text) return kDefaultStepBudget;
    std::string_view t = *text;
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return kDefaultStepBudget;
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return kDefaultStepBudget;
    return v == 0 ? UINT64_MAX : v;  // 0: no limit
}

namespace {
// Constant-initialised, so that reading it costs no initialisation guard.
constinit thread_local EngineSwitches t_switches;
thread_local const std::atomic<uint32_t>* t_stop_request = nullptr;
}  // namespace

constinit thread_local uint64_t detail::t_step_budget = kDefaultStepBudget;

const EngineSwitches& engine_switches() { return t_switches; }

void set_engine_switches(const EngineSwitches& switches) {
    t_switches = switches;
    detail::t_step_budget = switches.step_budget;
    vprof_detail::mode = -1;  // read again from the new switches
}

EngineSwitches parse_engine_switches(SwitchLookup lookup) {
    EngineSwitches s;
    s.step_budget = parse_step_budget(lookup("VEXA_STEP_BUDGET"));
    s.trace_ops = lookup("VEXA_TRACE_OPS").has_value();
    s.gc = parse_gc_mode(lookup("VEXA_GC"));
    if (std::optional<std::string_view> v = lookup("VEXA_VPROF")) s.vprof = *v == "2" ? 2 : 1;
    s.vprof_rows = parse_vprof_rows(lookup("VEXA_VPROF_ROWS"));
    s.no_native = lookup("VEXA_NO_NATIVE").has_value();
    s.native_log = lookup("VEXA_NATIVE_LOG").has_value();
    s.no_triggers = lookup("VEXA_NO_TRIGGERS").has_value();
    return s;
}

void set_stop_request(const std::atomic<uint32_t>* request) { t_stop_request = request; }

StopSeen stop_request_seen(kernel::KernelState& kernel) {
    const std::atomic<uint32_t>* request = t_stop_request;
    if (request == nullptr) return StopSeen::None;
    const uint32_t word = request->load(std::memory_order_relaxed);
    if ((word >> 8) != 0) {
        if (!kernel.stop_requested) kernel.interrupted_process = kernel.current_process;
        kernel.stop_requested = true;
        return StopSeen::Stop;
    }
    return (word & 1) != 0 ? StopSeen::Pause : StopSeen::None;
}

void set_step_budget(uint64_t budget) {
    t_switches.step_budget = budget;
    detail::t_step_budget = budget;
}

bool trace_ops_setting() { return t_switches.trace_ops; }

GcMode parse_gc_mode(std::optional<std::string_view> text) {
    if (text == "off") return GcMode::Off;
    if (text == "check") return GcMode::Check;
    return GcMode::On;
}

GcMode gc_mode_setting() { return t_switches.gc; }

uint32_t vprof_setting() { return t_switches.vprof; }

bool no_native_setting() { return t_switches.no_native; }

// ---------------------------------------------------------------------------------------------
// Per-thread pools

namespace {

constexpr size_t kPoolLimit = 64;
constexpr size_t kMaxPooledSlots = 256;
constexpr size_t kMaxPooledLoops = 64;

// Set when the thread's pools are being destroyed: releases then free directly.
thread_local bool t_pools_gone = false;

struct Pools {
    std::vector<Rc<Scope>> scopes;
    std::vector<std::vector<std::optional<Value>>> slot_lists;
    std::vector<std::vector<LoopState>> loop_lists;
    // Links to callers' scopes and call path steps, emptied.
    std::vector<Rc<FrameLink>> links;
    std::vector<Rc<CallPathNode>> path_nodes;

    Pools() {
        scopes.reserve(kPoolLimit);
        slot_lists.reserve(kPoolLimit);
        loop_lists.reserve(kPoolLimit);
        links.reserve(kPoolLimit);
        path_nodes.reserve(kPoolLimit);
    }
    ~Pools() {
        t_pools_gone = true;
        scopes.clear();
        slot_lists.clear();
        loop_lists.clear();
        links.clear();
        path_nodes.clear();
    }
};

Pools& pools() {
    thread_local Pools p;
    return p;
}

// An emptied object from `pool`, or a new one.
template <class T>
Rc<T> take_pooled(std::vector<Rc<T>>& pool) {
    if (pool.empty()) return Rc<T>::make();
    Rc<T> r = std::move(pool.back());
    pool.pop_back();
    return r;
}

}  // namespace

Scope::~Scope() {
    if (t_pools_gone || slots.capacity() > kMaxPooledSlots) return;
    slots.clear();
    Pools& p = pools();
    if (p.slot_lists.size() < kPoolLimit) p.slot_lists.push_back(std::move(slots));
}

Rc<Scope> take_pooled_scope(Rc<SlotMap> layout) {
    const uint32_t n = layout ? layout->size() : 0;
    Pools& p = pools();
    if (!p.scopes.empty()) {
        Rc<Scope> s = std::move(p.scopes.back());
        p.scopes.pop_back();
        VEXA_CHECK(s.unique(), "a pooled scope is not shared");
        s->slots.resize(n);
        s->layout = std::move(layout);
        return s;
    }
    std::vector<std::optional<Value>> list;
    if (!p.slot_lists.empty()) {
        list = std::move(p.slot_lists.back());
        p.slot_lists.pop_back();
    }
    list.resize(n);
    Rc<Scope> s = Rc<Scope>::make();
    s->slots = std::move(list);
    s->layout = std::move(layout);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Scope lookups

namespace {

std::optional<uint32_t> layout_slot(const Scope& s, DeclId decl) {
    if (!s.layout) return std::nullopt;
    return s.layout->find(decl);
}

}  // namespace

std::optional<Value> scope_lookup_decl(const Scope& s, DeclId decl) {
    if (auto slot = layout_slot(s, decl)) return scope_get_slot(s, *slot);
    if (const Value* v = s.extra.find(decl)) return *v;
    return std::nullopt;
}

void scope_set_decl(Scope& s, DeclId decl, Value v) {
    if (auto slot = layout_slot(s, decl)) {
        scope_set_slot(s, *slot, std::move(v));
        return;
    }
    s.extra[decl] = std::move(v);
}

bool scope_has_decl(const Scope& s, DeclId decl) {
    if (auto slot = layout_slot(s, decl)) return scope_slot(s, *slot).has_value();
    return s.extra.contains(decl);
}

std::optional<bool> scope_decl_is_array(const Scope& s, DeclId decl) {
    const Value* v = nullptr;
    if (auto slot = layout_slot(s, decl)) {
        const auto& entry = scope_slot(s, *slot);
        if (entry) v = &*entry;
    } else {
        v = s.extra.find(decl);
    }
    if (!v) return std::nullopt;
    return v->is_array();
}

std::expected<void, std::string> scope_store_array_element(Scope& s, uint32_t slot,
                                                           int64_t index, Value v) {
    VEXA_CHECK_INDEX(slot, s.slots.size(), "scope slot");
    std::optional<Value>& entry = s.slots[slot];
    if (!entry || !entry->is_array()) return std::unexpected(std::string("not an array"));
    return store_local_array_element(entry, index, std::move(v));
}

// ---------------------------------------------------------------------------------------------
// Declaration scopes

DeclScope::~DeclScope() {
    if (registry) registry->erase(reinterpret_cast<uintptr_t>(this));
}

namespace {

std::string colons(std::string_view t) {
    std::string out(t);
    for (char& c : out)
        if (c == '/') c = ':';
    return out;
}

}  // namespace

namespace {

constexpr uint64_t kLowerPathSeed = 0x51ed270b27c5a8f3ull;

uint64_t lower_piece_hash(std::string_view piece) {
    uint64_t h = 0x2545f4914f6cdd1dull;
    char chunk[64];
    while (!piece.empty()) {
        const size_t n = std::min(piece.size(), sizeof chunk);
        for (size_t i = 0; i < n; ++i) {
            const char c = piece[i];
            chunk[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        h = platform::hash_combine(h, platform::hash_bytes(chunk, n));
        piece.remove_prefix(n);
    }
    return h;
}

}  // namespace

uint64_t lower_path_hash(uint64_t h, std::string_view text) {
    for (;;) {
        const size_t cut = text.find('/');
        h = platform::hash_combine(h, lower_piece_hash(text.substr(0, cut)));
        if (cut == std::string_view::npos) return h;
        text.remove_prefix(cut + 1);
    }
}

uint64_t lower_path_hash(std::string_view path) {
    return lower_path_hash(kLowerPathSeed, path);
}

uint64_t ScopeNames::lower_path_hash(kernel::PathId id) const {
    if (lower_hashes_.size() < paths.size()) lower_hashes_.resize(paths.size(), 0);
    // The nodes without a hash from `id` up, then theirs from the top down; a child of the root
    // starts from the seed, as its text has no separator before it.
    std::vector<uint32_t> missing;
    for (uint32_t at = id.value; at != 0 && lower_hashes_[at] == 0;
         at = paths.parent(kernel::PathId(at)).value)
        missing.push_back(at);
    if (lower_hashes_[0] == 0) lower_hashes_[0] = sim::lower_path_hash(std::string_view());
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const uint32_t parent = paths.parent(kernel::PathId(*it)).value;
        const uint64_t from = parent == 0 ? kLowerPathSeed : lower_hashes_[parent];
        const uint64_t h = sim::lower_path_hash(from, paths.segment(kernel::PathId(*it)));
        lower_hashes_[*it] = h == 0 ? 1 : h;
    }
    return lower_hashes_[id.value];
}

std::string ScopeNames::text(const kernel::PathTree& tree, kernel::PathId id, Last& last) {
    if (id != last.id) {
        if (last.id != kernel::PathId(UINT32_MAX) && id != kernel::PathTree::kRoot &&
            tree.parent(id) == last.id) {
            if (last.id != kernel::PathTree::kRoot) last.text.push_back(tree.separator());
            last.text.append(tree.segment(id));
        } else {
            last.text = tree.text(id);
        }
        last.id = id;
    }
    return last.text;
}

void DeclScope::set_path(std::string_view text) {
    if (!names) {
        if (text.empty()) return;
        names = Rc<ScopeNames>::make();
    }
    path_id = names->paths.intern(text);
}

void DeclScope::set_name(std::string_view text) {
    if (!names) {
        if (text.empty()) return;
        names = Rc<ScopeNames>::make();
    }
    name_id = names->names.intern(text);
}

Rc<DeclScope> new_instance_scope(Rc<DeclScope> parent, std::string path) {
    Rc<DeclScope> s = Rc<DeclScope>::make();
    if (parent && parent->names) {
        s->names = parent->names;
        const std::string parent_path = parent->path();
        if (path == parent_path) {
            s->path_id = parent->path_id;
            s->name_id = parent->name_id;
        } else if (std::string_view(path).starts_with(parent_path)) {
            s->set_path(path);
            s->set_name(parent->name() + colons(std::string_view(path).substr(parent_path.size())));
        } else {
            s->set_path(path);
            s->set_name(colons(path));
        }
    } else {
        // A parent without names has the empty path, a prefix of every path.
        s->set_path(path);
        s->set_name(colons(path));
    }
    s->parent = std::move(parent);
    return s;
}

const std::string& ProcessInfo::name() const {
    if (!name_text_) name_text_ = names_ ? names_->path_text(name_id_) : std::string();
    return *name_text_;
}

std::string ProcessInfo::name_text() const {
    if (name_text_) return *name_text_;
    return names_ ? names_->path_text(name_id_) : std::string();
}

void ProcessInfo::set_name(Rc<ScopeNames> names, kernel::PathId id) {
    names_ = std::move(names);
    name_id_ = id;
    name_text_.reset();
}

void ProcessInfo::set_name(std::string text) {
    names_ = Rc<ScopeNames>();
    name_text_ = std::move(text);
}

std::string process_path_name(const ProcessInfo& process) {
    if (!process.scope) return std::string();
    return fmt::format("{}:{}", colons(process.scope->path()), process.label);
}

std::string process_instance_name(const ProcessInfo& process) {
    if (!process.scope) return std::string();
    return fmt::format("{}:{}", process.scope->name(), process.label);
}

Rc<DeclScope> new_inner_scope(Rc<DeclScope> parent) {
    Rc<DeclScope> s = Rc<DeclScope>::make();
    if (parent) {
        s->names = parent->names;
        s->path_id = parent->path_id;
        s->name_id = parent->name_id;
    }
    s->parent = std::move(parent);
    return s;
}

Rc<DeclScope> new_child_scope(Rc<DeclScope> parent, std::string_view segment) {
    // A segment holding a '/' is split as its whole path is, so that a path's prefixes stay
    // its ancestors in the tree.
    if (!parent->names || parent->path_id == kernel::PathTree::kRoot ||
        parent->name_id == kernel::PathTree::kRoot || segment.find('/') != std::string_view::npos)
        return new_instance_scope(parent, fmt::format("{}/{}", parent->path(), segment));
    Rc<DeclScope> s = Rc<DeclScope>::make();
    s->names = parent->names;
    s->path_id = s->names->paths.child(parent->path_id, segment);
    s->name_id = s->names->names.child(parent->name_id, colons(segment));
    s->parent = std::move(parent);
    return s;
}

Rc<DeclScope> new_same_path_scope(Rc<DeclScope> parent) {
    if (!parent->names) return new_instance_scope(parent, parent->path());
    Rc<DeclScope> s = Rc<DeclScope>::make();
    s->names = parent->names;
    s->path_id = parent->path_id;
    s->name_id = parent->name_id;
    s->parent = std::move(parent);
    return s;
}

bool decl_scope_assign(DeclScope& scope, DeclId decl, Value v) {
    for (DeclScope* s = &scope; s; s = s->parent.get()) {
        if (Value* slot = s->values.find(decl)) {
            *slot = std::move(v);
            return true;
        }
    }
    return false;
}

std::expected<PartStore, std::string> decl_scope_store_part(DeclScope& scope, DeclId decl,
                                                            std::span<const Place> places,
                                                            Value v) {
    for (DeclScope* s = &scope; s; s = s->parent.get()) {
        Value* slot = s->values.find(decl);
        if (!slot) continue;
        // A shared copy in, so that a failed store leaves the value as it was.
        EvalResult whole = insert_value_part(*slot, places, std::move(v));
        if (!whole) return std::unexpected(std::move(whole.error()));
        *slot = std::move(*whole);
        return PartStore::Done;
    }
    return PartStore::NotFound;
}

// ---------------------------------------------------------------------------------------------
// Frames

Frame& Frame::operator=(Frame&& o) noexcept {
    if (this == &o) return *this;
    release();
    code = std::move(o.code);
    pc = o.pc;
    scope = std::move(o.scope);
    decl_scope = std::move(o.decl_scope);
    loop_states = std::move(o.loop_states);
    region = o.region;
    link = std::move(o.link);
    copy_back = std::move(o.copy_back);
    alias_ranges = std::move(o.alias_ranges);
    open_files = std::move(o.open_files);
    return_value = std::move(o.return_value);
    return_range = o.return_range;
    call_path = std::move(o.call_path);
    formal_value = o.formal_value;
    procedure_depth = o.procedure_depth;
    interpret_only = o.interpret_only;
    jit_unit = o.jit_unit;
    jit_resume = o.jit_resume;
    work_mark = o.work_mark;
    wait_set_of = o.wait_set_of;
    wait_set = o.wait_set;
    wait_trigger_of = o.wait_trigger_of;
    wait_trigger = o.wait_trigger;
    words_kept = o.words_kept;
    kept_serial = o.kept_serial;
    kept_layout = o.kept_layout;
    kept_words = std::move(o.kept_words);
    return *this;
}

void Frame::release() {
    // A frame moved from holds nothing to give back.
    if (!code && !scope && !decl_scope && !link && loop_states.capacity() == 0) return;
    if (!t_pools_gone) {
        Pools& p = pools();
        // The scope goes back to the pool while the frame still owns it; one still shared
        // (by a FrameLink) lives on and is released on its own later.
        if (scope.unique()) {
            Rc<Scope> s = std::move(scope);
            if (s->slots.capacity() <= kMaxPooledSlots) {
                s->slots.clear();
                if (!s->extra.empty()) s->extra = {};
                if (p.scopes.size() < kPoolLimit) p.scopes.push_back(std::move(s));
            }
        }
        const size_t cap = loop_states.capacity();
        if (cap >= 1 && cap <= kMaxPooledLoops && p.loop_lists.size() < kPoolLimit) {
            loop_states.clear();
            p.loop_lists.push_back(std::move(loop_states));
        }
        // A link or call path step that nothing else holds is emptied and kept for the next
        // call (what they held is released here, as their destruction would).
        if (link.unique() && p.links.size() < kPoolLimit) {
            Rc<FrameLink> l = std::move(link);
            l->scope = {};
            l->outer = {};
            p.links.push_back(std::move(l));
        }
        if (call_path.unique() && p.path_nodes.size() < kPoolLimit) {
            Rc<CallPathNode> n = std::move(call_path);
            n->parent = {};
            n->offset.reset();
            n->file.reset();
            p.path_nodes.push_back(std::move(n));
        }
    }
    code = {};
    scope = {};
    link = {};
    loop_states = {};
    decl_scope = {};
}

Frame new_frame(Rc<Code> code, Rc<DeclScope> decl_scope) {
    Frame f;
    f.scope = take_pooled_scope(code->slots);
    Pools& p = pools();
    if (!p.loop_lists.empty()) {
        f.loop_states = std::move(p.loop_lists.back());
        p.loop_lists.pop_back();
    }
    f.loop_states.assign(code->loop_states, LoopState{});
    f.code = std::move(code);
    f.decl_scope = std::move(decl_scope);
    return f;
}

Frame new_call_frame(Rc<Code> code, Rc<DeclScope> decl_scope, const Interp& interp, DeclId callee,
                     RegionId callee_region, const Frame& caller) {
    const sema::Db& db = *interp.db;
    std::optional<FileId> caller_file = caller.code ? caller.code->file : std::nullopt;
    Frame f = new_frame(std::move(code), std::move(decl_scope));
    f.region = callee_region;
    if (interp.vhdl2019) {
        Rc<CallPathNode> node = take_pooled(pools().path_nodes);
        node->file = caller_file;
        node->parent = caller.call_path;
        node->callee = callee;
        f.call_path = std::move(node);
    }
    const RegionId declared_in = db.decls[callee].region;
    if (caller.region == declared_in) {
        Rc<FrameLink> link = take_pooled(pools().links);
        link->scope = caller.scope;
        link->outer = caller.link;
        link->region = declared_in;
        f.link = std::move(link);
    } else {
        for (const Rc<FrameLink>* l = &caller.link; *l; l = &(*l)->outer) {
            if ((*l)->region == declared_in) {
                f.link = *l;
                break;
            }
        }
    }
    return f;
}

Frame scratch_frame(const Interp& interp, Rc<DeclScope> decl_scope) {
    return new_frame(interp.empty_code, std::move(decl_scope));
}

// ---------------------------------------------------------------------------------------------
// The interpreter

Interp::Interp() = default;
Interp::~Interp() {
    for (const Rc<PlanCell>& cell : filled_plans) cell->cell.value.reset();
    // A protected object held in its own parent scope, or in another object's scope that its
    // scope leads back to, forms a cycle of counts: empty the scopes still alive.
    std::vector<Rc<DeclScope>> alive;
    alive.reserve(protected_scopes.size());
    for (uintptr_t address : protected_scopes) {
        auto* s = reinterpret_cast<DeclScope*>(address);
        ++s->refs;
        s->registry = nullptr;
        alive.push_back(Rc<DeclScope>::adopt(s));
    }
    protected_scopes.clear();
    for (const Rc<DeclScope>& s : alive) {
        s->values = {};
        s->parent = {};
    }
    if (heap.gc.mode == GcMode::Check) {
        fmt::print(stderr, "VEXA_GC=check: {} collections, {} objects reclaimed\n",
                   heap.gc.collections, heap.gc.reclaimed_count);
    }
}

Rc<Interp> make_interp(std::shared_ptr<const sema::Design> design) {
    VEXA_CHECK(design != nullptr, "an interpreter has a design");
    Rc<Interp> in = Rc<Interp>::make();
    in->db = &design->db;
    in->run_types = lower_types(design->db);
    in->sources = sema::source_lines(*design);
    in->has_return_identifiers = !design->db.return_subtypes.empty();
    in->vhdl2019 = design->default_version == syntax::VhdlVersion::Vhdl2019;
    in->design = std::move(design);
    Rc<Code> empty = Rc<Code>::make();
    empty->slots = Rc<SlotMap>::make();
    in->empty_code = std::move(empty);
    in->trace_ops = trace_ops_setting();
    in->heap.gc = new_gc_state(gc_mode_setting());
    return in;
}

std::string location_text(const Interp& interp, const Code& code, uint32_t offset) {
    if (!code.file) return syntax::format_location(interp.sources, std::nullopt);
    return syntax::format_location(interp.sources, syntax::SourcePos{code.file->value, offset});
}

}  // namespace vexa::sim
