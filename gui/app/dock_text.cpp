// The saved text of the dock layout.
#include <cmath>
#include <limits>

#include "gui/app/dock.h"
#include "gui/state_text.h"

namespace vexa::gui {
namespace {

using Fail = std::unexpected<std::string>;
// Holds either the value read or the failure text. A reader that gets a failure from a nested one
// ends there, so the first fault stops the whole read and nothing half filled is handed back.
template <class T>
using Result = std::expected<T, std::string>;

// The record is written without a type name, so one writer serves rectangle corners, next_position
// and next_size, although the reader checks these under the names Point, Pos2 and Extent.
StValue point_value(const DockPoint& p) { return st_record({{"x", st_float32(p.x)}, {"y", st_float32(p.y)}}); }
StValue rect_value(const DockRect& r) {
    return st_record({{"min", point_value(r.min)}, {"max", point_value(r.max)}});
}
// An index is written as a tuple of one number, so node 3 becomes a tuple holding 3 and not a bare
// 3. Reader::index takes that shape back, and a bare number only when unwrap_newtypes is on.
StValue index_value(uint64_t i) { return st_tuple({st_uint(i)}); }
// Absence is written explicitly as none. The function f runs only when a value is present, so it
// needs no empty case of its own.
template <class T, class F>
StValue optional_value(const std::optional<T>& v, F f) {
    return v ? st_some(f(*v)) : st_none();
}

// Only an Editor tab carries numbers. For other kinds document and view are dropped, which loses
// nothing that Tab's equality looks at. The order document, then view must match Reader::tab_of,
// which reads them by position.
StValue tab_value(const Tab& t) {
    if (t.kind == TabKind::Editor) return st_member("Editor", {st_uint(t.document), st_uint(t.view)});
    return st_name(tab_member(t.kind));
}

// Writes the node array slot by slot. The position is the tree structure, so Empty slots must be
// written too: with a split at 0, a leaf at 1 and a split at 2, the leaves under 2 sit at 5 and 6.
// Leaving out the empty slots 3 and 4 would move those leaves there, making them children of node
// 1.
StValue tree_value(const DockTree& tree) {
    std::vector<StValue> nodes;
    nodes.reserve(tree.nodes.size());
    for (const DockNode& n : tree.nodes) {
        // Only the half of the node that its kind uses is written: group for a leaf, split for a
        // split, neither for Empty. The other half comes back with its default values.
        switch (n.kind) {
        case DockNode::Kind::Empty: nodes.push_back(st_name("Empty")); break;
        case DockNode::Kind::Leaf: {
            const TabGroup& g = n.group;
            std::vector<StValue> tabs;
            for (const Tab& t : g.tabs) tabs.push_back(tab_value(t));
            nodes.push_back(st_member("Leaf", {st_record({
                                                  {"rect", rect_value(g.rect)},
                                                  {"viewport", rect_value(g.viewport)},
                                                  {"tabs", st_list(std::move(tabs))},
                                                  {"active", index_value(g.active)},
                                                  {"scroll", st_float32(g.scroll)},
                                                  {"collapsed", st_bool(g.collapsed)},
                                                  {"tab_bar_hidden", st_bool(g.tab_bar_hidden)},
                                              })}));
            break;
        }
        case DockNode::Kind::Vertical:
        case DockNode::Kind::Horizontal:
            nodes.push_back(st_member(n.kind == DockNode::Kind::Vertical ? "Vertical" : "Horizontal",
                                      {st_record({
                                          {"rect", rect_value(n.split.rect)},
                                          {"fraction", st_float32(n.split.fraction)},
                                          {"fully_collapsed", st_bool(n.split.fully_collapsed)},
                                          {"collapsed_leaf_count", st_int(n.split.collapsed_leaf_count)},
                                      })}));
            break;
        }
    }
    // These field names are the contract with Reader::tree. The reader skips names it does not
    // look for, so a name changed on one side alone would leave that field at its default instead
    // of failing.
    return st_record({
        {"nodes", st_list(std::move(nodes))},
        {"focused_node", optional_value(tree.focused_node, index_value)},
        {"collapsed", st_bool(tree.collapsed)},
        {"collapsed_leaf_count", st_int(tree.collapsed_leaf_count)},
    });
}

// The field is_new is saved under the name "new", and Reader::window looks for that name.
StValue window_value(const WindowSurfaceState& w) {
    return st_record({
        {"screen_rect", optional_value(w.screen_rect, rect_value)},
        {"dragged", st_bool(w.dragged)},
        {"next_position", optional_value(w.next_position, point_value)},
        {"next_size", optional_value(w.next_size, point_value)},
        {"expanded_height", optional_value(w.expanded_height, [](float f) { return st_float32(f); })},
        {"new", st_bool(w.is_new)},
        {"minimized", st_bool(w.minimized)},
    });
}

// ---- reading

struct Reader {
    // The extensions of the text being read; they decide which short forms are accepted. This is a
    // reference into the parsed document, so a Reader must not outlive it.
    const StExtensions& ext;

