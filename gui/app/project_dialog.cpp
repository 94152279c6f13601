// The project settings dialog's state and the checks of its Save.

#include "gui/app/project_dialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "gui/app/project.h"
#include "gui/unicode.h"
#include "vhdl-syntax/diag.h"

namespace vexa::gui {

namespace {

// Carries an open project into the settings dialog and back out again. new_project_dialog copies
// the settings and unpacks the optional ones into plain texts; validate_settings trims those
// texts, checks them and packs them into a fresh project, or stops at the first fault and gives
// the page it belongs to. Between the two, the row functions edit the working copy directly and
// keep selected_source in step with the source order. The helpers at the top hold the text rules
// and the path comparison they share.
bool has_white_space(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (api::unicode_space_at(text.substr(i)) != 0) return true;
    return false;
}

// The reader splits the file into lines first: a line feed or carriage return inside a setting
// would end it there.
bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string line_break_message(std::string_view what) {
    return fmt::format("{} holds a line break: a project file keeps one setting per line.", what);
}

// ASCII letters only, whatever the locale. my_lib passes; 1lib, lib_, my__lib and the empty name
// fail.
bool is_library_name(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (name.empty() || !letter(name.front()) || name.back() == '_') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
        if (c == '_' && i > 0 && name[i - 1] == '_') return false;
    }
    return true;
}

std::string trimmed(std::string_view text) { return std::string(api::trim_unicode(text)); }

// Splits a path for comparison: "/a//./b/" gives "/", "a", "b". The leading "/" is kept as a part
// of its own so that "/a" and "a" differ. ".." is kept as written, not resolved. The views point
// into `path`, which must outlive them.
std::vector<std::string_view> parts(std::string_view path) {
    std::vector<std::string_view> out;
    if (path.starts_with('/')) out.push_back("/");
    size_t at = 0;
    // `at` may equal the size, which gives one last empty part that is dropped; the step past the
    // end then stops the loop.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".") out.push_back(part);
        at = end + 1;
    }
    return out;
}

}  // namespace

bool same_components(std::string_view a, std::string_view b) { return parts(a) == parts(b); }

// An absent optional setting becomes an empty text; validate_settings maps an empty text back to
// an absent setting, so an untouched dialog keeps it absent.
ProjectDialog new_project_dialog(const OpenProject& open) {
    ProjectDialog d;
    d.project = open.settings;
    d.folder = open.folder;
    d.name = project_stem(open.path);
    d.top_text = open.settings.top.value_or("");
    d.stop_time_text = open.settings.stop_time.value_or("");
    d.order_seed_text = open.settings.order_seed ? fmt::format("{}", *open.settings.order_seed) : std::string();
    d.waveform_text = open.settings.waveform.value_or("");
    d.vcd_text = open.settings.vcd.value_or("");
    return d;
}

// Stops at the first bad row, so the rows after it are not looked at. " width " with "8" comes out
// as width and 8; a name with "=" in it is refused, while a value may hold spaces.
std::expected<std::vector<api::ProjectPair>, std::string> check_named_values(const std::vector<api::ProjectPair>& rows,
                                                                             std::string_view kind) {
    std::vector<api::ProjectPair> out;
    for (const auto& [raw_name, raw_value] : rows) {
        const std::string name = trimmed(raw_name), value = trimmed(raw_value);
        // A row just added and never filled in is no fault. With one half filled it falls through
        // to the checks below.
        if (name.empty() && value.empty()) continue;
        if (name.empty() || has_white_space(name) || name.find('=') != std::string::npos)
            return std::unexpected(
                fmt::format("A {} needs a name without spaces, such as width (its value is `{}`).", kind, value));
        if (value.empty()) return std::unexpected(fmt::format("The {} {} needs a value.", kind, name));
        if (has_line_break(value)) return std::unexpected(line_break_message(fmt::format("The {} {}", kind, name)));
        // Compared with the rows kept so far, by api::same_name and after trimming, so the later
        // of two equal names is the one refused.
        if (std::any_of(out.begin(), out.end(), [&](const api::ProjectPair& kept) { return api::same_name(kept.first, name); }))
            return std::unexpected(fmt::format("The {} {} is given twice: give it once.", kind, name));
        out.emplace_back(name, value);
    }
    return out;
}

