#pragma once
// The editor's text model: a document is a list of UTF-8 lines without line breaks, with its
// views' cursors, its undo history, its folds and its per-line highlight cache. Positions are
// byte columns; display columns (tabs to tab stops) appear only where a routine says so.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::syntax {
enum class DiagLevel : uint8_t;
}

namespace vexa::gui {

struct TextPos {
    uint64_t line = 0;
    uint64_t column = 0;
    friend bool operator==(const TextPos&, const TextPos&) = default;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

struct Cursor {
    std::optional<uint64_t> preferred_column;  // display column aimed at by vertical moves
    TextPos anchor;
    TextPos head;
    TextPos start() const { return anchor < head ? anchor : head; }
    TextPos end() const { return anchor < head ? head : anchor; }
    bool empty() const { return anchor == head; }
    bool forward() const { return !(head < anchor); }
    static Cursor caret(TextPos p) { return Cursor{std::nullopt, p, p}; }
};

struct CursorSet {
    std::vector<Cursor> cursors;
    uint64_t primary = 0;
    const Cursor& main() const { return cursors[primary]; }
    Cursor& main() { return cursors[primary]; }
};

// The display columns of a block's corners; lines are buffer lines.
struct BlockRect {
    uint64_t anchor_line = 0, anchor_column = 0, head_line = 0, head_column = 0;
    friend bool operator==(const BlockRect&, const BlockRect&) = default;
};
struct BlockSelection {
    std::vector<std::pair<TextPos, TextPos>> pairs;  // (anchor, head) per cursor
    BlockRect rect;
};

enum class ScrollRequest : uint8_t { None, Reveal, Centre };
enum class DragKind : uint8_t { Text = 0, Block = 1, GutterLines = 2, Minimap = 3, VerticalThumb = 4, HorizontalThumb = 5, None = 255 };

struct DragState {
    DragKind kind = DragKind::None;
    uint8_t click_kind = 0;  // 0 point, 1 word, 2 line
    bool add_cursor = false;
    TextPos anchor_start, anchor_end;              // Text
    uint64_t block_line = 0, block_column = 0;     // Block
    uint64_t gutter_line = 0;                      // GutterLines
    bool block_made = false;
    float grab = 0;
};

struct LastClick {
    double time = -std::numeric_limits<double>::infinity();
    float x = 0, y = 0;
    uint32_t count = 0;
};

struct MatchRange {
    TextPos start, end;
    friend bool operator==(const MatchRange&, const MatchRange&) = default;
};
struct MatchCache {
    std::string query;
    bool match_case = false, whole_word = false;
    uint64_t revision = 0;
    std::vector<MatchRange> matches;
};

struct GotoBar {
    std::string text;
    bool focus_requested = false;
    bool had_focus = false;
};

struct FindBar {
    std::string query, replacement;
    TextPos origin;
    bool show_replace = false;
    bool focus_requested = false;
    bool had_focus = false;
    uint8_t focused_field = 0;  // at the end of the last frame: 0 none, 1 find, 2 replace
};

struct BracketMatch {
    uint64_t line = 0, column = 0, revision = 0;  // the caret and the text it was made for
    bool found = false;
    TextPos a, b;
};

struct ViewState {
    uint64_t id = 0;
    CursorSet cursors{{Cursor{}}, 0};
    std::optional<BlockSelection> block;
    uint64_t tab_width = 4;
    float scroll_x = 0, scroll_y = 0;
    uint64_t visible_rows = 20;
    std::optional<uint64_t> longest_line;
    bool focus_request = false;
    ScrollRequest scroll_request = ScrollRequest::None;
    uint8_t split_request = 2;  // 0 right, 1 down, 2 none
    bool paste_request = false;  // the context menu's Paste: the clipboard next frame
    uint64_t focus_stamp = 0;
    std::optional<FindBar> find_bar;
    std::optional<GotoBar> goto_bar;
    std::optional<MatchCache> match_cache;
    std::optional<BracketMatch> bracket_match;
    DragState drag;
    LastClick last_click;
    std::string ime_preedit;
};

enum class TextEncoding : uint8_t { Utf8 = 0, Utf8Bom = 1, Latin1 = 2 };
enum class LineEnding : uint8_t { Lf = 0, Crlf = 1 };
enum class EditKind : uint8_t { Typing = 0, Deleting = 1, Other = 2 };

struct Indentation {
    bool tabs = false;
    uint64_t width = 4;  // spaces per step when not tabs; at least 1
};

struct FileTime {
    int64_t sec = 0, nsec = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};
struct FileStamp {
    uint64_t len = 0;
    std::optional<FileTime> modified;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct UndoEdit {
    std::string removed, inserted;
    TextPos start;
};
struct UndoRecord {
    std::vector<UndoEdit> edits;
    CursorSet before, after;
    uint64_t id = 0;
    double time = 0;
    bool sealed = false;
    EditKind kind = EditKind::Other;
    uint64_t bytes = 0;  // text held by the edits
};

struct FoldModel {
    std::vector<std::pair<uint64_t, uint64_t>> ranges;  // (start line, last line)
    std::vector<uint64_t> collapsed;
    std::vector<std::pair<uint64_t, uint64_t>> hidden;  // (first, last) hidden lines
    std::vector<uint64_t> hidden_before{0};
};

enum class HighlightClass : uint8_t { Keyword = 0, Comment, String, Character, Number, Attribute, Psl, Delimiter, Plain };
struct HighlightSpan {
    uint32_t start = 0, end = 0;
    HighlightClass cls = HighlightClass::Plain;
    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};
using SpanList = std::shared_ptr<const std::vector<HighlightSpan>>;
struct LineCacheEntry {
    SpanList spans;
    bool incoming = false;
};

// One problem of the background analysis as the document keeps it; `end` is never before
// `start`.
struct Problem {
    std::string message;
    std::optional<std::string> help, lrm;
    std::string rule;
    syntax::DiagLevel level = static_cast<syntax::DiagLevel>(1);
    TextPos start, end;
};

inline constexpr uint64_t kDefaultHistoryCap = uint64_t(64) << 20;

struct Document {
    uint64_t id = 0;
    std::string path;
    bool read_only = false;
    bool is_vhdl = false;
    std::optional<FileStamp> disk_stamp;