    // Numbers arrive as double and are narrowed to float, with a range check in between.
    Result<float> f32(const StValue& v) const {
        auto d = st_as_float(v);
        if (!d) return Fail(d.error());
        // A finite number beyond float range, such as 1e39, is refused here because converting it
        // would be undefined. Infinities must pass: empty_rect has its min at +inf and its max at
        // -inf, and layouts holding such rectangles have to read back.
        if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max()) return Fail("number does not fit a float");
        return static_cast<float>(*d);
    }
    Result<int32_t> i32(const StValue& v) const {
        // The bounds are handed to the parser call, so the narrowing cast below cannot change the
        // value.
        auto i = st_as_int(v, INT32_MIN, INT32_MAX);
        if (!i) return Fail(i.error());
        return static_cast<int32_t>(*i);
    }
    // SurfaceNo, NodeNo, TabNo: a record with one unnamed field.
    Result<uint64_t> index(const StValue& v, std::string_view name) const {
        // With unwrap_newtypes on, the wrapping record may be left out, and a bare 3 means the
        // same as the tuple holding 3.
        if (v.kind == StValue::Kind::Number && ext.unwrap_newtypes) return st_as_uint(v);
        // For the name NodeNo, both (3) and NodeNo(3) pass, while TabNo(3), (3, 4) and a record
        // with named fields fail. The size test also guards the access to the first item below.
        if (v.kind != StValue::Kind::Record || v.has_named_fields() || v.items.size() != 1 ||
            (!v.text.empty() && v.text != name))
            return Fail(std::string("expected ") + std::string(name));
        return st_as_uint(v.items[0]);
    }
    // Reads an optional with f as the reader of the inner value. T has to be named by the caller,
    // since it cannot be deduced from f.
    template <class T, class F>
    Result<std::optional<T>> optional(const StValue& v, F f) const {
        auto inner = st_as_optional(v, ext);
        if (!inner) return Fail(inner.error());
        // Three outcomes are kept apart: a failed read was returned above, a null pointer means
        // the text says none, and otherwise the pointer leads to the inner value.
        if (*inner == nullptr) return std::optional<T>();
        auto x = f(**inner);
        // A present but unreadable value fails the whole read; it is not treated as absent.
        if (!x) return Fail(x.error());
        return std::optional<T>(std::move(*x));
    }

