/*
 * Turns reads and writes of VHDL objects into path-table entries and runtime calls, emitted into a
 * block through a `PlaceHost`. A place expression is walked down to its root and recorded as that
 * root plus steps; the entry's number travels as an immediate, the index values as variables.
 * Record values are first built as flat images in the scratch area and handed over by address.
 * Access locals work through their key word: it is read, given to a heap operation and, where that
 * yields a new key, stored back through the same entry. A failed translation returns none or
 * false, perhaps after emitting instructions.
 */
#include "sim/jit/places.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sim/code.h"
#include "sim/jit/flat.h"
#include "sim/jit/records.h"
#include "sim/jit/translate_real.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using namespace vexa::jit;

RtOp rt(OpKind k) { return RtOp{static_cast<uint8_t>(k)}; }

uint32_t constant(PlaceHost& h, uint32_t b, int64_t v) {
    const uint32_t t = h.place_new_var();
    h.place_emit(b, inst::Const{t, v});
    return t;
}

// The address `ptr` + `off` in a new variable.
uint32_t offset(PlaceHost& h, uint32_t b, uint32_t ptr, uint64_t off) {
    const uint32_t t = h.place_new_var();
    // `constant` runs while the arguments are evaluated, so its `Const` is in the block before the
    // `Bin` that reads it.
    h.place_emit(b, inst::Bin{JitBinOp::WrapAdd, t, ptr, constant(h, b, static_cast<int64_t>(off))});
    return t;
}

// The root of a place: a local held in the frame, a package object, an object of an enclosing
// scope.
bool place_root(PlaceHost& h, const Lx& e, bool for_store, PathEntry& entry) {
    const sema::Db& db = h.place_db();
    if (const auto* l = e.get_if<lx::Local>()) {
        std::optional<TypeId> t = h.place_frame_local(l->slot);
        // A local held in a word has no frame object for the runtime to address, so it is no root.
        if (!t) return false;
        entry.root_kind = PathRoot::Slot;
        entry.slot = l->slot;
        entry.root = l->decl;
        entry.object_type = *t;
        return true;
    }
    const bool global = e.tag() == LxTag::Global;
    // Stores stop here for everything but package objects; reads also admit a name of an enclosing
    // scope. Any other expression, such as a call or a literal, cannot be the root of a place.
    if (!global && (for_store || e.tag() != LxTag::Name)) return false;
    const DeclId d = global ? e.get_if<lx::Global>()->decl : e.get_if<lx::Name>()->decl;
    const auto* o = db.decls[d].get_if<sema::ObjectData>();
    if (!o || o->interface != sema::InterfaceKind::None || !o->type.valid()) return false;
    const bool variable = o->cls == sema::ObjectClass::SharedVariable || o->cls == sema::ObjectClass::Variable;
    // A variable may be read or written, a constant only read; every other object class is refused
    // in both directions.
    if (!variable && (for_store || o->cls != sema::ObjectClass::Constant)) return false;
    if (sema::base_kind(db, o->type) == sema::TypeKind::Protected) return false;
    entry.root_kind = global ? PathRoot::Package : PathRoot::Scope;
    entry.root = d;
    entry.object_type = o->type;
    return true;
}

// A prefix of an access type selects in the object it designates.
void implicit_deref(PlaceHost& h, const Lx& prefix, PathEntry& entry) {
    // The hidden dereference becomes a step of its own, so `a(i).f` and `a.all(i).f` record the
    // same steps for an access object `a`: Deref, Index, Field.
    if (prefix.ty.valid() && sema::base_kind(h.place_db(), prefix.ty) == sema::TypeKind::Access)
        entry.steps.push_back({PathStep::Kind::Deref, 0});
}

// The steps down to `e` into `entry`, root first; index expressions translated into block b
// when `indexes` is given.
bool walk(PlaceHost& h, uint32_t b, const Lx& e, bool for_store, PathEntry& entry, std::vector<uint32_t>* indexes) {
    if (const auto* x = e.get_if<lx::Index>()) {
        // The prefix is walked before this step is added, which is what puts steps and index
        // variables in root-first order: `r.f(i)(j)` gives Field, Index, Index and the variables
        // of i, then j. Multi-dimensional indexing is refused.
        if (x->indexes.size() != 1 || !walk(h, b, *x->prefix, for_store, entry, indexes)) return false;
        implicit_deref(h, *x->prefix, entry);
        // Without `indexes` the walk only tests the shape of the expression and emits nothing, so
        // the block number does not matter then.
        if (indexes) {
            std::optional<uint32_t> i = h.place_expr(b, x->indexes[0]);
            if (!i) return false;
            indexes->push_back(*i);
        }
        // The step carries no index value: the entry is fixed at translation time, while the value
        // is known only at run time and goes in as an operand of the runtime call.
        entry.steps.push_back({PathStep::Kind::Index, 0});
        return true;
    }
    if (const auto* f = e.get_if<lx::Field>()) {
        if (!walk(h, b, *f->prefix, for_store, entry, indexes)) return false;
        implicit_deref(h, *f->prefix, entry);
        entry.steps.push_back({PathStep::Kind::Field, f->field});
        return true;
    }
    if (const auto* d = e.get_if<lx::Deref>()) {
        if (!walk(h, b, *d->operand, for_store, entry, indexes)) return false;
        entry.steps.push_back({PathStep::Kind::Deref, 0});
        return true;
    }
    // Whatever is not an index, a field or a dereference has to be the root itself; this ends the
    // recursion.
    return place_root(h, e, for_store, entry);
}

