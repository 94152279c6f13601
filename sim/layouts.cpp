#include "sim/layouts.h"

#include <algorithm>

#include <fmt/format.h>

#include "sim/elab/elaborate.h"
#include "sim/value.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using kernel::LayoutKind;
using kernel::RecordingLayout;

std::string lower_display_name(const sema::Db& db, sema::TypeId t) {
    std::string name = sema::type_display_name(db, t);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return name;
}

bool is_slot(const std::optional<sema::TypeId>& slot, sema::TypeId t) {
    return slot && *slot == t;
}

// STD_ULOGIC, BIT or BOOLEAN: recorded as logic elements.
bool is_logic_base(const sema::Db& db, sema::TypeId base) {
    const sema::StandardTypes& st = db.standard_types;
    return is_slot(st.std_ulogic, base) || is_slot(st.bit, base) || is_slot(st.boolean, base);
}

bool is_two_valued(const sema::Db& db, sema::TypeId base) {
    return is_slot(db.standard_types.bit, base) || is_slot(db.standard_types.boolean, base);
}

// Counts one leaf; false once the budget is exceeded.
bool count_leaf(LayoutContext& cx) {
    cx.nodes += 1;
    return cx.nodes <= kMaxLayoutLeaves;
}

// Moves the running offset past `count` elements; false when it would leave 32 bits.
bool advance(const LayoutContext& cx, uint32_t& offset, uint64_t count) {
    const uint64_t end = offset + count * cx.step;
    if (end > UINT32_MAX) return false;
    offset = static_cast<uint32_t>(end);
    return true;
}

std::shared_ptr<const std::vector<std::string>> literal_list(LayoutContext& cx, sema::TypeId base) {
    for (const auto& [t, list] : cx.literals) {
        if (t == base) return list;
    }
    auto list = std::make_shared<std::vector<std::string>>();
    for (sema::Symbol s : cx.db.types[base].as<sema::EnumerationDef>().literals)
        list->emplace_back(cx.db.text(s));
    cx.literals.emplace_back(base, list);
    return list;
}

RecordingLayout leaf(LayoutKind kind, uint32_t offset) {
    RecordingLayout node;
    node.kind = kind;
    node.offset = offset;
    return node;
}

// Dimension `dim` of an array value (a multi-dimensional one holds a row per index of each
// dimension but the last): the last dimension's elements are the leaves.
std::optional<RecordingLayout> array_layout(LayoutContext& cx, sema::TypeId t, sema::TypeId base,
                                            const Value& v, uint32_t& offset, size_t dim = 0) {
    const auto& def = cx.db.types[base].as<sema::ArrayDef>();
    if (!v.is_array() || dim >= def.indexes.size()) return std::nullopt;
    const bool last_dim = dim + 1 == def.indexes.size();
    const Array& a = v.array();
    const uint64_t n = a.length();
    if (n == 0 || n > UINT32_MAX) return std::nullopt;
    const int64_t left = a.left;
    const int64_t right = a.right();
    const sema::TypeId element = sema::base_type(cx.db, def.element);

    if (last_dim && is_logic_base(cx.db, element)) {
        if (!count_leaf(cx)) return std::nullopt;
        RecordingLayout node = leaf(LayoutKind::LogicVector, offset);
        node.left = left;
        node.right = right;
        node.count = static_cast<uint32_t>(n);
        node.step = cx.step;
        node.two_valued = is_two_valued(cx.db, element);
        node.name = fmt::format("{}({} {} {})", lower_display_name(cx.db, t), left, dir_text(a.dir),
                                right);
        if (!advance(cx, offset, n)) return std::nullopt;
        return node;
    }
    if (last_dim && is_slot(cx.db.standard_types.character, element)) {
        if (!count_leaf(cx)) return std::nullopt;
        RecordingLayout node = leaf(LayoutKind::TextLeaf, offset);
        node.count = static_cast<uint32_t>(n);
        node.step = cx.step;
        node.name = lower_display_name(cx.db, t);
        if (!advance(cx, offset, n)) return std::nullopt;
        return node;
    }

    RecordingLayout node;
    node.kind = LayoutKind::Composite;
    node.is_record = false;
    node.name = lower_display_name(cx.db, t);
    node.children.reserve(static_cast<size_t>(std::min<uint64_t>(n, kMaxLayoutLeaves + 1)));
    const bool down = a.dir == Dir::Downto;
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t l = static_cast<uint64_t>(left);
        const auto index = static_cast<int64_t>(down ? l - k : l + k);
        std::optional<RecordingLayout> child =
            last_dim ? recording_layout(cx, def.element, array_get(a, k), offset)
                     : array_layout(cx, t, base, array_get(a, k), offset, dim + 1);
        if (!child) return std::nullopt;
        node.children.push_back(kernel::LayoutChild{fmt::format("({})", index), std::move(*child)});
    }
    return node;
}

