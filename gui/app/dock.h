#pragma once
// The dock: surfaces (the main area and floating windows), each a binary tree of tab groups
// kept in array form (the children of node p are 2p+1 and 2p+2), the placement rules that put
// tabs where they belong, and the saved text of the whole layout.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gui {

enum class TabKind : uint8_t {
    Hierarchy = 0,
    Signals,
    Waves,
    Terminal,
    Editor,
    Problems,
    Search,
    Project,
    Why,
    Dataflow,
    Deltas,
};
inline constexpr int kTabKindCount = 11;
const char* tab_member(TabKind k);        // "Hierarchy", ..., the saved name
const char* tab_display_name(TabKind k);  // "Why this value?", "Delta cycles", ...

struct Tab {
    TabKind kind = TabKind::Waves;
    uint64_t document = 0;  // Editor only
    uint64_t view = 0;      // Editor only
    friend bool operator==(const Tab& a, const Tab& b) {
        return a.kind == b.kind && (a.kind != TabKind::Editor || (a.document == b.document && a.view == b.view));
    }
};
inline Tab tab(TabKind k) { return Tab{k, 0, 0}; }
inline Tab editor_tab(uint64_t document, uint64_t view) { return Tab{TabKind::Editor, document, view}; }

struct DockPoint {
    float x = 0, y = 0;
    friend bool operator==(const DockPoint&, const DockPoint&) = default;
};
struct DockRect {
    DockPoint min, max;
    friend bool operator==(const DockRect&, const DockRect&) = default;
};
// Never drawn: min at +inf, max at -inf.
DockRect empty_rect();

struct TabGroup {
    DockRect rect = empty_rect();
    DockRect viewport = empty_rect();
    std::vector<Tab> tabs;
    uint64_t active = 0;
    float scroll = 0;
    bool collapsed = false;
    bool tab_bar_hidden = false;
    friend bool operator==(const TabGroup&, const TabGroup&) = default;
};

struct Split {
    DockRect rect = empty_rect();
    float fraction = 0;
    bool fully_collapsed = false;
    int32_t collapsed_leaf_count = 0;
    friend bool operator==(const Split&, const Split&) = default;
};

struct DockNode {
    enum class Kind : uint8_t { Empty, Leaf, Vertical, Horizontal };
    Kind kind = Kind::Empty;
    TabGroup group;  // Leaf
    Split split;     // Vertical, Horizontal
    bool is_leaf() const { return kind == Kind::Leaf; }
    bool is_split() const { return kind == Kind::Vertical || kind == Kind::Horizontal; }
    friend bool operator==(const DockNode&, const DockNode&) = default;
};

struct DockTree {
    std::vector<DockNode> nodes;
    std::optional<uint64_t> focused_node;
    bool collapsed = false;
    int32_t collapsed_leaf_count = 0;
    friend bool operator==(const DockTree&, const DockTree&) = default;
};

struct WindowSurfaceState {
    std::optional<DockRect> screen_rect;
    bool dragged = false;
    std::optional<DockPoint> next_position;
    std::optional<DockPoint> next_size;
    std::optional<float> expanded_height;
    bool is_new = true;
    bool minimized = false;
    friend bool operator==(const WindowSurfaceState&, const WindowSurfaceState&) = default;
};

struct Surface {
    enum class Kind : uint8_t { Empty, Main, Window };
    Kind kind = Kind::Empty;
    DockTree tree;              // Main, Window
    WindowSurfaceState window;  // Window
    bool has_tree() const { return kind != Kind::Empty; }
    friend bool operator==(const Surface&, const Surface&) = default;
};

struct DockLayout {
    std::vector<Surface> surfaces;
    std::optional<uint64_t> focused_surface;
    friend bool operator==(const DockLayout&, const DockLayout&) = default;
};

enum class SplitDir : uint8_t { Left, Right, Above, Below };

// Where a tab sits.
struct TabPlace {
    uint64_t surface = 0;
    uint64_t node = 0;
    uint64_t index = 0;
};