    std::vector<std::string> lines{std::string()};
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnding line_ending = LineEnding::Lf;
    Indentation indentation;

    uint64_t revision = 0;
    uint64_t lexed_revision = UINT64_MAX;
    double edited_at = -std::numeric_limits<double>::infinity();

    std::vector<UndoRecord> undo, redo;
    uint64_t next_undo_id = 1;
    std::optional<uint64_t> saved_undo_id = 0;
    // The id that an empty undo stack stands for: 0, or the newest record dropped by the cap.
    uint64_t history_floor = 0;
    uint64_t history_bytes = 0;
    uint64_t history_cap = kDefaultHistoryCap;

    FoldModel folds;
    std::vector<bool> comment_states;  // per line: ends inside a block comment
    std::vector<LineCacheEntry> line_cache;
    // Span lists cut from the cache by edits, released a few thousand a frame so that one
    // keystroke never pays for freeing the whole cache.
    std::vector<SpanList> cut_spans;
    // Byte offsets every 1024 display columns of the few long lines the view drew, so that a
    // line of a megabyte is laid out from near its visible columns.
    struct LongLineIndex {
        uint64_t line = 0, revision = 0, tab_width = 0;
        std::vector<uint64_t> bytes;
    };
    mutable std::vector<LongLineIndex> long_lines;
    std::vector<Problem> problems;
    // The background analysis: the revision last requested, and the text encoded once per
    // revision for the requests and the other documents' overlays.
    std::optional<uint64_t> requested_revision;
    std::shared_ptr<const std::string> encoded;
    uint64_t encoded_revision = UINT64_MAX;
    bool whole_word_next = false;  // "Add selection to next match" searches whole words

    ViewState view;                     // the active view, live
    std::vector<ViewState> other_views;  // the other views, stored
    uint64_t current_view() const { return view.id; }
    CursorSet& cursors() { return view.cursors; }
    const CursorSet& cursors() const { return view.cursors; }
};

// The id of the newest undo record, or the history's floor when there is none.
uint64_t top_undo_id(const Document& d);
bool is_modified(const Document& d);

// Positions (every position passed in must be valid: VEXA_CHECK otherwise).
void check_pos(const std::vector<std::string>& lines, TextPos p);
bool valid_pos(const std::vector<std::string>& lines, TextPos p);
TextPos end_of_text(const std::vector<std::string>& lines);
TextPos next_position(const std::vector<std::string>& lines, TextPos p);
TextPos prev_position(const std::vector<std::string>& lines, TextPos p);
std::string text_between(const std::vector<std::string>& lines, TextPos start, TextPos end);
uint64_t display_column(std::string_view line, uint64_t byte_column, uint64_t tab_width);
uint64_t byte_column(std::string_view line, uint64_t display_col, uint64_t tab_width);
TextPos next_word_end(const std::vector<std::string>& lines, TextPos p);
TextPos prev_word_start(const std::vector<std::string>& lines, TextPos p);
std::optional<std::pair<TextPos, TextPos>> word_bounds(const std::vector<std::string>& lines, TextPos p);
TextPos location_to_position(uint64_t line1, uint64_t column1, const Document& d);
bool switch_view(Document& d, uint64_t view_id);
// A position put into the text: a line past the end becomes the end of the text, a column is
// cut to the line and moved back to a character boundary.
TextPos clamp_pos(const std::vector<std::string>& lines, TextPos p);
// The byte offset at or before `column` that starts a character.
uint64_t floor_boundary(std::string_view line, uint64_t column);
bool is_word_char(uint32_t c);

}  // namespace vexa::gui
