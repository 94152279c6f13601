// The project file writer and the path helpers of the window's project side.

#include "api/project.h"

#include <algorithm>

#include <fmt/format.h>

#include "vhdl-syntax/diag.h"

namespace vexa::api {

namespace {

// Indexed by a bool, so the order is fixed: false picks "off" at 0 and true picks "on" at 1.
constexpr std::string_view kOnOff[] = {"off", "on"};
constexpr std::string_view kLevels[] = {"allow", "warn", "deny"};
constexpr std::string_view kSeverities[] = {"note", "warning", "error", "failure"};

// A level above 3 is held at 3 and reads "failure", so the index stays inside the four-word table.
std::string_view severity_word(uint8_t level) { return kSeverities[std::min<uint8_t>(level, 3)]; }

// The version is looked up by name rather than passed in, so a library gets the same `std=` and
// options on each of its lines, whether the name came from a source or from the project's own
// library list.
void write_library_line(const Project& project, std::string& out, std::string_view name) {
    out += "library ";
    out += name;
    if (std::optional<VhdlVersion> version = project_library_std(project, name))
        out += fmt::format(" std={}", version_year(*version));
    for (const auto& [library, options] : project.library_options) {
        if (!same_name(library, name)) continue;
        for (const std::string& option : options) {
            out += ' ';
            // An option takes the same quoting as a path, so one that holds a blank stays one
            // word.
            out += project_path_text(option);
        }
    }
    out += '\n';
}

// Paths are quoted when a reader's word split would change them.
bool needs_quotes(std::string_view text) {
    // Empty text written bare would leave no word at all on the line.
    if (text.empty()) return true;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '"' || unicode_space_at(text.substr(i)) != 0) return true;
    return false;
}

// Splits at '/', with the root as a component of its own, so two absolute paths have at least "/"
// in common. Doubled and trailing slashes leave nothing behind: "/a//b/" gives "/", "a", "b". A
// ".." is kept as an ordinary component. The views point into `path`, which must outlive them.
std::vector<std::string_view> components(std::string_view path, bool drop_dots) {
    std::vector<std::string_view> out;
    if (!path.empty() && path.front() == '/') out.push_back("/");
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        if (!part.empty() && !(drop_dots && part == ".")) out.push_back(part);
        at = end + 1;
    }
    return out;
}

}  // namespace

std::string escape_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out;
}

// The conversion to UTF-8 comes first, so the quoting test sees the text that is really written.
std::string project_path_text(std::string_view path) {
    // Backslashes are file-name characters here, kept as they are.
    std::string text = syntax::utf8_lossy(path);
    if (!needs_quotes(text)) return text;
    return fmt::format("\"{}\"", escape_quotes(text));
}

// Keeps the spelling met first: sources in "work", "WORK" and "ieee" give "work", "ieee".
std::vector<std::string> source_libraries(const Project& project) {
    std::vector<std::string> out;
    for (const SourceEntry& s : project.sources)
        if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return same_name(n, s.library); }))
            out.push_back(s.library);
    return out;
}

// Cuts off the leading components both share, climbs out of what is left of `base`, then descends
// into what is left of `path`. For "/home/a/x.vhd" under "/home/b" the shared part is "/", "home",
// which leaves one ".." and then "a/x.vhd": "../a/x.vhd".
std::string relative_path(std::string_view path, std::string_view base) {
    if (path.empty() || base.empty() || path.front() != '/' || base.front() != '/') return std::string(path);
    // Only `base` loses its "." components, because each one left over there would add a ".." too
    // many. In `path` a "." does no harm and is kept.
    const std::vector<std::string_view> p = components(path, false), b = components(base, true);
    size_t shared = 0;
    while (shared < p.size() && shared < b.size() && p[shared] == b[shared]) ++shared;
    // Only the root in common: the path stays as it is.
    if (shared <= 1) return std::string(path);
    std::string out;
    auto add = [&](std::string_view part) {
        if (!out.empty()) out += '/';
        out += part;
    };
    for (size_t i = shared; i < b.size(); ++i) add("..");
    for (size_t i = shared; i < p.size(); ++i) add(p[i]);
    // Nothing is left on either side when `path` names the base folder itself.
    return out.empty() ? std::string(".") : out;
}