    // The caller passes the record name to check against, because the same x and y shape is used
    // under several names.
    Result<DockPoint> point(const StValue& v, std::string_view name) const {
        if (auto ok = st_check_record(v, name, ext); !ok) return Fail(ok.error());
        DockPoint p;
        // The flags are needed because a DockPoint starts at 0, 0, so the values alone cannot tell
        // a missing coordinate from a written zero.
        bool has_x = false, has_y = false;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            // Names other than x and y are passed over without an error. The other record readers
            // here treat unknown fields the same way.
            if (n != "x" && n != "y") continue;
            auto f = f32(v.items[i]);
            if (!f) return Fail(f.error());
            (n == "x" ? p.x : p.y) = *f;
            (n == "x" ? has_x : has_y) = true;
        }
        if (!has_x || !has_y) return Fail("a point without x or y");
        return p;
    }
    Result<DockRect> rect(const StValue& v) const {
        if (auto ok = st_check_record(v, "Rect", ext); !ok) return Fail(ok.error());
        DockRect r;
        // Both corners are required, since a missing one would otherwise silently read as 0, 0.
        // Their order is not checked: empty_rect has min above max on purpose.
        bool has_min = false, has_max = false;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            if (n != "min" && n != "max") continue;
            auto p = point(v.items[i], "Point");
            if (!p) return Fail(p.error());
            (n == "min" ? r.min : r.max) = *p;
            (n == "min" ? has_min : has_max) = true;
        }
        if (!has_min || !has_max) return Fail("a rectangle without min or max");
        return r;
    }
    // A member: its name and its unnamed data.
    Result<std::pair<std::string_view, const std::vector<StValue>*>> member(const StValue& v) const {
        // A bare name has no items, so it gets a pointer to this shared empty list. It is static
        // because the pointer is used after the call returns.
        static const std::vector<StValue> none;
        // The returned name and list point into v and are not copies, so v must stay alive while
        // the caller uses them.
        if (v.kind == StValue::Kind::Name) return std::pair{std::string_view(v.text), &none};
        // A named record counts as a member only when its fields are unnamed. A tuple without a
        // name is refused as well, because there would be nothing to choose the case by.
        if (v.kind == StValue::Kind::Record && !v.text.empty() && !v.has_named_fields())
            return std::pair{std::string_view(v.text), &v.items};
        return Fail("expected a member");
    }
    Result<Tab> tab_of(const StValue& v) const {
        auto m = member(v);
        if (!m) return Fail(m.error());
        auto [name, data] = *m;
        // Finds the kind by comparing with the same names the writer uses. The kinds run without
        // gaps from 0, so kTabKindCount must grow with the enum; a kind past it would be written
        // but not recognised here.
        for (int k = 0; k < kTabKindCount; ++k) {
            if (name != tab_member(static_cast<TabKind>(k))) continue;
            Tab t{static_cast<TabKind>(k), 0, 0};
            if (t.kind == TabKind::Editor) {
                // The count is checked before the two items are taken by position.
                if (data->size() != 2) return Fail("Editor holds two numbers");
                auto d = st_as_uint((*data)[0]);
                auto w = st_as_uint((*data)[1]);
                if (!d || !w) return Fail("Editor holds two numbers");
                t.document = *d;
                t.view = *w;
            } else if (!data->empty()) {
                // Kinds other than Editor must be bare, so Waves(1) is refused and the number is
                // not ignored.
                return Fail("a tab with data");
            }
            return t;
        }
        return Fail("unknown tab");
    }
    // No field is required: one that is missing keeps the default of TabGroup, so a record without
    // tabs reads as a group with no tabs and active 0. Whether active lies below the tab count is
    // not tested here; that belongs to dock_layout_fault.
    Result<TabGroup> group(const StValue& v) const {
        if (auto ok = st_check_record(v, "TabGroup", ext); !ok) return Fail(ok.error());
        TabGroup g;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            const StValue& f = v.items[i];
            if (n == "rect" || n == "viewport") {
                auto r = rect(f);
                if (!r) return Fail(r.error());
                (n == "rect" ? g.rect : g.viewport) = *r;
            } else if (n == "tabs") {
                if (f.kind != StValue::Kind::List) return Fail("tabs is no list");
                for (const StValue& t : f.items) {
                    auto x = tab_of(t);
                    if (!x) return Fail(x.error());
                    g.tabs.push_back(*x);
                }
            } else if (n == "active") {
                auto a = index(f, "TabNo");
                if (!a) return Fail(a.error());
                g.active = *a;
            } else if (n == "scroll") {
                auto s = f32(f);
                if (!s) return Fail(s.error());
                g.scroll = *s;
            } else if (n == "collapsed" || n == "tab_bar_hidden") {
                auto b = st_as_bool(f);
                if (!b) return Fail(b.error());
                (n == "collapsed" ? g.collapsed : g.tab_bar_hidden) = *b;
            }
        }
        return g;
    }
    // Missing fields keep their defaults, so a split without a fraction reads as 0. A fraction
    // outside 0..1 also reads without error, as the range is left to dock_layout_fault.
    Result<Split> split(const StValue& v) const {
        if (auto ok = st_check_record(v, "Split", ext); !ok) return Fail(ok.error());
        Split s;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            const StValue& f = v.items[i];
            if (n == "rect") {
                auto r = rect(f);
                if (!r) return Fail(r.error());
                s.rect = *r;
            } else if (n == "fraction") {
                auto x = f32(f);
                if (!x) return Fail(x.error());
                s.fraction = *x;
            } else if (n == "fully_collapsed") {
                auto b = st_as_bool(f);
                if (!b) return Fail(b.error());
                s.fully_collapsed = *b;
            } else if (n == "collapsed_leaf_count") {
                auto c = i32(f);
                if (!c) return Fail(c.error());
                s.collapsed_leaf_count = *c;
            }
        }
        return s;
    }
    Result<DockNode> node(const StValue& v) const {
        auto m = member(v);
        if (!m) return Fail(m.error());
        auto [name, data] = *m;
        DockNode n;
        if (name == "Empty") {
            if (!data->empty()) return Fail("Empty holds nothing");
            return n;
        }
        // Checked once for Leaf, Vertical and Horizontal, so that the code below may take the
        // first item. An unknown name with a different count is reported by this message too,
        // before the names are compared.
        if (data->size() != 1) return Fail("a node holds one record");
        if (name == "Leaf") {
            auto g = group((*data)[0]);
            if (!g) return Fail(g.error());
            n.kind = DockNode::Kind::Leaf;
            n.group = std::move(*g);
            return n;
        }
        if (name == "Vertical" || name == "Horizontal") {
            auto s = split((*data)[0]);
            if (!s) return Fail(s.error());
            n.kind = name == "Vertical" ? DockNode::Kind::Vertical : DockNode::Kind::Horizontal;
            n.split = *s;
            return n;
        }
        return Fail("unknown node");
    }
    // Reads the nodes and the focus without relating them: a focused_node past the end of the list
    // is accepted at this stage.
    Result<DockTree> tree(const StValue& v) const {
        if (auto ok = st_check_record(v, "Tree", ext); !ok) return Fail(ok.error());
        DockTree t;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            const StValue& f = v.items[i];
            if (n == "nodes") {
                if (f.kind != StValue::Kind::List) return Fail("nodes is no list");
                for (const StValue& x : f.items) {
                    auto nd = node(x);
                    if (!nd) return Fail(nd.error());
                    // Nodes are appended in text order, Empty ones included, so each keeps the
                    // index it had when written and the child positions 2p+1 and 2p+2 still hold.
                    t.nodes.push_back(std::move(*nd));
                }
            } else if (n == "focused_node") {
                auto o = optional<uint64_t>(f, [&](const StValue& x) { return index(x, "NodeNo"); });
                if (!o) return Fail(o.error());
                t.focused_node = *o;
            } else if (n == "collapsed") {
                auto b = st_as_bool(f);
                if (!b) return Fail(b.error());
                t.collapsed = *b;
            } else if (n == "collapsed_leaf_count") {
                auto c = i32(f);
                if (!c) return Fail(c.error());
                t.collapsed_leaf_count = *c;
            }
        }
        return t;
    }
    // Missing fields keep the defaults of WindowSurfaceState, so a record without "new" leaves
    // is_new true.
    Result<WindowSurfaceState> window(const StValue& v) const {
        if (auto ok = st_check_record(v, "WindowSurfaceState", ext); !ok) return Fail(ok.error());
        WindowSurfaceState w;
        for (size_t i = 0; i < v.items.size(); ++i) {
            const std::string& n = v.field_names[i];
            const StValue& f = v.items[i];
            if (n == "screen_rect") {
                auto o = optional<DockRect>(f, [&](const StValue& x) { return rect(x); });
                if (!o) return Fail(o.error());
                w.screen_rect = *o;
            } else if (n == "next_position" || n == "next_size") {
                auto o = optional<DockPoint>(f, [&](const StValue& x) {
                    // Both fields have the same x and y shape and differ only in the record name
                    // expected: Extent for a size, Pos2 for a position.
                    return point(x, n == "next_size" ? "Extent" : "Pos2");
                });
                if (!o) return Fail(o.error());
                (n == "next_position" ? w.next_position : w.next_size) = *o;
            } else if (n == "expanded_height") {
                auto o = optional<float>(f, [&](const StValue& x) { return f32(x); });
                if (!o) return Fail(o.error());
                w.expanded_height = *o;
            } else if (n == "dragged" || n == "new" || n == "minimized") {
                auto b = st_as_bool(f);
                if (!b) return Fail(b.error());
                (n == "dragged" ? w.dragged : n == "new" ? w.is_new : w.minimized) = *b;
            }
        }
        return w;
    }
    Result<Surface> surface(const StValue& v) const {
        auto m = member(v);
        if (!m) return Fail(m.error());
        auto [name, data] = *m;
        Surface s;
        if (name == "Empty") {
            // An Empty surface is accepted as a real entry, because it holds a place in the
            // numbering of surfaces.
            if (!data->empty()) return Fail("Empty holds nothing");
            return s;
        }
        if (name == "Main") {
            if (data->size() != 1) return Fail("Main holds one tree");
            auto t = tree((*data)[0]);
            if (!t) return Fail(t.error());
            s.kind = Surface::Kind::Main;
            s.tree = std::move(*t);
            return s;
        }
        if (name == "Window") {
            // The two items are told apart by position alone, the tree first and the window state
            // second, in the order encode_dock_layout writes them.
            if (data->size() != 2) return Fail("Window holds a tree and its state");
            auto t = tree((*data)[0]);
            if (!t) return Fail(t.error());
            auto w = window((*data)[1]);
            if (!w) return Fail(w.error());
            s.kind = Surface::Kind::Window;
            s.tree = std::move(*t);
            s.window = std::move(*w);
            return s;
        }
        return Fail("unknown surface");
    }
};

}  // namespace

