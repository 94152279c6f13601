// The access heap: allocation, reads, DEALLOCATE and the mark-and-sweep collector.

#include "sim/interp/heap.h"

#include <fmt/format.h>

#include <limits>

#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "sim/interp/protected.h"
#include "sim/interp/psl.h"
#include "sim/interp/var_ref.h"

namespace vexa::sim {

GcState new_gc_state(GcMode mode) {
    GcState s;
    s.mode = mode;
    s.threshold = mode == GcMode::Check ? 1 : kGcFloor;
    return s;
}

uint32_t alloc_access_object(Interp& interp, Value v) {
    AccessHeap& heap = interp.heap;
    if (!heap.free_ids.empty()) {
        const uint32_t id = heap.free_ids.back();
        heap.free_ids.pop_back();
        heap.objects[id] = std::move(v);
        heap.generations[id] += 1;
        return id;
    }
    VEXA_CHECK(heap.objects.size() < std::numeric_limits<uint32_t>::max(),
               "fewer than 2^32 objects on the heap");
    heap.objects.push_back(std::move(v));
    heap.generations.push_back(0);
    return static_cast<uint32_t>(heap.objects.size() - 1);
}

Value access_value_of(const Interp& interp, uint32_t id) {
    const AccessHeap& heap = interp.heap;
    return Value::access(id, id < heap.generations.size() ? heap.generations[id] : 0);
}

namespace {

bool reclaimed_in_check(const AccessHeap& heap, uint32_t id) {
    return id < heap.gc.reclaimed.size() && heap.gc.reclaimed[id] != 0;
}

// The slot of the live object `key` names, or none.
std::optional<uint32_t> live_slot(const AccessHeap& heap, uint64_t key) {
    const auto id = static_cast<uint32_t>(key);
    if (id >= heap.objects.size() || heap.objects[id].is_uninit()) return std::nullopt;
    if (heap.generations[id] != static_cast<uint32_t>(key >> 32)) return std::nullopt;
    return id;
}

}  // namespace

EvalResult read_access_object(const Interp& interp, uint64_t key) {
    const AccessHeap& heap = interp.heap;
    if (reclaimed_in_check(heap, static_cast<uint32_t>(key)))
        return fail("internal error: an object reclaimed as unreachable was read (VEXA_GC=check, "
                    "D90)");
    if (std::optional<uint32_t> id = live_slot(heap, key)) return heap.objects[*id];
    return fail(std::string(kDeallocatedObject));
}

Value* access_object_slot(Interp& interp, uint64_t key) {
    AccessHeap& heap = interp.heap;
    if (reclaimed_in_check(heap, static_cast<uint32_t>(key))) return nullptr;
    if (std::optional<uint32_t> id = live_slot(heap, key)) return &heap.objects[*id];
    return nullptr;
}

std::expected<void, std::string> update_access_object(Interp& interp, uint64_t key, Value v) {
    Value* slot = access_object_slot(interp, key);
    if (!slot) {
        EvalResult why = read_access_object(interp, key);
        return std::unexpected(std::move(why.error()));
    }
    // The old value goes after the store, so that releasing it cannot see a half-made slot.
    Value old = std::exchange(*slot, std::move(v));
    return {};
}

std::expected<void, std::string> deallocate_access(Interp& interp, Value& access) {
    const std::optional<uint64_t> key =
        access.is_access() ? access.access_key() : std::optional<uint64_t>{};
    access = Value::access(std::nullopt);
    if (!key || interp.vhdl2019) return {};
    AccessHeap& heap = interp.heap;
    // An access value left over from an object deallocated before frees nothing (its slot may
    // hold a later object) and is an error.
    const std::optional<uint32_t> id = live_slot(heap, *key);
    if (!id) return std::unexpected(std::string(kDeallocatedObject));
    Value old = std::exchange(heap.objects[*id], Value());
    heap.free_ids.push_back(*id);
    if (old.is_array() && old.unique() && old.array().elems.is_bytes() &&
        heap.spare_arrays.size() < kSpareArrayLimit) {
        heap.spare_arrays.push_back(std::move(old));
    }
    return {};
}

std::optional<Value> take_spare_array(Interp& interp) {
    AccessHeap& heap = interp.heap;
    if (heap.spare_arrays.empty()) return std::nullopt;
    Value v = std::move(heap.spare_arrays.back());
    heap.spare_arrays.pop_back();
    Array& a = array_make_mut(v);
    a.left = 1;
    a.dir = Dir::To;
    a.row.reset();
    a.elems.bytes.clear();
    return v;
}

// ---------------------------------------------------------------------------------------------
// The collector

namespace {

// The mark phase: one mark byte per slot, the ids still to trace, and the shared payloads and
// scopes already scanned (by address). A payload with a single holder is reached only through
// that holder, so only shared ones go into the visited set.
class Marker {
public:
    explicit Marker(const AccessHeap& heap) : heap_(heap), marks_(heap.objects.size(), 0) {}

    const std::vector<uint8_t>& marks() const { return marks_; }

    void id(uint32_t id) {
        if (id >= marks_.size() || marks_[id]) return;
        marks_[id] = 1;
        stack_.push_back(id);
    }