// `bytes` stored at `ptr`, eight at a time.
void store_image(PlaceHost& h, uint32_t b, uint32_t ptr, const std::vector<uint8_t>& bytes) {
    size_t k = 0;
    // Whole words first, then the tail byte by byte: an image of 20 bytes becomes two `Store64` at
    // offsets 0 and 8 and four `Store8` at offsets 16 to 19. The bound `k + 8 <= size` keeps the
    // copy from reading past the end of the vector.
    for (; k + 8 <= bytes.size(); k += 8) {
        int64_t w = 0;
        std::memcpy(&w, bytes.data() + k, 8);
        h.place_emit(b, inst::Store64{k == 0 ? ptr : offset(h, b, ptr, k), constant(h, b, w)});
    }
    for (; k < bytes.size(); ++k)
        h.place_emit(b, inst::Store8{ptr, constant(h, b, static_cast<int64_t>(k)), constant(h, b, bytes[k])});
}

// Constant record images are built by stores: longer ones stay with the interpreter.
inline constexpr uint64_t kConstantImageMax = 512;
// The elements of an integer-array field an aggregate gives one store each.
inline constexpr uint64_t kIntElementsMax = 64;

bool build_record(PlaceHost& h, uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t at);

// Integer-array field `f` (of array subtype `sub`) at `addr` from a positional aggregate of as
// many elements, or `(others => x)`: each element checked against the element subtype and
// stored as its word. False for any other value.
bool store_int_elements(PlaceHost& h, uint32_t b, const FlatField& f, TypeId sub, uint32_t addr, const Lx& value) {
    const auto* agg = value.get_if<lx::Aggregate>();
    const sema::Db& db = h.place_db();
    const auto* a = agg ? db.types[sema::base_type(db, sub)].get_if<sema::ArrayDef>() : nullptr;
    std::optional<std::pair<int64_t, int64_t>> range = a ? h.place_static_range(a->element) : std::nullopt;
    // Without static element bounds there is nothing to check against. The length limit caps the
    // code emitted for one field, since each element costs at least one store.
    if (!range || f.length > kIntElementsMax) return false;
    auto store = [&](const Lx& e, uint64_t k) {
        std::optional<uint32_t> v = h.place_expr(b, e);
        if (!v) return false;
        // The check comes before the store, so the image takes only elements that have passed it.
        h.place_emit(b, inst::Check{*v, range->first, range->second, a->element.value, true});
        // Elements are eight bytes apart: element 3 goes to `addr` + 24, and element 0 uses `addr`
        // itself without an addition.
        h.place_emit(b, inst::Store64{k == 0 ? addr : offset(h, b, addr, 8 * k), *v});
        return true;
    };
    if (agg->elements.size() == 1 && agg->elements[0].choices.size() == 1 &&
        std::holds_alternative<lx::OthersChoice>(agg->elements[0].choices[0].kind)) {
        // The value is translated and checked once, and the same variable is then stored into each
        // element.
        std::optional<uint32_t> v = h.place_expr(b, agg->elements[0].value);
        if (!v) return false;
        h.place_emit(b, inst::Check{*v, range->first, range->second, a->element.value, true});
        for (uint64_t k = 0; k < f.length; ++k) h.place_emit(b, inst::Store64{k == 0 ? addr : offset(h, b, addr, 8 * k), *v});
        return true;
    }
    // A positional aggregate must supply exactly one value for each element. A choice on any
    // element, a named index for example, sends the whole aggregate back untranslated.
    if (agg->elements.size() != f.length) return false;
    for (const LElement& el : agg->elements)
        if (!el.choices.empty()) return false;
    for (uint64_t k = 0; k < f.length; ++k)
        if (!store(agg->elements[k].value, k)) return false;
    return true;
}