std::optional<RecordingLayout> record_layout(LayoutContext& cx, sema::TypeId t, sema::TypeId base,
                                             const Value& v, uint32_t& offset) {
    if (!v.is_record()) return std::nullopt;
    const auto& elements = cx.db.types[base].as<sema::RecordDef>().elements;
    const std::vector<Value>& fields = v.fields();
    RecordingLayout node;
    node.kind = LayoutKind::Composite;
    node.is_record = true;
    node.name = lower_display_name(cx.db, t);
    const size_t count = std::min(elements.size(), fields.size());
    for (size_t k = 0; k < count; ++k) {
        std::optional<RecordingLayout> child =
            recording_layout(cx, elements[k].type, fields[k], offset);
        if (!child) return std::nullopt;
        node.children.push_back(
            kernel::LayoutChild{std::string(cx.db.text(elements[k].name)), std::move(*child)});
    }
    return node;
}

}  // namespace

std::optional<RecordingLayout> recording_layout(LayoutContext& cx, sema::TypeId ty, const Value& v,
                                                uint32_t& offset) {
    const sema::Db& db = cx.db;
    const sema::TypeId base = sema::base_type(db, ty);
    std::optional<RecordingLayout> node;
    if (is_logic_base(db, base)) {
        if (!count_leaf(cx)) return std::nullopt;
        node = leaf(LayoutKind::LogicLeaf, offset);
        node->count = 1;
        node->step = cx.step;
        node->two_valued = is_two_valued(db, base);
        if (!advance(cx, offset, 1)) return std::nullopt;
    } else {
        switch (db.types[base].kind()) {
            case sema::TypeKind::Enumeration:
                if (!count_leaf(cx)) return std::nullopt;
                node = leaf(LayoutKind::EnumLeaf, offset);
                node->literals = literal_list(cx, base);
                if (!advance(cx, offset, 1)) return std::nullopt;
                break;
            case sema::TypeKind::Integer:
                if (!count_leaf(cx)) return std::nullopt;
                node = leaf(LayoutKind::IntegerLeaf, offset);
                if (!advance(cx, offset, 1)) return std::nullopt;
                break;
            case sema::TypeKind::Floating:
                if (!count_leaf(cx)) return std::nullopt;
                node = leaf(LayoutKind::RealLeaf, offset);
                if (!advance(cx, offset, 1)) return std::nullopt;
                break;
            case sema::TypeKind::Physical: {
                if (!count_leaf(cx)) return std::nullopt;
                node = leaf(LayoutKind::PhysicalLeaf, offset);
                for (const sema::PhysicalUnit& unit : db.types[base].as<sema::PhysicalDef>().units) {
                    if (unit.value != 1) continue;
                    node->unit = std::string(db.text(unit.name));
                    break;
                }
                node->is_time = is_slot(db.standard_types.time, base);
                if (!advance(cx, offset, 1)) return std::nullopt;
                break;
            }
            case sema::TypeKind::Array:
                // The vector's name carries its bounds.
                return array_layout(cx, ty, base, v, offset);
            case sema::TypeKind::Record:
                return record_layout(cx, ty, base, v, offset);
            default:
                return std::nullopt;
        }
    }
    node->name = lower_display_name(db, ty);
    return node;
}

std::optional<RecordingLayout> layout_covering(const sema::Db& db, sema::TypeId ty, const Value& v,
                                               uint32_t step, uint64_t size) {
    LayoutContext cx{db};
    cx.step = step;
    uint32_t offset = 0;
    std::optional<RecordingLayout> layout = recording_layout(cx, ty, v, offset);
    if (!layout || offset != size) return std::nullopt;
    return layout;
}

platform::HashMap<kernel::SignalId, RecordingLayout> signal_trace_layouts(const SimulationCore& core) {
    platform::HashMap<kernel::SignalId, RecordingLayout> map;
    for (const SignalRow& row : core.signal_rows) {
        if (row.hidden) continue;
        const uint32_t step = row.repr.kind == kernel::ReprKind::Logic ? 1 : 8;
        std::optional<RecordingLayout> layout =
            layout_covering(*core.db, row.ty, row.initial, step, row.repr.byte_size());
        if (layout) map.insert_or_assign(row.signal, std::move(*layout));
    }
    return map;
}

}  // namespace vexa::sim