    void value(const Value& v) {
        switch (v.tag()) {
            case ValueTag::Array: {
                const Array& a = v.array();
                // Byte arrays hold only small integers. Value arrays are scanned whole: any
                // element may designate an object, whatever the first one holds.
                if (!a.elems.is_vals() && !a.row) return;
                if (!first_visit(v, &a)) return;
                if (a.row) value(*a.row);
                if (a.elems.is_vals())
                    for (const Value& e : a.elems.vals) value(e);
                return;
            }
            case ValueTag::Record: {
                const std::vector<Value>& fields = v.fields();
                if (!first_visit(v, &fields)) return;
                for (const Value& f : fields) value(f);
                return;
            }
            case ValueTag::Access:
                if (auto i = v.access_id()) id(*i);
                return;
            case ValueTag::ByRef: {
                const FrozenVarRef& r = frozen_ref(v.var_ref());
                scope(r.scope.get());
                link_chain(r.link.get());
                decl_scope_chain(r.decl_scope.get());
                return;
            }
            case ValueTag::Protected:
                decl_scope_chain(protected_scope(v).get());
                return;
            case ValueTag::Int:
            case ValueTag::Real:
            case ValueTag::Signal:
            case ValueTag::Uninit:
                return;
        }
    }

    void scope(const Scope* s) {
        if (!s || !visited_.insert(reinterpret_cast<uintptr_t>(s)).second) return;
        for (const std::optional<Value>& slot : s->slots)
            if (slot) value(*slot);
        s->extra.for_each([&](sema::DeclId, const Value& v) { value(v); });
    }

    void link_chain(const FrameLink* l) {
        for (; l; l = l->outer.get()) {
            if (!visited_.insert(reinterpret_cast<uintptr_t>(l)).second) return;
            scope(l->scope.get());
        }
    }

    void decl_scope_chain(const DeclScope* s) {
        for (; s; s = s->parent.get()) {
            if (!visited_.insert(reinterpret_cast<uintptr_t>(s)).second) return;
            s->values.for_each([&](sema::DeclId, const Value& v) { value(v); });
            if (const MirrorState* m = s->mirror.get()) {
                if (m->value) value(*m->value);
                if (m->self_id) id(*m->self_id);
                if (m->generic_id) id(*m->generic_id);
            }
        }
    }

    void frame(const Frame& f) {
        scope(f.scope.get());
        link_chain(f.link.get());
        decl_scope_chain(f.decl_scope.get());
        if (f.return_value) value(*f.return_value);
    }

    // Follows the marked objects until nothing is left to trace.
    void trace() {
        while (!stack_.empty()) {
            const uint32_t i = stack_.back();
            stack_.pop_back();
            value(heap_.objects[i]);
        }
    }

private:
    bool first_visit(const Value& v, const void* payload) {
        if (v.unique()) return true;
        return visited_.insert(reinterpret_cast<uintptr_t>(payload)).second;
    }

    const AccessHeap& heap_;
    std::vector<uint8_t> marks_;
    std::vector<uint32_t> stack_;
    platform::HashSet<uintptr_t> visited_;
};

void mark_roots(Marker& m, const Interp& interp,
                std::span<const std::unique_ptr<kernel::KernelProcess>> bodies) {
    interp.eval_caches.global_values.for_each([&](sema::DeclId, const Value& v) { m.value(v); });
    for (const auto& [decl, v] : interp.constant_values) m.value(v);
    for (const Rc<DeclScope>& s : interp.unit_scopes) m.decl_scope_chain(s.get());
    for (const auto& [key, o] : interp.external_name_cache) m.value(o.value);
    for (const Frame& f : interp.frame_stack) m.frame(f);
    for (const auto& [key, id] : interp.heap.mirror_ids) m.id(id);
    for_each_psl_value(interp, [&](const Value& v) { m.value(v); });
    for (const auto& body : bodies) {
        if (!body) continue;
        const auto* p = dynamic_cast<const ProcessState*>(body->concrete());
        if (!p || p->interp.get() != &interp) continue;
        m.decl_scope_chain(p->decl_scope.get());
        for (const Frame& f : p->frames) m.frame(f);
    }
    m.trace();
}

}  // namespace

void collect_garbage(Interp& interp,
                     std::span<const std::unique_ptr<kernel::KernelProcess>> bodies) {
    AccessHeap& heap = interp.heap;
    GcState& gc = heap.gc;
    if (gc.mode == GcMode::Off) return;
    if (heap.counted() < gc.threshold) return;

    std::vector<uint8_t> marks;
    {
        Marker m(heap);
        mark_roots(m, interp, bodies);
        marks = m.marks();
    }

    gc.collections += 1;
    const bool check = gc.mode == GcMode::Check;
    if (check && gc.reclaimed.size() < heap.objects.size()) gc.reclaimed.resize(heap.objects.size());
    uint64_t survivors = 0;
    for (uint32_t i = 0; i < heap.objects.size(); ++i) {
        Value& slot = heap.objects[i];
        if (slot.is_uninit()) continue;
        if (marks[i]) {
            survivors += 1;
            continue;
        }
        // Releasing may free nested payloads, never other slots: the slot is emptied first.
        Value dead = std::exchange(slot, Value());
        gc.reclaimed_count += 1;
        if (check)
            gc.reclaimed[i] = 1;
        else
            heap.free_ids.push_back(i);
    }
    gc.threshold = check ? heap.counted() + 1 : std::max(kGcFloor, 2 * survivors);
}

}  // namespace vexa::sim