// Surfaces are written in list order with Empty slots kept, because focused_surface is an index
// into that list. With Main, Empty, Window and focus 2, dropping the Empty slot would leave 2 past
// the end. The only failure returned is the one from write_state_text.
std::expected<std::string, std::string> encode_dock_layout(const DockLayout& dock) {
    std::vector<StValue> surfaces;
    for (const Surface& s : dock.surfaces) {
        switch (s.kind) {
        case Surface::Kind::Empty: surfaces.push_back(st_name("Empty")); break;
        case Surface::Kind::Main: surfaces.push_back(st_member("Main", {tree_value(s.tree)})); break;
        case Surface::Kind::Window:
            surfaces.push_back(st_member("Window", {tree_value(s.tree), window_value(s.window)}));
            break;
        }
    }
    return write_state_text(st_record({
        {"surfaces", st_list(std::move(surfaces))},
        {"focused_surface", optional_value(dock.focused_surface, index_value)},
    }));
}

// Parses the text into a value tree, then builds the layout from it, returning either a complete
// layout or the first failure. Success means that the fields have the right form, not that the
// tree is sound: that surface 0 is Main or that splits have both children is for dock_layout_fault
// to tell.
std::expected<DockLayout, std::string> decode_dock_layout(std::string_view text) {
    auto doc = read_state_text(text);
    if (!doc) return Fail(doc.error());
    // The reader refers to the extensions inside doc, which lives until this function returns. The
    // finished layout holds its own values and does not point into doc.
    Reader r{doc->ext};
    const StValue& v = doc->root;
    if (auto ok = st_check_record(v, "DockLayout", doc->ext); !ok) return Fail(ok.error());
    DockLayout dock;
    // Records that the field was present, which the list cannot show: an empty surfaces list is
    // accepted, while a record without the field fails below. A missing focused_surface is allowed
    // and means no focus.
    bool has_surfaces = false;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& n = v.field_names[i];
        const StValue& f = v.items[i];
        if (n == "surfaces") {
            if (f.kind != StValue::Kind::List) return Fail("surfaces is no list");
            for (const StValue& x : f.items) {
                auto s = r.surface(x);
                if (!s) return Fail(s.error());
                dock.surfaces.push_back(std::move(*s));
            }
            has_surfaces = true;
        } else if (n == "focused_surface") {
            auto o = r.optional<uint64_t>(f, [&](const StValue& x) { return r.index(x, "SurfaceNo"); });
            if (!o) return Fail(o.error());
            dock.focused_surface = *o;
        }
    }
    if (!has_surfaces) return Fail("a dock layout without surfaces");
    return dock;
}

}  // namespace vexa::gui