// Hierarchy left of Waves at 0.22, Signals below Hierarchy at 0.45, Terminal below Waves at 0.68.
DockLayout default_dock();

// Splits node `node` of `tree` in direction `dir`; `fraction` is the first child's share.
// Returns the new leaf's index, which becomes the focused node.
uint64_t split_node(DockTree& tree, uint64_t node, SplitDir dir, float fraction, Tab t);
// Takes the tab out of its leaf; an emptied leaf gives its place to its sibling and an emptied
// window surface is removed.
void remove_tab(DockLayout& dock, const TabPlace& at);
// Removes a window surface: it becomes Empty, and Empty slots at the end of the list go.
void drop_surface(DockLayout& dock, uint64_t surface);
// The first place of a tab equal to `t`: surfaces, then nodes, then tabs in order.
std::optional<TabPlace> find_tab(const DockLayout& dock, const Tab& t);
// The first leaf of the main tree holding a tab of t's kind (for Editor: equal to t).
std::optional<uint64_t> main_leaf_with(const DockLayout& dock, const Tab& t);
void put_in_first_leaf(DockLayout& dock, const Tab& t);
// Places a tab that is not in the dock into the main surface by the standard arrangement.
void show_tab(DockLayout& dock, const Tab& t);
// Shows the tab (focusing it when already docked), next to `beside` when given.
void open_tab(DockLayout& dock, const Tab& t, const std::optional<Tab>& beside);
// Appends `t` to the leaf `node` of `surface` and makes it active.
void append_tab(DockLayout& dock, uint64_t surface, uint64_t node, const Tab& t);
bool dock_has_kind(const DockLayout& dock, TabKind k);
// Removes every tab of the kind when one is docked anywhere, else places it by `show_tab`.
void toggle_tab(DockLayout& dock, TabKind k);
// Hierarchy and Signals together: both shown when neither is docked, else both removed.
void toggle_hierarchy(DockLayout& dock);
// Where a dragged tab lands on a leaf: joins its tabs, or splits it at 0.5 with the tab on
// that side.
enum class DropZone : uint8_t { None, Join, Left, Right, Above, Below };
// Moves the tab at `from` onto the leaf `node` of `surface`; nothing happens when that would
// leave everything as it was.
void move_tab(DockLayout& dock, const TabPlace& from, uint64_t surface, uint64_t node, DropZone z);
// Every tab of the dock in surface, node, tab order.
std::vector<Tab> all_tabs(const DockLayout& dock);

// A change of the dock asked for by a command or the editor, carried out once per frame.
struct DockRequest {
    enum class Kind : uint8_t { ShowView = 0, CloseTab, SplitView, MoveToOtherPane, ShowProblems, ShowSearch };
    Kind kind = Kind::ShowView;
    bool below = false;  // SplitView
    uint64_t document = 0, view = 0;
    std::optional<Tab> second;  // ShowView: beside; SplitView: the new view
};
struct DockRequestResult {
    std::vector<std::pair<uint64_t, uint64_t>> views_to_close;  // (document, view), in order
    std::optional<std::string> message;
};
DockRequestResult run_dock_requests(DockLayout& dock, std::vector<DockRequest>& requests);
inline constexpr std::string_view kOnlyPaneMessage =
    "This is the editor's only pane: there is no other pane to put its files in. To see a file twice, split "
    "the editor (View \u2192 Split the editor right).";

// The saved text (compact form); writing fails only on a broken text form.
std::expected<std::string, std::string> encode_dock_layout(const DockLayout& dock);
// Reads the text; fails on anything the record does not allow.
std::expected<DockLayout, std::string> decode_dock_layout(std::string_view text);
// The structure the drawing relies on: surface 0 is Main, splits have both children, nothing
// below a leaf or an empty slot, `active` below the tab count, fractions within 0..1, focus
// indexes in range. Returns the first fault found.
std::optional<std::string> dock_layout_fault(const DockLayout& dock);
// The layout at start: the saved text when it reads, is sound and holds Waves, else the
// default (then `kept` is false).
DockLayout restore_dock(std::optional<std::string_view> text, bool* kept);

}  // namespace vexa::gui
