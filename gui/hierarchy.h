// The two side panels of an open waveform: Signals (one scope's signals, filtered, added to the
// Waves tab) and Hierarchy (the scope tree, the packages, the design's files).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/wave_view/wave_view.h"
#include "wave/wave_model.h"

namespace vexa::gui {

struct DesignFile {
    std::string path;
    std::string library;
};

struct OpenSourceRequest {
    std::string path;
    uint32_t line = 1;
};

struct ScopeEntry {
    enum class Kind : uint8_t { Signal = 0, Composite = 1 };
    Kind kind = Kind::Signal;
    uint32_t index = 0;  // a WaveVar's (Signal) or a WaveScope's (Composite)
    bool operator==(const ScopeEntry&) const = default;
};

// Shared by the two panels; reset with the wave view for a newly opened waveform.
struct HierarchyState {
    std::string filter;
    std::optional<uint32_t> selected_scope;
    bool focus_filter = false;
    std::vector<DesignFile> file_cache;
    // The listed entries, kept while the model, scope and filter stay (a scope may hold many
    // thousands of signals).
    struct Listing {
        const wave::WaveModel* model = nullptr;
        uint64_t vars = 0;
        uint32_t scope = 0;
        std::string filter;
        std::vector<ScopeEntry> all, shown;
        std::string names;               // every entry's lower-cased name, back to back
        std::vector<uint32_t> name_ends;  // one end per entry
    };
    Listing listing;
};

// Chooses the first scope with entries down the first top-level scope that is not a package.
void ensure_selected_scope(HierarchyState& state, const wave::WaveModel& model);
// A scope's own signals and composite signals, in the order of their first variable.
std::vector<ScopeEntry> scope_entries(const wave::WaveModel& model, uint32_t scope);
// The selected scope's entries whose name holds the filter (Unicode lower-cased, not trimmed).
const std::vector<ScopeEntry>& filtered_scope_entries(HierarchyState& state, const wave::WaveModel& model);
// The empty list's text: "No signal matches the filter" or "This scope has no signals".
std::string_view empty_entries_text(HierarchyState& state, const wave::WaveModel& model);

struct EntryText {
    uint32_t icon = 0;  // a code point of the icon font
    std::string name;
    std::string type;
};
EntryText entry_text(const wave::WaveModel& model, const ScopeEntry& entry);
// Whether a row of `rows` (not of folded groups) shows the entry.
bool entry_in_view(const WaveView& view, const ScopeEntry& entry);
// Adds the entry's row: add_signal_row or add_scope_row.
void add_entry_row(WaveView& view, const wave::WaveModel& model, const ScopeEntry& entry);
// Every listed entry, in list order (command 43 and the add-all button).
void add_all_listed(HierarchyState& state, WaveView& view, const wave::WaveModel& model);

// The root's plain child scopes: the others, then the packages, each in order.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> top_level_scopes(const wave::WaveModel& model);
// The source of a scope: the first process directly in it, else the first inside it.
std::optional<OpenSourceRequest> scope_source_location(const wave::WaveModel& model, uint32_t scope);
// The libraries of the files in order of first appearance, each with its files' indexes.
std::vector<std::pair<std::string, std::vector<size_t>>> file_libraries(const std::vector<DesignFile>& files);
// "{glyph}  Packages ({n})".
std::string packages_label(size_t count);
// The Hierarchy tree draws scopes to this depth; deeper ones are left out.
inline constexpr uint32_t kMaxTreeDepth = 256;

// Drawing, inside the dock's tab body (ImGui).
void draw_signals_panel(HierarchyState& state, const wave::WaveModel& model, WaveView& view);
void draw_hierarchy_panel(HierarchyState& state, const wave::WaveModel* model,
                          const std::vector<DesignFile>& files, std::vector<OpenSourceRequest>& requests);

}  // namespace vexa::gui