// Field `f` (declared of subtype `sub`) at `addr` takes the value of `value`, translated here.
bool store_field(PlaceHost& h, uint32_t b, const FlatField& f, TypeId sub, uint32_t addr, const Lx& value) {
    switch (f.kind) {
        case FlatKind::Int: {
            std::optional<std::pair<int64_t, int64_t>> range = h.place_static_range(sub);
            // The range is looked up first, so a subtype without static bounds is refused before
            // any code for the value is emitted.
            std::optional<uint32_t> v = range ? h.place_expr(b, value) : std::nullopt;
            if (!v) return false;
            h.place_emit(b, inst::Check{*v, range->first, range->second, sub.value, true});
            h.place_emit(b, inst::Store64{addr, *v});
            return true;
        }
        case FlatKind::Bytes: {
            std::optional<ByteValue> v = h.place_bytes(b, value);
            // The length is compared at translation time. Because it must be equal, the `MemMove`
            // fills the field exactly and cannot run into the next one.
            if (!v || v->len != f.length) return false;
            h.place_emit(b, inst::MemMove{addr, v->ptr, constant(h, b, static_cast<int64_t>(f.length))});
            return true;
        }
        case FlatKind::Record:
            // A nested record is built directly at its place inside the outer image, so it needs
            // no area or copy of its own.
            return f.record && build_record(h, b, value, *f.record, addr);
        case FlatKind::Ints:
            return store_int_elements(h, b, f, sub, addr, value);
        case FlatKind::Real: {
            std::optional<uint32_t> v = h.place_real(b, value, sub);
            // No `Check` is emitted here because `place_real` already checks the value against
            // `sub`.
            if (!v) return false;
            h.place_emit(b, inst::Store64{addr, *v});
            return true;
        }
    }
    return false;
}

// `field => (others => x)` for an array field: x checked once against the element subtype, then
// every element filled.
std::optional<uint32_t> others_fill_value(PlaceHost& h, uint32_t b, const Lx& value, TypeId field_type) {
    const auto* inner = value.get_if<lx::Aggregate>();
    // Only an aggregate with the single choice `others` qualifies; one that lists its elements
    // yields none, which makes `build_aggregate` give up.
    if (!inner || inner->elements.size() != 1 || inner->elements[0].choices.size() != 1 ||
        !std::holds_alternative<lx::OthersChoice>(inner->elements[0].choices[0].kind))
        return std::nullopt;
    const sema::Db& db = h.place_db();
    const auto* a = db.types[sema::base_type(db, field_type)].get_if<sema::ArrayDef>();
    if (!a) return std::nullopt;
    std::optional<std::pair<int64_t, int64_t>> range = h.place_static_range(a->element);
    std::optional<uint32_t> v = range ? h.place_expr(b, inner->elements[0].value) : std::nullopt;
    if (!v) return std::nullopt;
    h.place_emit(b, inst::Check{*v, range->first, range->second, a->element.value, true});
    return v;
}

// Each association is turned into a list of field numbers, and its value is then stored into those
// fields. For a record of fields a, b, c, d, the aggregate `(1, b => 2, others => 0)` gives the
// lists [0], [1] and [2, 3]. It succeeds only when every field has received a value.
bool build_aggregate(PlaceHost& h, uint32_t b, const lx::Aggregate& agg, TypeId ty, const FlatLayout& layout,
                     uint32_t at) {
    const sema::Db& db = h.place_db();
    const auto* rec = db.types[sema::base_type(db, ty)].get_if<sema::RecordDef>();
    // One number indexes both the record's declared elements and the layout's fields, so the two
    // lists must have the same length.
    if (!rec || rec->elements.size() != layout.fields.size()) return false;
    const size_t n = layout.fields.size();
    std::vector<uint8_t> covered(n, 0);
    bool named = false;
    for (size_t k = 0; k < agg.elements.size(); ++k) {
        const LElement& el = agg.elements[k];
        std::vector<uint32_t> fields;
        if (el.choices.empty()) {
            // Positional: the k-th field, before any named association.
            if (named || k >= n) return false;
            fields.push_back(static_cast<uint32_t>(k));
        }
        for (const LChoice& c : el.choices) {
            named = true;
            if (const auto* f = std::get_if<lx::FieldChoice>(&c.kind)) {
                if (f->field >= n) return false;
                fields.push_back(f->field);
            } else if (std::holds_alternative<lx::OthersChoice>(c.kind)) {
                // `others` takes the fields that no earlier association covered and that no
                // earlier choice of this same association has named.
                for (uint32_t i = 0; i < n; ++i)
                    if (!covered[i] && std::find(fields.begin(), fields.end(), i) == fields.end()) fields.push_back(i);
            } else {
                return false;
            }
        }
        // An `others` that finds nothing left selects no field and is refused. A value marked
        // `each` is accepted for one field only.
        if (fields.empty() || (el.each && fields.size() > 1)) return false;
        const FlatField& first = layout.fields[fields[0]];
        // An aggregate for a byte-array field cannot go through `place_bytes` as a value of its
        // own here; it is accepted only as a fill. One fill value then serves all the selected
        // fields, and each of them must be a byte array too.
        if (first.kind == FlatKind::Bytes && el.value.tag() == LxTag::Aggregate) {
            std::optional<uint32_t> v = others_fill_value(h, b, el.value, rec->elements[fields[0]].type);
            if (!v) return false;
            for (uint32_t i : fields) {
                const FlatField& f = layout.fields[i];
                if (f.kind != FlatKind::Bytes) return false;
                h.place_emit(b, inst::MemFill{offset(h, b, at, f.offset), constant(h, b, static_cast<int64_t>(f.length)), *v});
                covered[i] = 1;
            }
            continue;
        }
        // The value is translated again for each field, so with `a | b => f(x)` the emitted code
        // evaluates `f(x)` twice, and each result is checked against its own field's subtype.
        for (uint32_t i : fields) {
            if (!store_field(h, b, layout.fields[i], rec->elements[i].type, offset(h, b, at, layout.fields[i].offset),
                             el.value))
                return false;
            covered[i] = 1;
        }
    }
    // An uncovered field would leave whatever the scratch area held at its offset, since nothing
    // else here writes those bytes.
    return std::all_of(covered.begin(), covered.end(), [](uint8_t c) { return c != 0; });
}