// Works on a copy, so a failed Save leaves the typed state as it was. The checks run in page
// order, 0 to 3, and the fault returned is therefore the one on the earliest page.
std::expected<api::Project, SettingsFault> validate_settings(const ProjectDialog& d) {
    using Fail = std::unexpected<SettingsFault>;
    api::Project p = d.project;
    for (size_t i = 0; i < p.sources.size(); ++i) {
        api::SourceEntry& s = p.sources[i];
        if (has_line_break(s.path)) return Fail({line_break_message(fmt::format("The path of source {}", i + 1)), 0});
        // The trimmed name is written back to the copy, and the library list below is built from
        // it. Messages count sources from 1.
        s.library = trimmed(s.library);
        if (!is_library_name(s.library))
            return Fail({fmt::format("Source {} ({}): `{}` is not a library name. A library name is a VHDL identifier: "
                                     "letters, digits and single underscores, starting with a letter, such as my_lib.",
                                     i + 1, lossy_utf8(s.path), s.library),
                         0});
    }
    // Drops the version entries of libraries that no source uses any more, for instance after the
    // last file of a library was removed or moved to another. This has to follow the trimming
    // above, or an entry could be compared with an untrimmed name.
    const std::vector<std::string> used = api::source_libraries(p);
    std::erase_if(p.libraries, [&](const auto& entry) {
        return std::none_of(used.begin(), used.end(), [&](const std::string& n) { return api::same_name(n, entry.first); });
    });
    const std::string top = trimmed(d.top_text);
    // Tested before white space so that a break inside the name gets the more exact message;
    // breaks at the ends are gone with the trimming.
    if (has_line_break(top)) return Fail({line_break_message("The top level"), 1});
    if (has_white_space(top))
        return Fail({fmt::format("The top level `{}` has a space: name it as library.entity, such as work.tb.", top), 1});
    p.top = top.empty() ? std::nullopt : std::optional<std::string>(top);
    auto generics = check_named_values(p.generics, "generic");
    if (!generics) return Fail({generics.error(), 1});
    p.generics = std::move(*generics);
    auto defines = check_named_values(p.defines, "conditional analysis identifier");
    if (!defines) return Fail({defines.error(), 1});
    p.defines = std::move(*defines);
    const std::string stop = trimmed(d.stop_time_text);
    if (has_line_break(stop)) return Fail({line_break_message("The stop time"), 2});
    // Parsed only as a check: the project keeps the trimmed text itself, so 1 ms stays written
    // that way.
    if (!stop.empty() && !api::parse_time(stop))
        return Fail({fmt::format("The stop time `{}` is not a time: write one such as 1 ms or 250 ns, or leave it empty "
                                 "to run until nothing is left to do.",
                                 stop),
                     2});
    p.stop_time = stop.empty() ? std::nullopt : std::optional<std::string>(stop);
    const std::string seed = trimmed(d.order_seed_text);
    if (seed.empty()) {
        p.order_seed.reset();
    } else {
        // The limit is the largest 64-bit value, so the whole range of the seed's type is
        // accepted.
        std::optional<uint64_t> v = api::parse_unsigned(seed, UINT64_MAX);
        if (!v)
            return Fail({fmt::format("The process order seed `{}` is not a whole number: write one such as 2, or leave "
                                     "it empty for the default order.",
                                     seed),
                         2});
        p.order_seed = v;
    }
    // Each rule is compared with those before it. The dialog lets two rows name the same rule
    // while editing, so this is where it is caught.
    for (size_t i = 0; i < p.rule_levels.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (p.rule_levels[j].first == p.rule_levels[i].first)
                return Fail({fmt::format("The rule {} is listed twice: give it one level.", p.rule_levels[i].first), 2});
    for (size_t i = 0; i < p.wave_setups.size(); ++i)
        if (has_line_break(p.wave_setups[i])) return Fail({line_break_message(fmt::format("Wave setup {}", i + 1)), 3});
    const std::string waveform = trimmed(d.waveform_text), vcd = trimmed(d.vcd_text);
    if (has_line_break(waveform)) return Fail({line_break_message("The waveform database path"), 3});
    if (has_line_break(vcd)) return Fail({line_break_message("The VCD file path"), 3});
    p.waveform = waveform.empty() ? std::nullopt : std::optional<std::string>(waveform);
    p.vcd = vcd.empty() ? std::nullopt : std::optional<std::string>(vcd);
    return p;
}

// Inserts the files as one block in the order given. With source 1 of four selected, two new files
// land at 2 and 3, and 3 becomes the selection, so a further batch follows on.
void add_dialog_sources(ProjectDialog& d, const std::vector<std::string>& paths) {
    std::vector<api::SourceEntry>& sources = d.project.sources;
    // An index past the end counts as no selection.
    const std::optional<size_t> selected =
        d.selected_source && *d.selected_source < sources.size() ? d.selected_source : std::nullopt;
    // A copy, not a reference: the inserts below can move the entries.
    const std::string library = selected ? sources[*selected].library : !sources.empty() ? sources.back().library : "work";
    size_t at = selected ? *selected + 1 : sources.size();
    size_t duplicates = 0;
    for (const std::string& chosen : paths) {
        const std::string path = api::relative_path(chosen, d.folder);
        // Both sides are compared in resolved form, so a relative and an absolute spelling of one
        // file match. Files inserted earlier in this loop are in the list too, so a path chosen
        // twice is counted as a duplicate.
        const std::string resolved = api::resolve_path(d.folder, path);
        if (std::any_of(sources.begin(), sources.end(), [&](const api::SourceEntry& s) {
                return same_components(api::resolve_path(d.folder, s.path), resolved);
            })) {
            ++duplicates;
            continue;
        }
        sources.insert(sources.begin() + static_cast<std::ptrdiff_t>(at), api::SourceEntry{path, library, std::nullopt});
        ++at;
    }
    // When nothing was inserted, this keeps the valid selection, or selects the last source if
    // there was none. It is empty only for an empty list.
    d.selected_source = at > 0 ? std::optional<size_t>(at - 1) : std::nullopt;
    if (duplicates > 0)
        d.notice = fmt::format("{} of the files chosen are in the project already and were left out.", duplicates);
    else
        d.notice.reset();
}

// Compares the relative path with the setups as stored, including those appended earlier in the
// loop.
void add_dialog_wave_setups(ProjectDialog& d, const std::vector<std::string>& paths) {
    for (const std::string& chosen : paths) {
        std::string path = api::relative_path(chosen, d.folder);
        if (std::none_of(d.project.wave_setups.begin(), d.project.wave_setups.end(),
                         [&](const std::string& s) { return same_components(s, path); }))
            d.project.wave_setups.push_back(std::move(path));
    }
}

// Rows out of range are left alone. Removing clears the selection whichever row it was on, since
// later indices shift down.
void apply_source_row(ProjectDialog& d, size_t row, int direction) {
    std::vector<api::SourceEntry>& sources = d.project.sources;
    if (direction == 0) {
        if (row < sources.size()) sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(row));
        d.selected_source.reset();
        return;
    }
    // Must come before the subtraction, which would wrap around for row 0.
    if (direction < 0 && row == 0) return;
    const size_t to = direction < 0 ? row - 1 : row + 1;
    if (to >= sources.size() || row >= sources.size()) return;
    std::swap(sources[row], sources[to]);
    // The moved row becomes the selection, even if another was selected before.
    d.selected_source = to;
}

// Level 1 is "warn" in the dialog's level list. Taking the first unlisted rule means repeated
// clicks do not create duplicates.
void add_rule(api::Project& p) {
    for (const syntax::RuleInfo& r : syntax::rule_table()) {
        if (std::any_of(p.rule_levels.begin(), p.rule_levels.end(), [&](const auto& e) { return e.first == r.name; }))
            continue;
        p.rule_levels.emplace_back(std::string(r.name), 1);
        return;
    }
}

}  // namespace vexa::gui
