// std.reflection: mirror objects and their methods.

#include "sim/interp/reflection.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>

#include "sim/image.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/files.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/protected.h"
#include "sim/interp/types.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using sema::TypeKind;

constexpr std::string_view kClassNames[] = {"enumeration", "integer", "floating",
                                            "physical",    "record",  "array",
                                            "access",      "file",    "protected"};

std::string_view class_name(uint8_t c) {
    return c < std::size(kClassNames) ? kClassNames[c] : std::string_view("?");
}

bool is_class(const MirrorState& m, TypeClass c) {
    return m.type_class == static_cast<uint8_t>(c);
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A declared name as reflection gives it: upper case, an extended identifier as stored.
std::string name_text(std::string_view s) {
    return !s.empty() && s.front() == '\\' ? std::string(s) : ascii_upper(s);
}

// The text of a STRING argument.
std::string arg_text(const Value& v) {
    return value_bytes(v);
}

// An index-or-name argument: an Int is an index, anything else a name.
struct Selector {
    std::optional<int64_t> index;
    std::string name;  // the name as given
};
Selector selector_of(const Value& v) {
    if (v.is_int()) return {v.int_value(), {}};
    return {std::nullopt, arg_text(v)};
}

std::expected<uint32_t, std::string> find_record_element(const sema::Db& db,
                                                         const sema::RecordDef& r,
                                                         const Value& sel) {
    const Selector s = selector_of(sel);
    if (s.index) {
        if (*s.index >= 0 && static_cast<uint64_t>(*s.index) < r.elements.size())
            return static_cast<uint32_t>(*s.index);
        return fail(fmt::format("no element {}", *s.index));
    }
    for (uint32_t i = 0; i < r.elements.size(); ++i)
        if (ascii_lower(db.text(r.elements[i].name)) == ascii_lower(s.name)) return i;
    return fail(fmt::format("no element {}", ascii_lower(s.name)));
}

uint64_t bits_of(const Value& v) {
    if (v.is_real()) return std::bit_cast<uint64_t>(v.real_value());
    return static_cast<uint64_t>(as_int(v));
}

// A generic subtype mirror of `t` (interned unless of class array).
EvalResult subtype_mirror(Interp& interp, TypeId t) {
    return subtype_mirror_of(interp, t, std::nullopt);
}

// A class-specific value mirror of this mirror's subtype holding `v`.
MirrorState derive_value_mirror(const MirrorState& m, Value v) {
    MirrorState d;
    d.self_id = m.self_id;
    d.value = std::move(v);
    d.type = m.type;
    d.type_class = m.type_class;
    d.is_value = true;
    d.typed = true;
    return d;
}

const sema::TypeDef& base_def(const sema::Db& db, TypeId t) {
    return db.types[sema::base_type(db, t)];
}

EvalResult needs_value(const MirrorState& m) {
    if (!m.value) return fail("the mirror has no value");
    return *m.value;
}

std::string display_name(const sema::Db& db, TypeId t) {
    std::string n = sema::type_display_name(db, t);
    if (n.empty()) n = sema::type_display_name(db, sema::base_type(db, t));
    return n;
}

// left, right, low, high, length, ascending of a scalar subtype.
EvalResult scalar_bound(ExecCtx& ctx, std::string_view name, const MirrorState& m, Frame& frame) {
    Interp& interp = ctx.interp;
    const bool floating = is_class(m, TypeClass::Floating);
    Value left, right;
    Dir dir = Dir::To;
    if (floating) {
        auto r = real_type_range(ctx, m.type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return fail("the subtype has no range");
        left = Value::of_real((*r)->left);
        right = Value::of_real((*r)->right);
        dir = (*r)->dir;
    } else {
        auto r = type_range(ctx, m.type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return fail("the subtype has no range");
        left = Value::of_int((*r)->left);
        right = Value::of_int((*r)->right);
        dir = (*r)->dir;
    }
    const Value& low = dir == Dir::To ? left : right;
    const Value& high = dir == Dir::To ? right : left;
    if (name == "length") {
        const int64_t n = static_cast<int64_t>(static_cast<uint64_t>(as_int(high)) -
                                               static_cast<uint64_t>(as_int(low)) + 1);
        return Value::of_int(n > 0 ? n : 0);
    }
    if (name == "ascending") return Value::of_int(dir == Dir::To ? 1 : 0);
    const Value& bound = name == "left" ? left : name == "right" ? right : name == "low" ? low : high;
    return new_mirror_object(interp, derive_value_mirror(m, bound),
                             MirrorKey{m.type, 2, bits_of(bound)});
}

// left, right, low, high, length, ascending of an array subtype or value (dimension `args[0]`).
EvalResult array_bound(ExecCtx& ctx, std::string_view name, const MirrorState& m,
                       std::span<const Value> args, Frame& frame) {
    const int64_t d = args.empty() ? 1 : as_int(args[0]);
    int64_t left = 0, right = 0;
    Dir dir = Dir::To;
    if (!m.value) {
        if (d != 1) return fail("bounds of other dimensions than the first of an array subtype");
        auto r = type_range(ctx, m.type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return fail("the array subtype is unconstrained");
        left = (*r)->left;
        right = (*r)->right;
        dir = (*r)->dir;
    } else {
        if (d < 0) return fail("no such dimension");
        Value v = *m.value;
        for (int64_t i = 1; i < d; ++i) {
            if (!v.is_array() || v.array().length() == 0) return fail("no such dimension");
            v = array_get(v.array(), 0);
        }
        if (!v.is_array()) return fail("not an array value");
        const Array& a = v.array();
        left = a.left;
        right = a.right();
        dir = a.dir;
    }
    const int64_t low = dir == Dir::To ? left : right;
    const int64_t high = dir == Dir::To ? right : left;
    if (name == "left") return Value::of_int(left);
    if (name == "right") return Value::of_int(right);
    if (name == "low") return Value::of_int(low);
    if (name == "high") return Value::of_int(high);
    if (name == "ascending") return Value::of_int(dir == Dir::To ? 1 : 0);
    const int64_t n =
        static_cast<int64_t>(static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1);
    return Value::of_int(n > 0 ? n : 0);
}

EvalResult record_method(ExecCtx& ctx, std::string_view name, const MirrorState& m,
                         std::span<const Value> args) {
    const sema::Db& db = db_of(ctx);
    const auto* r = base_def(db, m.type).get_if<sema::RecordDef>();
    if (!r) return fail("not a record");
    if (name == "length") return Value::of_int(static_cast<int64_t>(r->elements.size()));
    VEXA_CHECK(!args.empty(), "a record mirror method with an element argument");
    auto pos = find_record_element(db, *r, args[0]);
    if (!pos) return fail(std::move(pos.error()));
    const sema::RecordElement& el = r->elements[*pos];
    if (name == "element_name") return string_value(name_text(db.text(el.name)));
    if (name == "element_index") return Value::of_int(*pos);
    if (name == "element_subtype") {
        auto c = reflect_type_class(db, el.type);
        if (!c) return fail(std::move(c.error()));
        if (*c == TypeClass::Array && m.value && m.value->is_record() &&
            *pos < m.value->fields().size())
            return subtype_mirror_of(ctx.interp, el.type, m.value->fields()[*pos]);
        return subtype_mirror(ctx.interp, el.type);
    }
    // get
    EvalResult v = needs_value(m);
    if (!v) return v;
    if (!v->is_record() || *pos >= v->fields().size()) return fail("not a record value");
    return subtype_mirror_of(ctx.interp, el.type, v->fields()[*pos]);
}

EvalResult array_get_method(ExecCtx& ctx, const MirrorState& m, std::span<const Value> args) {
    std::vector<int64_t> indexes;
    if (args.size() == 1 && args[0].is_array()) {
        const Array& a = args[0].array();
        for (uint64_t i = 0; i < a.length(); ++i) indexes.push_back(as_int(array_get(a, i)));
    } else {
        for (const Value& a : args) indexes.push_back(as_int(a));
    }
    EvalResult v = needs_value(m);
    if (!v) return v;
    Value cur = std::move(*v);
    for (int64_t index : indexes) {
        if (!cur.is_array()) return fail("too many indexes");
        const Array& a = cur.array();
        int64_t pos = 0;
        const bool overflow = a.dir == Dir::To ? __builtin_sub_overflow(index, a.left, &pos)
                                               : __builtin_sub_overflow(a.left, index, &pos);
        if (overflow || pos < 0 || static_cast<uint64_t>(pos) >= a.length())
            return fail(fmt::format("index {} is out of the range {} {} {} of {}", index, a.left,
                                    a.dir == Dir::To ? "to" : "downto", a.right(),
                                    sema::type_display_name(db_of(ctx), m.type)));
        cur = array_get(a, static_cast<uint64_t>(pos));
    }
    const auto* arr = base_def(db_of(ctx), m.type).get_if<sema::ArrayDef>();
    if (!arr) return fail("not an array");
    return subtype_mirror_of(ctx.interp, arr->element, std::move(cur));
}

EvalResult physical_method(ExecCtx& ctx, std::string_view name, const MirrorState& m,
                           std::span<const Value> args) {
    const sema::Db& db = db_of(ctx);
    const auto* p = base_def(db, m.type).get_if<sema::PhysicalDef>();
    if (!p) return fail("not a physical type");
    if (name == "units_length") return Value::of_int(static_cast<int64_t>(p->units.size()));
    VEXA_CHECK(!args.empty(), "a unit argument");
    const Selector s = selector_of(args[0]);
    std::optional<size_t> unit;
    if (s.index) {
        if (*s.index >= 0 && static_cast<uint64_t>(*s.index) < p->units.size())
            unit = static_cast<size_t>(*s.index);
    } else {
        for (size_t i = 0; i < p->units.size() && !unit; ++i)
            if (ascii_lower(db.text(p->units[i].name)) == ascii_lower(s.name)) unit = i;
    }
    if (!unit) return fail("no such unit");
    if (name == "unit_name") return string_value(name_text(db.text(p->units[*unit].name)));
    if (name == "unit_index") return Value::of_int(static_cast<int64_t>(*unit));
    return Value::of_int(p->units[*unit].value);  // scale
}

EvalResult enumeration_literal(ExecCtx& ctx, const MirrorState& m, std::span<const Value> args) {
    const sema::Db& db = db_of(ctx);
    const auto* e = base_def(db, m.type).get_if<sema::EnumerationDef>();
    if (!e) return fail("not an enumeration");
    VEXA_CHECK(!args.empty(), "a literal argument");
    const Selector s = selector_of(args[0]);
    std::optional<int64_t> pos;
    if (s.index) {
        if (*s.index >= 0 && static_cast<uint64_t>(*s.index) < e->literals.size()) pos = s.index;
    } else if (auto p = enum_literal_position(db, m.type, s.name)) {
        // Identifiers ignore ASCII case; a character literal matches only itself ('a' is not 'A').
        pos = static_cast<int64_t>(*p);
    }
    if (!pos)
        return fail(fmt::format("no literal {} in {}",
                                s.index ? std::to_string(*s.index) : ascii_lower(s.name),
                                sema::type_display_name(db, m.type)));
    return new_mirror_object(ctx.interp, derive_value_mirror(m, Value::of_int(*pos)), std::nullopt);
}

// A "to_" conversion of a generic mirror into the class-specific one.
EvalResult to_class_mirror(Interp& interp, std::string_view name, const MirrorState& m) {
    if (name.substr(3) != class_name(m.type_class))
        return fail(fmt::format("`{}` of the mirror of a {} of class {}", name,
                                m.is_value ? "value" : "subtype", class_name(m.type_class)));
    MirrorState d = m;
    d.typed = true;
    d.generic_id = m.self_id;
    std::optional<MirrorKey> key;
    if (!m.is_value && !is_class(m, TypeClass::Array)) key = MirrorKey{m.type, 1, 0};
    return new_mirror_object(interp, std::move(d), key);
}

std::string not_supported(std::string_view name) {
    return fmt::format("mirror method `{}` is not supported yet", name);
}

}  // namespace

std::expected<TypeClass, std::string> reflect_type_class(const sema::Db& db, TypeId t) {
    switch (sema::base_kind(db, t)) {
        case TypeKind::Enumeration: return TypeClass::Enumeration;
        case TypeKind::Integer:
        case TypeKind::UniversalInteger: return TypeClass::Integer;
        case TypeKind::Floating:
        case TypeKind::UniversalReal: return TypeClass::Floating;
        case TypeKind::Physical: return TypeClass::Physical;
        case TypeKind::Record: return TypeClass::Record;
        case TypeKind::Array: return TypeClass::Array;
        case TypeKind::Access: return TypeClass::Access;
        case TypeKind::File: return TypeClass::File;
        case TypeKind::Protected: return TypeClass::Protected;
        default: break;
    }
    return fail(fmt::format("`'reflect` of type {}", sema::type_display_name(db, t)));
}

EvalResult subtype_mirror_of(Interp& interp, TypeId t, std::optional<Value> value) {
    auto c = reflect_type_class(*interp.db, t);
    if (!c) return fail(std::move(c.error()));
    MirrorState d;
    d.is_value = value.has_value();
    d.value = std::move(value);
    d.type = t;
    d.type_class = static_cast<uint8_t>(*c);
    std::optional<MirrorKey> key;
    if (!d.is_value && *c != TypeClass::Array) key = MirrorKey{t, 0, 0};
    return new_mirror_object(interp, std::move(d), key);
}

Value new_mirror_object(Interp& interp, MirrorState data, std::optional<MirrorKey> key) {
    if (key) {
        if (const uint32_t* id = interp.heap.mirror_ids.get(*key)) return access_value_of(interp, *id);
    }
    const uint32_t id = alloc_access_object(interp, Value::of_int(0));
    if (key) interp.heap.mirror_ids.try_emplace(*key, id);
    data.self_id = id;
    Rc<DeclScope> scope = Rc<DeclScope>::make();
    scope->mirror = Rc<MirrorState>::make(std::move(data));
    interp.heap.objects[id] = Value::of_protected(Rc<ProtectedObject>::make(std::move(scope)));
    return access_value_of(interp, id);
}

EvalResult call_reflection_method(ExecCtx& ctx, sema::DeclId callee, const MirrorState& m,
                                  std::span<const Value> args, Frame& frame) {
    const sema::Db& db = db_of(ctx);
    Interp& interp = ctx.interp;
    const std::string_view name = db.text(db.decls[callee].name);
    if (!m.typed && name.starts_with("to_")) return to_class_mirror(interp, name, m);

    if (name == "get_type_class" || name == "get_value_class") return Value::of_int(m.type_class);
    if (name == "to_subtype_mirror" || name == "to_value_mirror") {
        if (m.generic_id) return access_value_of(interp, *m.generic_id);
        MirrorState d = m;
        d.typed = false;
        d.generic_id.reset();
        std::optional<MirrorKey> key;
        if (!m.is_value && !is_class(m, TypeClass::Array)) key = MirrorKey{m.type, 0, 0};
        return new_mirror_object(interp, std::move(d), key);
    }
    if (name == "get_subtype_mirror") {
        MirrorState d = m;
        d.is_value = false;
        d.generic_id.reset();
        std::optional<MirrorKey> key;
        if (!is_class(m, TypeClass::Array)) key = MirrorKey{m.type, uint8_t(m.typed ? 1 : 0), 0};
        return new_mirror_object(interp, std::move(d), key);
    }
    if (name == "simple_name") return string_value(display_name(db, m.type));

    if (name == "unit_index" && m.is_value) return Value::of_int(0);
    if (name == "value" || name == "image" || name == "pos" || name == "is_null") {
        EvalResult v = needs_value(m);
        if (!v) return v;
        if (name == "value") return v;
        if (name == "image") return string_value(value_image(db, m.type, *v));
        if (name == "pos") return Value::of_int(as_int(*v));
        return Value::of_int(v->is_access() && !v->access_id() ? 1 : 0);
    }

    const bool scalar = is_class(m, TypeClass::Enumeration) || is_class(m, TypeClass::Integer) ||
                        is_class(m, TypeClass::Floating) || is_class(m, TypeClass::Physical);
    const bool bound = name == "left" || name == "right" || name == "low" || name == "high" ||
                       name == "length" || name == "ascending";
    if (bound && scalar) return scalar_bound(ctx, name, m, frame);
    if (is_class(m, TypeClass::Record) &&
        (name == "length" || name == "element_name" || name == "element_index" ||
         name == "element_subtype" || name == "get"))
        return record_method(ctx, name, m, args);
    if (bound) return array_bound(ctx, name, m, args, frame);
    if (name == "element_name" || name == "element_index") return fail(not_supported(name));

    if (name == "dimensions") {
        const auto* a = base_def(db, m.type).get_if<sema::ArrayDef>();
        if (!a) return fail("not an array");
        return Value::of_int(static_cast<int64_t>(a->indexes.size()));
    }
    if (name == "index_subtype") {
        const auto* a = base_def(db, m.type).get_if<sema::ArrayDef>();
        if (!a) return fail("not an array");
        const int64_t d = args.empty() ? 1 : as_int(args[0]);
        if (d < 1 || static_cast<uint64_t>(d) > a->indexes.size()) return fail("no such dimension");
        return subtype_mirror(interp, a->indexes[static_cast<size_t>(d - 1)]);
    }
    if (name == "element_subtype") {
        const auto* a = base_def(db, m.type).get_if<sema::ArrayDef>();
        if (!a) return fail("not an array");
        return subtype_mirror(interp, a->element);
    }
    if (name == "get" && is_class(m, TypeClass::Array)) return array_get_method(ctx, m, args);
    if (name == "get" && is_class(m, TypeClass::Access)) {
        const auto* a = base_def(db, m.type).get_if<sema::AccessDef>();
        if (!a) return fail("not an access type");
        EvalResult v = needs_value(m);
        if (!v) return v;
        if (!v->is_access() || !v->access_id()) return fail("`get` of a null access value");
        EvalResult object = read_access_object(interp, *v->access_key());
        if (!object) return object;
        return subtype_mirror_of(interp, a->designated, std::move(*object));
    }
    if (name == "designated_subtype") {
        const sema::TypeDef& b = base_def(db, m.type);
        if (const auto* a = b.get_if<sema::AccessDef>()) return subtype_mirror(interp, a->designated);
        if (const auto* f = b.get_if<sema::FileDef>()) return subtype_mirror(interp, f->designated);
        return fail("not an access or file type");
    }
    if (name == "units_length" || name == "unit_name" || name == "unit_index" || name == "scale")
        return physical_method(ctx, name, m, args);
    if (name == "enumeration_literal") return enumeration_literal(ctx, m, args);
    if (name == "get_file_logical_name" || name == "get_file_open_kind") {
        EvalResult v = needs_value(m);
        if (!v) return v;
        const FileEntry* e = file_entry(interp, *v);
        if (!e) return fail("not a file object");
        if (name == "get_file_logical_name") return string_value(e->name);
        return Value::of_int(static_cast<int64_t>(e->open_kind));
    }
    return fail(not_supported(name));
}

}  // namespace vexa::sim