// A record object of the frame or a package, or a record part of one, read by the runtime into
// the image at `at` (`PathRec`).
bool record_load(PlaceHost& h, uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t at) {
    if (e.tag() == LxTag::Global || e.tag() == LxTag::Name) {
        // A package constant is built from its value.
        const auto* d = e.tag() == LxTag::Global ? &e.get_if<lx::Global>()->decl : &e.get_if<lx::Name>()->decl;
        const auto* o = h.place_db().decls[*d].get_if<sema::ObjectData>();
        // This holds for a whole constant only. A record part selected from a constant, such as
        // `c.f`, has another tag and goes on to the path walk below.
        if (!o || o->cls == sema::ObjectClass::Constant) return false;
    }
    std::shared_ptr<const FlatLayout> own = h.place_layout(e.ty);
    // The runtime writes the image by the layout of `e`'s own type, while the caller reads it by
    // `layout`; the two must agree or fields would land at the wrong offsets.
    if (!own || !same_layout(own.get(), &layout)) return false;
    PathEntry entry;
    std::vector<uint32_t> indexes;
    // `PathRec` has six operands and three are taken by the entry, a zero and the address, which
    // leaves room for three indexes.
    if (!walk(h, b, e, false, entry, &indexes) || indexes.size() > 3) return false;
    entry.type = e.ty;
    entry.layout = std::move(own);
    std::array<JitOperand, 6> args{JitOperand::imm(h.place_add_path(std::move(entry))), JitOperand::imm(0),
                                   JitOperand::var(at)};
    for (size_t k = 0; k < indexes.size(); ++k) args[3 + k] = JitOperand::var(indexes[k]);
    h.place_emit(b, inst::Rt{rt(OpKind::PathRec), std::nullopt, args});
    return true;
}

// The image of record expression `e` written at `at`.
bool build_record(PlaceHost& h, uint32_t b, const Lx& e, const FlatLayout& layout, uint32_t at) {
    const sema::Db& db = h.place_db();
    // The fields of `layout` describe one base type, so an expression of any other type is refused
    // before its parts are matched to them.
    if (!e.ty.valid() || !layout.type.valid() || sema::base_type(db, e.ty) != sema::base_type(db, layout.type))
        return false;
    // The forms are tried from the most direct to the most general: a qualified expression passes
    // through to its operand, an aggregate is built field by field, a call or a readable place is
    // left to the host or the runtime, and what remains must be a constant. An aggregate that
    // fails is not retried as a constant.
    if (const auto* q = e.get_if<lx::Qualified>()) return build_record(h, b, *q->operand, layout, at);
    if (const auto* a = e.get_if<lx::Aggregate>()) return build_aggregate(h, b, *a, e.ty, layout, at);
    // The host wants shared ownership of the layout and only a reference is at hand, so it gets a
    // copy.
    if (const auto* c = e.get_if<lx::Call>())
        if (h.place_record_call(b, *c, e.ty, std::make_shared<const FlatLayout>(layout), at)) return true;
    if (record_load(h, b, e, layout, at)) return true;
    if (layout.size > kConstantImageMax) return false;
    std::optional<Value> v = h.place_constant(e);
    if (!v) return false;
    std::vector<uint8_t> image(layout.size);
    // The image is laid out now, at translation time; the emitted code contains only the stores of
    // the finished bytes.
    if (!write_flat_record(layout, *v, image.data(), image.size())) return false;
    store_image(h, b, at, image);
    return true;
}

}  // namespace

// A dry walk that emits no code and adds no table entry. A whole frame local counts only for a
// store, and a whole object of an enclosing scope never does; a package variable qualifies even
// with no steps.
bool is_path_place(PlaceHost& h, const Lx& e, bool for_store) {
    PathEntry entry;
    if (!walk(h, 0, e, for_store, entry, nullptr)) return false;
    return !entry.steps.empty() || entry.root_kind == PathRoot::Package || (for_store && entry.root_kind == PathRoot::Slot);
}

