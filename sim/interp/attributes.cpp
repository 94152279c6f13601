// Value attributes and the evaluation of attribute nodes.

#include "sim/interp/attributes.h"

#include <fmt/format.h>

#include "sim/image.h"
#include "sim/interp/psl.h"
#include "sim/interp/value_text.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/implicit_signals.h"
#include "sim/interp/names.h"
#include "sim/interp/path_names.h"
#include "sim/interp/protected.h"
#include "sim/interp/reflection.h"
#include "sim/interp/types.h"
#include "sim/lower.h"
#include "sim/text.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

using sema::AttrKind;
using sema::Db;

namespace {


bool is_signal_kind(AttrKind k) {
    const auto n = static_cast<unsigned>(k);
    return (n >= 14 && n <= 24) || n >= 29;
}

// The attribute computed from a bounds triple: kinds Left .. Ascending.
Value bound_attribute(AttrKind kind, const RangeValue& r) {
    const bool to = r.dir == Dir::To;
    switch (kind) {
        case AttrKind::Left:
            return Value::of_int(r.left);
        case AttrKind::Right:
            return Value::of_int(r.right);
        case AttrKind::High:
            return Value::of_int(to ? r.right : r.left);
        case AttrKind::Low:
            return Value::of_int(to ? r.left : r.right);
        case AttrKind::Length: {
            // (right - left) or (left - right), plus one; 0 for a null range.
            int64_t d = 0;
            if (__builtin_sub_overflow(to ? r.right : r.left, to ? r.left : r.right, &d) || d < 0)
                return Value::of_int(0);
            return Value::of_int(d == INT64_MAX ? d : d + 1);
        }
        default:
            return Value::of_int(to);
    }
}

int64_t operand_int(const Value& v) {
    return as_int(v);
}

EvalResult range_attribute(ExecCtx& ctx, AttrKind kind, TypeId prefix_type,
                           const std::optional<Value>& prefix, Frame& frame) {
    const Db& db = db_of(ctx);
    if (prefix && prefix->is_array()) return bound_attribute(kind, array_bounds(prefix->array()));
    if (kind == AttrKind::Length) {
        auto r = type_range(ctx, prefix_type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return fail("'length needs a constrained array");
        return bound_attribute(kind, **r);
    }
    if (sema::is_floating_class_type(db, sema::base_type(db, prefix_type))) {
        auto r = real_type_range(ctx, prefix_type, frame);
        if (!r) return fail(std::move(r.error()));
        if (!*r) return fail("the prefix has no range");
        const RealRangeValue& rr = **r;
        const bool to = rr.dir == Dir::To;
        switch (kind) {
            case AttrKind::Left:
                return Value::of_real(rr.left);
            case AttrKind::Right:
                return Value::of_real(rr.right);
            case AttrKind::High:
                return Value::of_real(to ? rr.right : rr.left);
            case AttrKind::Low:
                return Value::of_real(to ? rr.left : rr.right);
            default:
                return Value::of_int(to);
        }
    }
    auto r = type_range(ctx, prefix_type, frame);
    if (!r) return fail(std::move(r.error()));
    // An array type that is not constrained (accepted with --compat): its index subtype's.
    if (!*r)
        if (const auto* arr = db.types[sema::base_type(db, prefix_type)].get_if<sema::ArrayDef>())
            r = type_range(ctx, arr->indexes[0], frame);
    if (!r) return fail(std::move(r.error()));
    if (!*r) return fail("the prefix has no range");
    return bound_attribute(kind, **r);
}

EvalResult name_attribute(ExecCtx& ctx, bool named, sema::DeclId decl, AttrKind kind,
                          Frame& frame) {
    if (named) {
        if (kind == AttrKind::SimpleName)
            return string_value(std::string(db_of(ctx).text(db_of(ctx).decls[decl].name)));
        return string_value(decl_path_name(ctx.interp, ctx.process, decl, frame.decl_scope.get(),
                                           kind == AttrKind::InstanceName));
    }
    const std::string path = frame_scope_path(frame);
    switch (kind) {
        case AttrKind::PathName: {
            std::string out = path;
            for (char& c : out)
                if (c == '/') c = ':';
            return string_value(out);
        }
        case AttrKind::InstanceName:
            return string_value(frame_scope_name(frame));
        default: {
            size_t slash = path.rfind('/');
            return string_value(slash == std::string::npos ? path : path.substr(slash + 1));
        }
    }
}

// The value a 'VALUE text denotes for type `t`: scalars, one-dimensional arrays written as a
// string or a positional aggregate, records written as a positional aggregate. Elements and
// fields are fitted to their own subtypes (a constrained field takes its bounds); the whole
// value is not fitted.
EvalResult parse_value(ExecCtx& ctx, TypeId t, std::string_view text, Frame& frame) {
    const Db& db = db_of(ctx);
    const std::string_view s = trim_white_space(text);
    const TypeId base = sema::base_type(db, t);
    if (const auto* a = db.types[base].get_if<sema::ArrayDef>()) {
        const auto start = array_index_start(ctx, t).value_or(std::pair<int64_t, Dir>{0, Dir::To});
        std::vector<std::string> texts;
        if (auto parts = parse_value_text(s)) {
            for (std::string_view e : *parts) texts.emplace_back(e);
        } else {
            std::string_view chars = s;
            if (chars.size() > 1 && chars.front() == '"' && chars.back() == '"')
                chars = chars.substr(1, chars.size() - 2);
            for (char c : chars) texts.push_back(std::string{'\'', c, '\''});
        }
        std::vector<Value> vals;
        vals.reserve(texts.size());
        for (const std::string& e : texts) {
            EvalResult v = parse_value(ctx, a->element, e, frame);
            if (v) v = fit_to_subtype(ctx, std::move(*v), a->element, frame);
            if (!v) return v;
            vals.push_back(std::move(*v));
        }
        return array_from_values(std::move(vals), start.first, start.second);
    }
    if (const auto* r = db.types[base].get_if<sema::RecordDef>()) {
        auto not_a_value = [&] {
            return fail(fmt::format("\"{}\" is not a value of type {}", s,
                                    sema::type_display_name(db, t)));
        };
        const auto texts = parse_value_text(s);
        if (!texts || texts->size() != r->elements.size()) return not_a_value();
        std::vector<Value> fields;
        fields.reserve(texts->size());
        for (size_t i = 0; i < texts->size(); ++i) {
            EvalResult v = parse_value(ctx, r->elements[i].type, (*texts)[i], frame);
            if (v) v = fit_to_subtype(ctx, std::move(*v), r->elements[i].type, frame);
            if (!v) return v;
            fields.push_back(std::move(*v));
        }
        return Value::record(std::move(fields));
    }
    return parse_scalar_value(db, t, s);
}

}  // namespace

EvalResult eval_value_attribute(ExecCtx& ctx, bool named, sema::DeclId decl, AttrKind kind,
                                TypeId prefix_type, std::optional<Value> prefix,
                                std::optional<Value> arg, TypeId result, Frame& frame) {
    if (is_signal_kind(kind))
        return fail(fmt::format("the attribute {} is not supported yet",
                                attr_kind_member_name(kind)));
    const Db& db = db_of(ctx);
    auto operand = [&](std::string_view what) -> EvalResult {
        if (arg) return *arg;
        if (prefix) return *prefix;
        return fail(fmt::format("{} needs an argument", what));
    };
    switch (kind) {
        case AttrKind::Left:
        case AttrKind::Right:
        case AttrKind::High:
        case AttrKind::Low:
        case AttrKind::Length:
        case AttrKind::Ascending:
            return range_attribute(ctx, kind, prefix_type, prefix, frame);
        case AttrKind::Image: {
            EvalResult v = operand("'image");
            if (!v) return v;
            return string_value(composite_image(db, prefix_type, *v));
        }
        case AttrKind::Value: {
            EvalResult v = operand("'value");
            if (!v) return v;
            const std::string text = value_bytes(*v);
            EvalResult parsed = parse_value(ctx, prefix_type, text, frame);
            if (!parsed) return parsed;
            return fit_to_subtype(ctx, std::move(*parsed), prefix_type, frame);
        }
        case AttrKind::Pos: {
            EvalResult v = operand("'pos");
            if (!v) return v;
            return Value::of_int(operand_int(*v));
        }
        case AttrKind::Val: {
            EvalResult v = operand("'val");
            if (!v) return v;
            return fit_to_subtype(ctx, Value::of_int(operand_int(*v)), result, frame);
        }
        case AttrKind::Succ:
        case AttrKind::Pred:
        case AttrKind::LeftOf:
        case AttrKind::RightOf: {
            EvalResult v = operand("this attribute");
            if (!v) return v;
            const int64_t n = operand_int(*v);
            auto r = type_range(ctx, prefix_type, frame);
            if (!r) return fail(std::move(r.error()));
            const bool to = !*r || (*r)->dir == Dir::To;
            int64_t step = 0;
            switch (kind) {
                case AttrKind::Succ:
                    step = 1;
                    break;
                case AttrKind::Pred:
                    step = -1;
                    break;
                case AttrKind::LeftOf:
                    step = to ? -1 : 1;
                    break;
                default:
                    step = to ? 1 : -1;
                    break;
            }
            const auto moved = static_cast<int64_t>(static_cast<uint64_t>(n) + static_cast<uint64_t>(step));
            return fit_to_subtype(ctx, Value::of_int(moved), prefix_type, frame);
        }
        case AttrKind::InstanceName:
        case AttrKind::PathName:
        case AttrKind::SimpleName:
            return name_attribute(ctx, named, decl, kind, frame);
        case AttrKind::Reflect:
            return subtype_mirror_of(ctx.interp, prefix_type, std::move(prefix));
        default:
            break;
    }
    return fail(
        fmt::format("the attribute {} is not supported yet", attr_kind_member_name(kind)));
}

EvalResult eval_attribute(ExecCtx& ctx, const lx::Attr& a, TypeId ty, Frame& frame) {
    const auto kind_no = static_cast<unsigned>(a.attr);
    // A bound of a type whose static discrete range is known: read from its summary.
    if (kind_no <= 5 && !a.arg)
        if (const auto* t = std::get_if<lx::TypePrefix>(&a.prefix)) {
            const auto& ranges = caches_of(ctx).scalar_ranges;
            // The summary keeps integer bounds: a floating-point subtype's come from its range.
            if (t->ty.value < ranges.size() && ranges[t->ty.value] &&
                ranges[t->ty.value]->dir <= 1 &&
                !sema::is_floating_class_type(db_of(ctx), sema::base_type(db_of(ctx), t->ty))) {
                const ScalarRangeInfo& info = *ranges[t->ty.value];
                return bound_attribute(a.attr,
                                       RangeValue{info.left, static_cast<Dir>(info.dir), info.right});
            }
        }
    // A bound of an alias of an array: its recorded or declared index range, without
    // evaluating the object.
    if (kind_no <= 5 && !a.arg)
        if (const auto* p = std::get_if<platform::Box<Lx>>(&a.prefix))
            if (const auto* alias = (*p)->get_if<lx::Alias>()) {
                const Db& db = db_of(ctx);
                if (sema::base_kind(db, alias->target->ty) == sema::TypeKind::Array) {
                    std::optional<RangeValue> r;
                    for (const auto& [d, range] : frame.alias_ranges)
                        if (d == alias->decl) r = range;
                    if (!r) {
                        auto tr = type_range(ctx, alias->target->ty, frame);
                        if (!tr) return fail(std::move(tr.error()));
                        r = *tr;
                    }
                    if (r && range_length(*r) > 0) return bound_attribute(a.attr, *r);
                }
            }
    bool named = false;
    sema::DeclId decl{};
    TypeId prefix_type = ty;
    std::optional<Value> prefix;
    if (const auto* t = std::get_if<lx::TypePrefix>(&a.prefix)) {
        prefix_type = t->ty;
    } else if (const auto* n = std::get_if<lx::NamedPrefix>(&a.prefix)) {
        named = true;
        decl = n->decl;
    } else {
        const Lx& p = *std::get<platform::Box<Lx>>(a.prefix);
        prefix_type = p.ty;
        if (kind_no >= 14 && kind_no <= 24)
            return eval_signal_attribute(ctx, a.attr, p, a.arg ? &*a.arg : nullptr, ty, frame);
        if (kind_no >= 29) {  // a PSL label's or declaration's `'event` and `'signal`
            EvalResult object = eval_expr(ctx, p, frame);
            if (!object) return object;
            std::optional<Value> now;
            if (a.arg) {
                EvalResult n = eval_expr(ctx, *a.arg, frame);
                if (!n) return n;
                now = std::move(*n);
            }
            return psl_attribute_value(ctx, kind_no == 30, *object, now);
        }
        if (is_signal_kind(a.attr))
            return eval_value_attribute(ctx, false, decl, a.attr, prefix_type, std::nullopt,
                                        std::nullopt, ty, frame);
        if (kind_no >= 25 && kind_no <= 27) {
            // The name attributes of an object name the object's declaration.
            switch (p.tag()) {
                case LxTag::Local:
                    named = true, decl = p.get_if<lx::Local>()->decl;
                    break;
                case LxTag::Global:
                    named = true, decl = p.get_if<lx::Global>()->decl;
                    break;
                case LxTag::Name:
                    named = true, decl = p.get_if<lx::Name>()->decl;
                    break;
                case LxTag::Signal:
                    named = true, decl = p.get_if<lx::Signal>()->decl;
                    break;
                case LxTag::Alias:  // the alias's own name and path
                    named = true, decl = p.get_if<lx::Alias>()->decl;
                    break;
                default:
                    break;
            }
        } else {
            EvalResult v = kind_no <= 5 ? eval_attribute_prefix(ctx, p, frame)
                                        : eval_expr(ctx, p, frame);
            if (!v) return v;
            prefix = std::move(*v);
        }
    }
    std::optional<Value> arg;
    if (a.arg && kind_no >= 6 && kind_no <= 13) {
        EvalResult v = eval_expr(ctx, *a.arg, frame);
        if (!v) return v;
        arg = std::move(*v);
    }
    if (kind_no <= 5 && a.arg) {
        EvalResult dv = eval_expr(ctx, *a.arg, frame);
        if (!dv) return dv;
        const int64_t n = as_int(*dv);
        if (n >= 2) {
            std::optional<Value> v;
            if (prefix) v = descend_dimensions(*prefix, static_cast<uint64_t>(n - 1));
            RangeValue b;
            if (v && v->is_array()) {
                b = array_bounds(v->array());
            } else {
                auto rs = array_index_ranges(ctx, prefix_type, frame);
                if (!rs) return fail(std::move(rs.error()));
                if (static_cast<uint64_t>(n) > rs->size())
                    return fail(fmt::format("the prefix has no dimension {}", n));
                b = (*rs)[static_cast<size_t>(n - 1)];
            }
            return bound_attribute(a.attr, b);
        }
    }
    return eval_value_attribute(ctx, named, decl, a.attr, prefix_type, std::move(prefix),
                                std::move(arg), ty, frame);
}

}  // namespace vexa::sim