// Sources come first because their `library` lines set the library in force. Optional fields are
// written only when set, while the flags and levels are written even at their defaults.
std::string write_project(const Project& project) {
    std::string out;
    out += "vexa-project 1\n";
    out += "# A Vexara project; see docs/project-file.md. Each user's GUI state is\n";
    out += "# kept apart, in the folder .vexa beside this file.\n";
    out += fmt::format("std {}\n", version_year(project.std));
    if (!project.sources.empty()) out += '\n';
    for (size_t i = 0; i < project.sources.size(); ++i) {
        const SourceEntry& s = project.sources[i];
        // A new `library` line is needed only where the library changes from the source before.
        // Sources in a, b, a thus give three `library` lines, which keeps the source order instead
        // of gathering each library's files. Names that differ only in case share one line and so
        // read back with the first spelling, which still compares equal.
        if (i == 0 || !same_name(s.library, project.sources[i - 1].library)) write_library_line(project, out, s.library);
        out += "  source ";
        out += project_path_text(s.path);
        // Written only for a version of the source's own, so a source that inherits its library's
        // version goes on inheriting it after a save.
        if (s.version) out += fmt::format(" std={}", version_year(*s.version));
        for (const std::string& option : s.options) {
            out += ' ';
            out += project_path_text(option);
        }
        out += '\n';
    }
    // Libraries that no source uses still need a line, or they would be lost. They follow the last
    // source, where they cannot change the library in force for any of them.
    const std::vector<std::string> used = source_libraries(project);
    for (const auto& [name, version] : project.libraries)
        if (std::none_of(used.begin(), used.end(), [&](const std::string& n) { return same_name(n, name); }))
            write_library_line(project, out, name);

    // Gathered apart from `out` so that the blank line before the group appears only when the
    // group has content.
    std::string block;
    if (project.top) {
        // A top that begins with a quote would read as a quoted word.
        const std::string& top = *project.top;
        // For example, the top `"a"` is written as `"""a"""`.
        block += top.starts_with('"') ? fmt::format("top \"{}\"\n", escape_quotes(top)) : fmt::format("top {}\n", top);
    }
    for (const auto& [name, value] : project.generics) block += fmt::format("generic {}={}\n", name, value);
    for (const auto& [name, value] : project.defines) block += fmt::format("define {}={}\n", name, value);
    if (project.stop_time) block += fmt::format("stop-time {}\n", *project.stop_time);
    if (!block.empty()) {
        out += '\n';
        out += block;
    }
    out += '\n';
    out += fmt::format("compat {}\n", kOnOff[project.compat]);
    out += fmt::format("psl {}\n", kOnOff[project.psl]);
    for (const auto& [rule, level] : project.rule_levels)
        out += fmt::format("{} {}\n", kLevels[std::min<uint8_t>(level, 2)], rule);
    out += fmt::format("native-code {}\n", kOnOff[project.native_code]);
    out += fmt::format("ieee-warnings {}\n", kOnOff[project.ieee_warnings]);
    out += fmt::format("stop-level {}\n", severity_word(project.stop_level));
    out += fmt::format("exit-level {}\n", severity_word(project.exit_level));
    // Tests whether a seed is present, not its value, so a seed of 0 is written too.
    if (project.order_seed) out += fmt::format("order-seed {}\n", *project.order_seed);
    // What a newer build wrote stays, before the waves.
    for (const std::string& line : project.unknown_lines) out += line + '\n';

    block.clear();
    if (project.waveform) block += fmt::format("waveform {}\n", project_path_text(*project.waveform));
    if (project.vcd) block += fmt::format("vcd {}\n", project_path_text(*project.vcd));
    for (const std::string& setup : project.wave_setups) block += fmt::format("wave-setup {}\n", project_path_text(setup));
    if (!block.empty()) {
        out += '\n';
        out += block;
    }
    return out;
}

// Order counts for the sources, generics, defines, rule levels, wave setups and unknown lines, but
// not for the libraries or their options. Values compare as text, so a stop time of "1 ns" differs
// from "1000 ps".
bool operator==(const Project& a, const Project& b) {
    auto same_sources = [](const std::vector<SourceEntry>& x, const std::vector<SourceEntry>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const SourceEntry& s, const SourceEntry& t) {
            return s.path == t.path && same_name(s.library, t.library) && s.version == t.version &&
                   s.options == t.options;
        });
    };
    // Checks one direction only, so the caller asks both ways. With duplicates, equal sizes are
    // not enough: a, a lies within a, b, but b has no match the other way.
    auto libraries_within = [](const Project& x, const Project& y) {
        return std::all_of(x.libraries.begin(), x.libraries.end(), [&](const auto& entry) {
            return std::any_of(y.libraries.begin(), y.libraries.end(), [&](const auto& other) {
                return same_name(entry.first, other.first) && entry.second == other.second;
            });
        });
    };
    auto options_within = [](const Project& x, const Project& y) {
        return std::all_of(x.library_options.begin(), x.library_options.end(), [&](const auto& entry) {
            return std::any_of(y.library_options.begin(), y.library_options.end(), [&](const auto& other) {
                // The library names ignore case, but the option lists must match exactly and in
                // the same order.
                return same_name(entry.first, other.first) && entry.second == other.second;
            });
        });
    };
    return a.std == b.std && same_sources(a.sources, b.sources) && a.libraries.size() == b.libraries.size() &&
           libraries_within(a, b) && libraries_within(b, a) &&
           a.library_options.size() == b.library_options.size() && options_within(a, b) && options_within(b, a) &&
           a.top == b.top && a.generics == b.generics &&
           a.defines == b.defines && a.stop_time == b.stop_time && a.compat == b.compat && a.psl == b.psl &&
           a.rule_levels == b.rule_levels && a.native_code == b.native_code && a.ieee_warnings == b.ieee_warnings &&
           a.stop_level == b.stop_level && a.exit_level == b.exit_level && a.order_seed == b.order_seed &&
           a.waveform == b.waveform && a.vcd == b.vcd && a.wave_setups == b.wave_setups &&
           a.unknown_lines == b.unknown_lines;
}

}  // namespace vexa::api