// Walks as for a read, so constants and enclosing scopes are accepted. The entry's `type` and
// `layout` stay untouched and nothing goes into the path table.
bool collect_place_steps(PlaceHost& h, uint32_t b, const Lx& e, PathEntry& entry, std::vector<uint32_t>& indexes) {
    return walk(h, b, e, false, entry, &indexes);
}

std::optional<std::pair<uint32_t, std::vector<uint32_t>>> place_access_path(
    PlaceHost& h, uint32_t b, const Lx& e, size_t max_indexes, bool for_store, std::shared_ptr<const FlatLayout> layout) {
    // The place is walked twice. This first pass rejects unsuitable expressions before any index
    // code is emitted; the second pass translates the indexes.
    if (!is_path_place(h, e, for_store)) return std::nullopt;
    PathEntry entry;
    std::vector<uint32_t> indexes;
    if (!walk(h, b, e, for_store, entry, &indexes) || indexes.size() > max_indexes) return std::nullopt;
    entry.type = e.ty;
    entry.layout = std::move(layout);
    // The entry is added last, so an index that is not translated or one index too many leaves no
    // entry in the table.
    const uint32_t k = h.place_add_path(std::move(entry));
    return std::pair{k, std::move(indexes)};
}

std::optional<ByteValue> translate_place_bytes(PlaceHost& h, uint32_t b, const Lx& e) {
    if (e.tag() == LxTag::Local || !is_byte_value_type(h.place_db(), e.ty)) return std::nullopt;
    std::optional<uint32_t> n = h.place_static_length(e.ty);
    if (!n) return std::nullopt;
    // Six operands less the entry and the zero leave four for indexes.
    auto path = place_access_path(h, b, e, 4, false);
    std::optional<uint32_t> off = path ? h.place_area(*n) : std::nullopt;
    if (!off) return std::nullopt;
    std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(0)};
    for (size_t k = 0; k < path->second.size(); ++k) args[2 + k] = JitOperand::var(path->second[k]);
    const uint32_t len = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathFetch), len, args});
    const uint32_t other = h.place_new_var();
    // The length the runtime reports is compared with the static one before anything is copied.
    // With a static length of 8 and 6 bytes fetched, `other` becomes 1 and `FailIf` leaves with
    // `LengthError`; only then is it certain that the bytes match the area of `*n` bytes.
    h.place_emit(b, inst::Bin{JitBinOp::Ne, other, len, constant(h, b, *n)});
    h.place_emit(b, inst::FailIf{other, rt(OpKind::LengthError), {}});
    const uint32_t p = h.place_new_var();
    h.place_emit(b, inst::Area{p, *off});
    // `ImageCopy` is given only a destination, so it depends on the `PathFetch` before it; no
    // other fetch should be placed between the two.
    h.place_emit(b, inst::Rt{rt(OpKind::ImageCopy), std::nullopt, {JitOperand::var(p)}});
    return ByteValue{p, *n};
}

// The type of `e` is not tested here: the word comes back as it is, and the caller decides how to
// read it. `translate_place_read` uses this for integer words after its own type test.
std::optional<uint32_t> translate_place_real_read(PlaceHost& h, uint32_t b, const Lx& e) {
    auto path = place_access_path(h, b, e, 4, false);
    if (!path) return std::nullopt;
    std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(0)};
    for (size_t k = 0; k < path->second.size(); ++k) args[2 + k] = JitOperand::var(path->second[k]);
    const uint32_t t = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), t, args});
    return t;
}

std::optional<uint32_t> translate_place_read(PlaceHost& h, uint32_t b, const Lx& e) {
    if (!h.place_word_type(e.ty)) return std::nullopt;
    return translate_place_real_read(h, b, e);
}

