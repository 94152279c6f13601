#pragma once
// The editor: its documents and their views, the ids they share, the focused view, the
// requests to the dock and the messages for the user; opening, showing, splitting, closing and
// saving documents.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/dock.h"
#include "gui/editor/analysis.h"
#include "gui/editor/buffer.h"
#include "gui/editor/search_panel.h"

namespace vexa::gui {

struct SelectionTarget {
    TextPos start;
    std::optional<TextPos> end;
};

struct FocusedView {
    uint64_t document = 0, view = 0;
    friend bool operator==(const FocusedView&, const FocusedView&) = default;
};

struct Editor {
    std::vector<Document> documents;
    uint64_t next_view_id = 1;
    uint64_t focus_clock = 0;
    std::optional<FocusedView> focused;
    std::vector<DockRequest> events;
    std::vector<std::string> messages;
    uint64_t tab_width = 4;
    uint64_t indent_width = 2;
    float font_size = 13;
    bool minimap = true;
    bool check_while_typing = true;
    bool match_case = false, whole_word = false;
    std::optional<std::string> line_copy_text;
    SearchPanel search;

    // The background analysis (gui/editor/analysis): the worker once started, the context
    // seen last with its file's stamp and the time it was looked at, and the wake handle of
    // the latest frame, which saving passes on.
    std::optional<AnalysisLink> analysis;
    AnalysisOptions analysis_options;
    std::shared_ptr<AnalysisCounters> analysis_counters = std::make_shared<AnalysisCounters>();
    std::optional<Job> analysis_context;
    std::optional<FileStamp> context_stamp;
    double context_checked_at = -std::numeric_limits<double>::infinity();
    WakeHandle analysis_wake;
    // The disk check (gui/editor/watch): when it last ran, and the window's focus then.
    double disk_checked_at = -std::numeric_limits<double>::infinity();
    bool had_focus = false;

    Document* find(uint64_t document_id);
    std::optional<size_t> index_of(uint64_t document_id) const;
};

// Absolute paths stay as written; others are joined to the current folder.
std::string document_key(const std::string& path);
// Equal paths (separators and "." components aside), or the same file after resolution.
bool same_file(const std::string& a, const std::string& b);
std::expected<Document, std::string> load_document(uint64_t id, const std::string& path, uint64_t indent_width);
std::optional<uint64_t> open_file_in_editor(Editor& e, const std::string& path, std::optional<SelectionTarget> target = {});
// A built-in library's text as a read-only document (shown under `name`).
uint64_t open_builtin_source(Editor& e, const std::string& name, std::string_view text);
void focus_document_at(Editor& e, size_t index, std::optional<SelectionTarget> target);
uint64_t pick_document_view(const Editor& e, size_t index);
void split_view(Editor& e, size_t index, bool down);
void close_view(Editor& e, uint64_t document_id, uint64_t view_id);
void close_document(Editor& e, uint64_t document_id);
// Marks a drawn view as focused when it is not already.
void focus_view(Editor& e, uint64_t document_id, uint64_t view_id);
bool save_document(Editor& e, size_t index);
// Saves every modified document that is not read-only; true when all saves succeeded.
bool save_all_documents(Editor& e);
// The documents with unsaved changes, in editor order.
std::vector<size_t> modified_documents(const Editor& e);
std::string file_name_of(std::string_view path);
// Writes every modified document's text to the recovery folder; returns the folder, or the
// reason it could not be written.
std::expected<std::string, std::string> write_recovery_files(const Editor& e);

}  // namespace vexa::gui