// In each branch the value is translated, and a scalar also checked, before the indexes of the
// target. Keep that order when adding a branch, because it is the order in which the emitted code
// evaluates them.
bool translate_place_store(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value) {
    const sema::Db& db = h.place_db();
    if (!target.ty.valid() || !is_path_place(h, target, true)) return false;
    if (h.place_word_type(target.ty)) {
        std::optional<std::pair<int64_t, int64_t>> range = h.place_static_range(target.ty);
        std::optional<uint32_t> v = range ? h.place_expr(b, value) : std::nullopt;
        if (!v) return false;
        h.place_emit(b, inst::Check{*v, range->first, range->second, target.ty.value, true});
        // `PathSetInt` spends three of its six operands on the entry, a zero and the value, hence
        // at most three indexes.
        auto path = place_access_path(h, b, target, 3, true);
        if (!path) return false;
        std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(0), JitOperand::var(*v)};
        for (size_t k = 0; k < path->second.size(); ++k) args[3 + k] = JitOperand::var(path->second[k]);
        h.place_emit(b, inst::Rt{rt(OpKind::PathSetInt), std::nullopt, args});
        return true;
    }
    if (is_real_class(db, target.ty)) {
        // The checked REAL word, stored as its bits.
        std::optional<uint32_t> v = h.place_real(b, value, target.ty);
        auto path = v ? place_access_path(h, b, target, 3, true) : std::nullopt;
        if (!path) return false;
        std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(0), JitOperand::var(*v)};
        for (size_t k = 0; k < path->second.size(); ++k) args[3 + k] = JitOperand::var(path->second[k]);
        h.place_emit(b, inst::Rt{rt(OpKind::PathSetInt), std::nullopt, args});
        return true;
    }
    if (is_byte_value_type(db, target.ty)) {
        std::optional<ByteValue> v = h.place_bytes(b, value);
        if (!v) return false;
        // The pointer, the length and the fixed operands fill five of the six places, so a
        // byte-array target can have one index at most.
        auto path = place_access_path(h, b, target, 1, true);
        if (!path) return false;
        // The runtime fits the bytes to the target's subtype; their own bounds do not matter.
        h.place_emit(b, inst::Rt{rt(OpKind::PathSet8), std::nullopt,
                                 {JitOperand::imm(2 * int64_t{path->first} + 1), JitOperand::imm(0),
                                  JitOperand::var(v->ptr), JitOperand::imm(1), JitOperand::imm(v->len),
                                  path->second.empty() ? JitOperand::imm(0) : JitOperand::var(path->second[0])}});
        return true;
    }
    if (sema::base_kind(db, target.ty) == sema::TypeKind::Record) {
        std::shared_ptr<const FlatLayout> layout = h.place_layout(target.ty);
        // The whole image is finished before the target is written. With integer fields a and b,
        // `r := (a => r.b, b => r.a)` therefore swaps them: both old values are in the scratch
        // area by the time `PathSetRec` changes `r`.
        std::optional<uint32_t> image = layout ? translate_record_expr(h, b, value, *layout) : std::nullopt;
        if (!image) return false;
        auto path = place_access_path(h, b, target, 3, true, layout);
        if (!path) return false;
        std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(0), JitOperand::var(*image)};
        for (size_t k = 0; k < path->second.size(); ++k) args[3 + k] = JitOperand::var(path->second[k]);
        h.place_emit(b, inst::Rt{rt(OpKind::PathSetRec), std::nullopt, args});
        return true;
    }
    return false;
}

bool translate_place_store_local(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value) {
    const auto* x = value.get_if<lx::Local>();
    // The runtime reads x by its slot number, so x must live in the frame; a local held in a word
    // does not qualify.
    if (!x || !target.ty.valid() || !value.ty.valid() || !h.place_frame_local(x->slot) ||
        !is_path_place(h, target, true))
        return false;
    const sema::Db& db = h.place_db();
    const sema::TypeKind k = sema::base_kind(db, target.ty);
    if ((k != sema::TypeKind::Array && k != sema::TypeKind::Record) ||
        sema::base_type(db, target.ty) != sema::base_type(db, value.ty))
        return false;
    auto path = place_access_path(h, b, target, 3, true);
    if (!path) return false;
    // The value is named by its slot as an immediate and the target's subtype goes along with it,
    // so no bytes of x pass through compiled code.
    std::array<JitOperand, 6> args{JitOperand::imm(path->first), JitOperand::imm(x->slot),
                                   JitOperand::imm(target.ty.value)};
    for (size_t i = 0; i < path->second.size(); ++i) args[3 + i] = JitOperand::var(path->second[i]);
    h.place_emit(b, inst::Rt{rt(OpKind::PathSetVal), std::nullopt, args});
    return true;
}

namespace {

// The entry of a whole access local of the frame, for its stores.
std::optional<uint32_t> access_local_entry(PlaceHost& h, const Lx& e) {
    // Only a whole local is taken; an access value inside a record or an array is not handled by
    // the functions that rely on this.
    const auto* l = e.get_if<lx::Local>();
    if (!l || !e.ty.valid() || sema::base_kind(h.place_db(), e.ty) != sema::TypeKind::Access) return std::nullopt;
    PathEntry entry;
    if (!place_root(h, e, true, entry)) return std::nullopt;
    // The entry has no steps, so `PathInt` through it reads the access value's own key and
    // `PathSetInt` replaces the key, without touching the designated object. Each successful call
    // adds another entry, so callers keep the number for both the load and the store.
    entry.type = e.ty;
    return h.place_add_path(std::move(entry));
}

void store_key(PlaceHost& h, uint32_t b, uint32_t entry, uint32_t key) {
    h.place_emit(b, inst::Rt{rt(OpKind::PathSetInt), std::nullopt,
                             {JitOperand::imm(entry), JitOperand::imm(0), JitOperand::var(key)}});
}

}  // namespace

bool translate_allocation(PlaceHost& h, uint32_t b, const Lx& target, const Lx& value) {
    const auto* a = value.get_if<lx::Allocator>();
    if (!a || !a->init || !target.ty.valid()) return false;
    // Only an unconstrained designated subtype takes the value's own bounds.
    const sema::Db& db = h.place_db();
    const auto* acc = db.types[sema::base_type(db, target.ty)].get_if<sema::AccessDef>();
    // A designated subtype declared with its own constraint is refused, because the new object
    // below takes its bounds from the value.
    if (!acc || db.types[acc->designated].get_if<sema::SubtypeDef>()) return false;
    // `new T'(x)` of an array or record local x of the frame of type T: a copy of its value
    // becomes the new object (`Alloc`).
    const auto* q = a->init->get_if<lx::Qualified>();
    const auto* x = q ? q->operand->get_if<lx::Local>() : nullptr;
    if (x && a->init->ty == acc->designated && q->operand->ty.valid() &&
        sema::base_type(db, q->operand->ty) == acc->designated && h.place_frame_local(x->slot)) {
        const sema::TypeKind k = sema::base_kind(db, acc->designated);
        std::optional<uint32_t> entry = access_local_entry(h, target);
        // Once the allocator has the form `new T'(x)` with such a local, failure is final; the
        // constant form below is not tried.
        if (!entry || (k != sema::TypeKind::Array && k != sema::TypeKind::Record)) return false;
        const uint32_t key = h.place_new_var();
        h.place_emit(b, inst::Rt{rt(OpKind::Alloc), key, {JitOperand::imm(x->slot)}});
        store_key(h, b, *entry, key);
        return true;
    }
    std::optional<Value> v = h.place_constant(*a->init);
    // What is left must be a constant array of bytes, short enough for its contents to be emitted
    // as stores.
    if (!v || !v->is_array() || !v->array().elems.is_bytes() || v->array().length() > kConstantImageMax) return false;
    const Array& arr = v->array();
    std::optional<uint32_t> entry = access_local_entry(h, target);
    std::optional<uint32_t> off = entry ? h.place_area(static_cast<uint32_t>(arr.length())) : std::nullopt;
    if (!off) return false;
    const uint32_t p = h.place_new_var();
    h.place_emit(b, inst::Area{p, *off});
    store_image(h, b, p, arr.elems.bytes);
    const uint32_t key = h.place_new_var();
    // The bounds go along with the bytes: the address, the length, the left bound and 1 for an
    // ascending range. For a string "abc" indexed 1 to 3 the last three operands are 3, 1 and 1.
    h.place_emit(b, inst::Rt{rt(OpKind::LineNew), key,
                             {JitOperand::var(p), JitOperand::imm(static_cast<int64_t>(arr.length())),
                              JitOperand::imm(arr.left), JitOperand::imm(arr.dir == Dir::To ? 1 : 0)}});
    store_key(h, b, *entry, key);
    return true;
}

bool translate_designated_copy(PlaceHost& h, uint32_t b, uint32_t slot, TypeId ty, const Lx& value) {
    const auto* d = value.get_if<lx::Deref>();
    if (!d || !ty.valid()) return false;
    const sema::TypeKind k = sema::base_kind(h.place_db(), ty);
    // The operand of `.all` must itself be a whole access local; for any other type of target the
    // entry is not even created.
    std::optional<uint32_t> entry =
        k == sema::TypeKind::Array || k == sema::TypeKind::Record ? access_local_entry(h, *d->operand) : std::nullopt;
    if (!entry) return false;
    const uint32_t key = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    // The key goes in as a variable, since the object designated is known only at run time, while
    // the slot and its subtype are fixed immediates.
    h.place_emit(b, inst::Rt{rt(OpKind::Deref), std::nullopt,
                             {JitOperand::imm(slot), JitOperand::var(key), JitOperand::imm(ty.value)}});
    return true;
}

std::optional<uint32_t> translate_designated_length(PlaceHost& h, uint32_t b, const Lx& prefix) {
    std::optional<uint32_t> entry = access_local_entry(h, prefix);
    if (!entry) return std::nullopt;
    const uint32_t key = h.place_new_var(), len = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Rt{rt(OpKind::LineLen), len, {JitOperand::var(key)}});
    return len;
}

std::optional<std::pair<uint32_t, uint32_t>> translate_designated_bytes(PlaceHost& h, uint32_t b, const Lx& e) {
    const auto* d = e.get_if<lx::Deref>();
    if (!d || !is_byte_value_type(h.place_db(), e.ty)) return std::nullopt;
    std::optional<uint32_t> entry = access_local_entry(h, *d->operand);
    if (!entry) return std::nullopt;
    const uint32_t key = h.place_new_var(), len = h.place_new_var(), p = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Rt{rt(OpKind::LineFetch), len, {JitOperand::var(key)}});
    // The length is known only after the fetch, so the room is allocated at run time with `len`
    // instead of being reserved in the fixed scratch area. `LineFetch`, `Alloc` and `ImageCopy`
    // must stay in this order: the copy needs the address, and the address needs the length.
    h.place_emit(b, inst::Alloc{p, len});
    h.place_emit(b, inst::Rt{rt(OpKind::ImageCopy), std::nullopt, {JitOperand::var(p)}});
    return std::pair{p, len};
}

bool translate_line_write(PlaceHost& h, uint32_t b, const Lx& line, uint32_t text, jit::JitOperand len,
                          jit::JitOperand justified, jit::JitOperand field) {
    std::optional<uint32_t> entry = access_local_entry(h, line);
    if (!entry) return false;
    const uint32_t key = h.place_new_var(), after = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Rt{rt(OpKind::LineWrite), after,
                             {JitOperand::var(key), JitOperand::var(text), len, justified, field}});
    // The local takes the key that `LineWrite` returns in place of the one read before it, so
    // later uses of the local see the object the write left.
    store_key(h, b, *entry, after);
    return true;
}

bool translate_write_line(PlaceHost& h, uint32_t b, const Lx& file, const Lx& line, bool tee) {
    const sema::Db& db = h.place_db();
    if (!file.ty.valid() || sema::base_kind(db, file.ty) != sema::TypeKind::File) return false;
    PathEntry f;
    // The root is filled in by hand because `place_root` admits only variables and constants
    // outside the frame, and a file object is neither.
    if (const auto* l = file.get_if<lx::Local>()) {
        f.root_kind = PathRoot::Slot;
        f.slot = l->slot;
        f.root = l->decl;
    } else if (const auto* g = file.get_if<lx::Global>()) {
        f.root_kind = PathRoot::Package;
        f.root = g->decl;
    } else if (const auto* n = file.get_if<lx::Name>()) {
        f.root_kind = PathRoot::Scope;
        f.root = n->decl;
    } else {
        return false;
    }
    // There are no steps, so the part the entry names is the whole object and both types are the
    // same.
    f.object_type = f.type = file.ty;
    // The line is examined first, so an unsuitable one leaves no entry for the file in the table.
    std::optional<uint32_t> entry = access_local_entry(h, line);
    if (!entry) return false;
    const uint32_t fe = h.place_add_path(std::move(f));
    const uint32_t key = h.place_new_var(), after = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Rt{rt(OpKind::WriteLine), after,
                             {JitOperand::imm(fe), JitOperand::var(key), JitOperand::imm(tee ? 1 : 0)}});
    store_key(h, b, *entry, after);
    return true;
}

std::optional<uint32_t> translate_null_compare(PlaceHost& h, uint32_t b, const lx::Binary& x) {
    if (x.op != PredefOp::Eq && x.op != PredefOp::Ne) return std::nullopt;
    auto null = [](const Lx& e) {
        const auto* c = e.get_if<lx::Const>();
        return c && c->value.is_access() && !c->value.access_key();
    };
    // The null may stand on either side. If both sides are null literals, the other side is no
    // local and `access_local_entry` turns it down.
    const Lx* other = null(*x.b) ? &*x.a : null(*x.a) ? &*x.b : nullptr;
    std::optional<uint32_t> entry = other ? access_local_entry(h, *other) : std::nullopt;
    if (!entry) return std::nullopt;
    // A null access value's word is negative.
    const uint32_t key = h.place_new_var(), zero = h.place_new_var(), out = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Const{zero, 0});
    // Equality asks for key < 0 and inequality for key >= 0. A key of -1 gives 1 for `=` and 0 for
    // `/=`; key 0 is an ordinary non-null value and gives the opposite.
    h.place_emit(b, inst::Bin{x.op == PredefOp::Eq ? JitBinOp::Lt : JitBinOp::Ge, out, key, zero});
    return out;
}

bool translate_deallocate(PlaceHost& h, uint32_t b, const Lx& actual) {
    std::optional<uint32_t> entry = access_local_entry(h, actual);
    if (!entry) return false;
    const uint32_t key = h.place_new_var(), null = h.place_new_var();
    h.place_emit(b, inst::Rt{rt(OpKind::PathInt), key, {JitOperand::imm(*entry), JitOperand::imm(0)}});
    h.place_emit(b, inst::Rt{rt(OpKind::LineFree), null, {JitOperand::var(key)}});
    // The word returned by `LineFree` replaces the old key; without this store the local would
    // still name the freed object.
    store_key(h, b, *entry, null);
    return true;
}

// Checks the size, reserves the area and only then lets `build_record` fill it, passing the
// address down so that nested records are written in place. When building fails, the address is
// withheld, since the image may be only partly written.
std::optional<uint32_t> translate_record_expr(PlaceHost& h, uint32_t b, const Lx& e, const FlatLayout& layout) {
    if (layout.size > kMaxFlatRecordSize) return std::nullopt;
    std::optional<uint32_t> off = h.place_area(static_cast<uint32_t>(layout.size));
    if (!off) return std::nullopt;
    const uint32_t p = h.place_new_var();
    h.place_emit(b, inst::Area{p, *off});
    if (!build_record(h, b, e, layout, p)) return std::nullopt;
    return p;
}

}  // namespace vexa::sim
