/*
 * Reads the two text formats that describe a design, a plain file list and a project file, and
 * holds the small parsers and path helpers they share. In both, text is cut into lines and trimmed
 * of Unicode blanks, and a `library` line sets the library for the sources below it. parse_project
 * checks the header, then hands one LineParser the remaining statements in order; the first error
 * ends the parse with its line number, while unknown statements and options only add warnings and
 * are kept. VHDL versions stay optional in the parsed project until project_sources settles them
 * and joins the paths to a folder.
 */
#include "api/project.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-sema/db.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

namespace {

// Length of the Unicode white-space character at the start of `s`, or 0.
size_t white_space_at(std::string_view s) {
    // Works on bytes, with the code points spelled as their UTF-8 sequences. The size is checked
    // before a second or third byte is read, so text cut off within a sequence gives 0.
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    auto cp3 = [&](unsigned char b0, unsigned char b1, unsigned char b2) {
        return s.size() >= 3 && c == b0 && static_cast<unsigned char>(s[1]) == b1 &&
               static_cast<unsigned char>(s[2]) == b2;
    };
    if (c == 0xc2 && s.size() >= 2) {
        unsigned char d = static_cast<unsigned char>(s[1]);
        if (d == 0x85 || d == 0xa0) return 2;  // U+0085, U+00A0
    }
    if (cp3(0xe1, 0x9a, 0x80)) return 3;  // U+1680
    if (c == 0xe2 && s.size() >= 3) {
        unsigned char d = static_cast<unsigned char>(s[1]);
        unsigned char e = static_cast<unsigned char>(s[2]);
        if (d == 0x80 && ((e >= 0x80 && e <= 0x8a) || e == 0xa8 || e == 0xa9 || e == 0xaf)) return 3;
        if (d == 0x81 && e == 0x9f) return 3;  // U+205F
    }
    if (cp3(0xe3, 0x80, 0x80)) return 3;  // U+3000
    return 0;
}

// Length of the Unicode white-space character that ends `s`, or 0.
size_t white_space_before_end(std::string_view s) {
    // Tries suffixes of one to three bytes, the lengths white_space_at can return. The match must
    // fill the whole suffix: for " x" the two-byte suffix starts with a blank of length 1, which
    // isn't 2, so nothing is trimmed.
    for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
        if (white_space_at(s.substr(s.size() - len)) == len) return len;
    }
    return 0;
}

// utf8_lossy changes exactly the texts that are not valid UTF-8.
bool valid_utf8(std::string_view s) { return syntax::utf8_lossy(s) == s; }

// Folds ASCII only and ignores the locale; bytes of longer UTF-8 characters pass unchanged, so
// names with such letters match only when those bytes are equal.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t unicode_space_at(std::string_view text) { return white_space_at(text); }

// The result is a view into the caller's text and lives no longer than it. Text made of blanks
// alone ends as an empty view, where both lengths are 0 and the loops stop.
std::string_view trim_unicode(std::string_view text) {
    while (size_t n = white_space_at(text)) text.remove_prefix(n);
    while (size_t n = white_space_before_end(text)) text.remove_suffix(n);
    return text;
}

// The library starts as `work` and stays in force until the next `library` line. With folder `/p`,
// the lines `a.vhd`, `library util`, `b.vhd` give `/p/a.vhd` in work and `/p/b.vhd` in util.
std::vector<FileListEntry> parse_file_list(std::string_view text, std::string_view folder) {
    std::vector<FileListEntry> entries;
    std::string library = "work";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read: find gives npos, substr takes the whole
        // remainder, and the emptied text ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("library ")) {
            // The line was trimmed beforehand, so something other than a blank must follow
            // `library ` and the name can't be empty.
            library = std::string(trim_unicode(line.substr(8)));
            continue;
        }
        entries.push_back({library, join_path(folder, line)});
    }
    return entries;
}

std::expected<std::vector<FileListEntry>, std::string> load_file_list(const std::string& path) {
    // Asked before the read, so that a path that isn't a file gets its own message instead of a
    // general read error.
    if (std::optional<std::string> kind = platform::not_a_file(path)) return std::unexpected(std::move(*kind));
    auto text = platform::read_file(path);
    if (!text) return std::unexpected(fmt::format("cannot read {}: {}", path, text.error().message));
    if (!valid_utf8(*text)) {
        return std::unexpected(fmt::format("cannot read {}: the file is not valid UTF-8 text", path));
    }
    // Relative entries are taken from the list's own folder: `a/b/list.txt` gives `a/b`. A list in
    // the root keeps `/`, and a bare file name gives an empty folder, with which join_path leaves
    // the entries as written.
    size_t slash = path.rfind('/');
    std::string_view folder = slash == std::string::npos ? std::string_view{}
                              : slash == 0                ? std::string_view("/")
                                                          : std::string_view(path).substr(0, slash);
    return parse_file_list(*text, folder);
}

bool is_project_file(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    static constexpr std::string_view kExt = ".vexaproj";
    // A name that is nothing but the extension doesn't count, so `dir/.vexaproj` is refused while
    // `dir/a.VEXAPROJ` is accepted.
    if (name.size() <= kExt.size()) return false;
    std::string_view ext = name.substr(name.size() - kExt.size());
    for (size_t i = 0; i < kExt.size(); ++i) {
        if (lower_ascii(ext[i]) != kExt[i]) return false;
    }
    return true;
}

// Gives the time in femtoseconds, or none when the text isn't a number followed by a unit. The
// text is split at its first ASCII letter, so `2.5 us` becomes 2.5 and `us`, or 2.5 * 1e9 =
// 2500000000. What follows that letter must be exactly a unit: `1e3 ns` fails because its unit
// would be `e3 ns`.
std::optional<uint64_t> parse_time(std::string_view text) {
    text = trim_unicode(text);
    size_t letter = 0;
    while (letter < text.size() && !((text[letter] >= 'a' && text[letter] <= 'z') ||
                                     (text[letter] >= 'A' && text[letter] <= 'Z'))) {
        ++letter;
    }
    if (letter == text.size()) return std::nullopt;
    std::string number(trim_unicode(text.substr(0, letter)));
    std::string unit(trim_unicode(text.substr(letter)));
    for (char& c : unit) c = lower_ascii(c);
    double factor;
    if (unit == "fs") factor = 1;
    else if (unit == "ps") factor = 1e3;
    else if (unit == "ns") factor = 1e6;
    else if (unit == "us") factor = 1e9;
    else if (unit == "ms") factor = 1e12;
    else if (unit == "s" || unit == "sec") factor = 1e15;
    else return std::nullopt;
    // A plain decimal number: digits with an optional fraction (the first letter ends it, so
    // no exponent can occur).
    if (number.empty()) return std::nullopt;
    size_t i = 0;
    // A leading plus is allowed; a minus falls through to the loop, which rejects it, so the
    // result is never negative.
    if (number[0] == '+') i = 1;
    size_t digits = 0;
    bool point = false;
    for (; i < number.size(); ++i) {
        char c = number[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    // Digits may be missing on one side of the point but not on both: `.5` and `5.` pass, `.` and
    // `+` don't.
    if (digits == 0) return std::nullopt;
    double value = std::strtod(number.c_str(), nullptr);
    // The product is a double, exact for whole femtoseconds up to 2^53, about 9 seconds; longer
    // times land on the nearest double.
    double fs = std::round(value * factor);
    // The bound is 2^64. Converting a double that large to uint64_t is undefined, so such times
    // become the maximum instead: `20000 s` is 2e19 fs and saturates. Written as a negated
    // less-than, the test also takes in infinity, which strtod gives for a very long number.
    if (!(fs < 18446744073709551616.0)) return UINT64_MAX;
    return static_cast<uint64_t>(fs);
}

// Picks the entity with the greatest declaration id across the libraries and names it
// `library.entity`. Because ids are compared, the order in which libraries and their units are
// walked doesn't affect the choice. None when no entity qualifies.
std::optional<std::string> default_top(const sema::Db& db) {
    std::optional<sema::DeclId> best;
    sema::Symbol best_library;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        for (const auto& [name, decl] : lib.units) {
            if (db.decls[decl].kind() != sema::DeclKind::Entity) continue;
            // An entity loaded from a compiled library's record is not the design's own.
            sema::FileId file = sema::decl_file(db, decl);
            bool recorded = false;
            for (const auto& [f, library] : db.record_files) recorded = recorded || f == file;
            if (recorded) continue;
            if (!best || *best < decl) {
                best = decl;
                // Stored together with the id, since the name is put together after the loops,
                // when the library is no longer at hand.
                best_library = lib.name;
            }
        }
    }
    if (!best) return std::nullopt;
    return fmt::format("{}.{}", db.symbols.text(best_library), db.symbols.text(db.decls[*best].name));
}

// The comparison used here for library, generic and define names, which ignore ASCII case. Paths
// and diagnostic rule names don't go through it and keep their exact spelling.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

std::string_view version_year(VhdlVersion version) {
    switch (version) {
        case VhdlVersion::Vhdl1993: return "1993";
        case VhdlVersion::Vhdl2002: return "2002";
        case VhdlVersion::Vhdl2008: return "2008";
        case VhdlVersion::Vhdl2019: return "2019";
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new enumerator has no case.
    return "2008";
}

std::optional<uint8_t> parse_report_level(std::string_view word) {
    static constexpr std::string_view kLevels[] = {"note", "warning", "error", "failure"};
    // The position in the table is the level, so `note` is 0 and `failure` is 3; reordering the
    // table would change the stored numbers.
    for (uint8_t i = 0; i < 4; ++i)
        if (same_name(word, kLevels[i])) return i;
    return std::nullopt;
}

// Expects the whole statement, with the key as words[0]. `on` and `off` must be in lower case, and
// an extra word is an error.
std::expected<bool, std::string> parse_on_off(const std::vector<std::string>& words, std::string_view key) {
    if (words.size() == 2 && words[1] == "on") return true;
    if (words.size() == 2 && words[1] == "off") return false;
    return std::unexpected(fmt::format("expected `{0} on` or `{0} off`", key));
}

std::string resolve_path(std::string_view base, std::string_view path) { return join_path(base, path); }

std::string project_folder(const std::string& project_path) {
    // When no canonical path is to be had, the path is used as given. A bare file name then yields
    // an empty folder, and join_path leaves relative sources untouched.
    std::string path = platform::canonical_path(project_path).value_or(project_path);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// None has two meanings: the library isn't listed, or it is listed without a version. For
// project_sources both lead to the project's version.
std::optional<VhdlVersion> project_library_std(const Project& project, std::string_view library) {
    for (const auto& [name, version] : project.libraries)
        if (same_name(name, library)) return version;
    return std::nullopt;
}

// Replaces the entry by erasing and appending, so a library given a new version moves to the end;
// no version simply removes it. `library` must not view a name stored in project.libraries,
// because the erase comes before the copy.
void set_library_std(Project& project, std::string_view library, std::optional<VhdlVersion> version) {
    std::erase_if(project.libraries, [&](const auto& entry) { return same_name(entry.first, library); });
    if (version) project.libraries.emplace_back(std::string(library), *version);
}

std::vector<ProjectSource> project_sources(const Project& project, std::string_view folder) {
    std::vector<ProjectSource> out;
    out.reserve(project.sources.size());
    for (const SourceEntry& entry : project.sources) {
        // A source's own version wins, then its library's, then the project's. With project std
        // 2008 and `library util std=1993`, a plain source in util gets 1993. As this is settled
        // after parsing, a `std` line below a source still applies to it.
        VhdlVersion version = entry.version ? *entry.version
                                            : project_library_std(project, entry.library).value_or(project.std);
        out.push_back({entry.library, join_path(folder, entry.path), version});
    }
    return out;
}

namespace {

// The word and the format number that the first statement must hold. Raising the number widens
// what parse_project accepts, since it refuses only 0 and greater values.
constexpr std::string_view kMagic = "vexa-project";
constexpr uint32_t kFormatVersion = 1;

// Splits a statement into words; a quoted word may hold blanks and doubled quotes. False when a
// quoted word has no closing quote.
bool split_words(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (size_t n = white_space_at(line.substr(i))) {
            i += n;
            continue;
        }
        std::string word;
        // A quote opens a quoted word only at the start of a word; inside a plain word it is an
        // ordinary character. `""` gives an empty word, which callers have to expect.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Looks one character ahead, as a doubled quote stands for one quote and
                    // doesn't close the word: `"a ""b"" c"` is read as the single word `a "b" c`.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        word += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                word += line[i++];
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && white_space_at(line.substr(i)) == 0) word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

// A basic identifier as a library name: letters, digits and single inner underscores.
bool is_library_identifier(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The first character must be a letter and the last can't be an underscore; the loop then
    // refuses doubled underscores. `my_lib` passes, while `2lib`, `lib_` and `a__b` don't.
    if (name.empty() || !letter(name.front()) || name.back() == '_') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
        if (c == '_' && i > 0 && name[i - 1] == '_') return false;
    }
    return true;
}


constexpr std::string_view kBadVersion = "a VHDL version is 1993, 2002, 2008 or 2019";

// Reads statements into the project and warnings it refers to, both of which must outlive it. One
// parser serves the whole text: parse_project refills number, line, rest and words before each
// statement, and only library_in_force carries over from line to line.
struct LineParser {
    Project& project;
    std::vector<std::string>& warnings;
    // Counted from 1 with blank and comment lines included, so messages match the line shown in an
    // editor.
    uint32_t number = 0;
    std::string_view line;  // trimmed
    // Used by statements whose value is free text, such as `generic` and `stop-time`, where
    // splitting into words would lose blanks and quotes.
    std::string_view rest;  // after the key
    // Never empty when statement() runs; words[0] is the key.
    std::vector<std::string> words;

    void unknown_option(std::string_view word) {
        warnings.push_back(fmt::format("line {}: this build does not know the option `{}`; it is skipped", number, word));
    }

    void keep_library_option(std::string_view library, std::string_view option) {
        auto& all = project.library_options;
        auto entry = std::find_if(all.begin(), all.end(), [&](const auto& e) { return same_name(e.first, library); });
        // The iterator is taken from insert because growing the vector invalidates the one find_if
        // returned. The option is then added only if absent, so repeating a library line doesn't
        // repeat it.
        if (entry == all.end()) entry = all.insert(all.end(), {std::string(library), {}});
        if (std::find(entry->second.begin(), entry->second.end(), option) == entry->second.end())
            entry->second.emplace_back(option);
    }

    // Reads "std=VERSION" options; gives the last version given, or the error. The options it
    // does not know go to `unknown`.
    std::expected<std::optional<VhdlVersion>, std::string> options(size_t from, std::vector<std::string>& unknown) {
        std::optional<VhdlVersion> version;
        for (size_t i = from; i < words.size(); ++i) {
            std::string_view w = words[i];
            size_t eq = w.find('=');
            // Only the exact key `std` before the first `=` counts. A word without `=` is an
            // unknown option, which warns, whereas a bad version after `std=` is an error.
            if (eq != std::string_view::npos && w.substr(0, eq) == "std") {
                version = syntax::parse_vhdl_version(w.substr(eq + 1));
                if (!version) return std::unexpected(std::string(kBadVersion));
            } else {
                unknown_option(w);
                unknown.emplace_back(w);
            }
        }
        return version;
    }

    // Splits at the first `=`, so the value may hold more of them as well as blanks: `G = a b=c`
    // gives the name `G` and the value `a b=c`. Quotes stay part of the value. Returns none once
    // the pair is stored, otherwise the message.
    std::optional<std::string> name_value(std::string_view key, std::vector<ProjectPair>& list) {
        size_t eq = rest.find('=');
        std::string expected = fmt::format("expected `{} NAME=VALUE`", key);
        if (eq == std::string_view::npos) return expected;
        std::string_view name = trim_unicode(rest.substr(0, eq));
        std::string_view value = trim_unicode(rest.substr(eq + 1));
        if (name.empty() || value.empty()) return expected;
        // The ends are trimmed already, so a blank found here lies inside the name, as in `A B=1`.
        for (size_t i = 0; i < name.size(); ++i)
            if (white_space_at(name.substr(i))) return expected;
        for (const auto& entry : list)
            if (same_name(entry.first, name)) return fmt::format("{} {} is given twice; give it once", key, name);
        list.emplace_back(std::string(name), std::string(value));
        return std::nullopt;
    }

    // Acts on one statement; the message of its error.
    std::optional<std::string> statement() {
        // A branch may store something before it fails, as `library` does with unknown options.
        // That does no harm because parse_project gives back only the message and drops the partly
        // filled project.
        const std::string& key = words[0];
        if (key == "std") {
            if (words.size() != 2) return "expected `std VERSION`, such as `std 2008`";
            auto version = syntax::parse_vhdl_version(words[1]);
            if (!version) return std::string(kBadVersion);
            project.std = *version;
        } else if (key == "library") {
            if (words.size() < 2) return "a library needs its name";
            const std::string& name = words[1];
            if (!is_library_identifier(name)) return "a library name is a VHDL identifier, such as `my_lib`";
            std::optional<VhdlVersion> version;
            for (size_t i = 2; i < words.size(); ++i) {
                std::string_view w = words[i];
                size_t eq = w.find('=');
                if (eq == std::string_view::npos || w.substr(0, eq) != "std") {
                    unknown_option(w);
                    keep_library_option(name, w);
                    continue;
                }
                version = syntax::parse_vhdl_version(w.substr(eq + 1));
                if (!version) return std::string(kBadVersion);
                // Compares with what earlier lines stored, ignoring case: `library a std=1993`
                // followed by `library A std=2008` is an error, while repeating 1993 is accepted.
                std::optional<VhdlVersion> old = project_library_std(project, name);
                if (old && *old != *version) {
                    return fmt::format("library {} was given VHDL version {} already; give a library one version, "
                                       "or give a file its own with `source PATH std={}`",
                                       name, version_year(*old), version_year(*version));
                }
            }
            // One entry a name: a bare line names the library (kept only while no source uses
            // it), a version fills the entry in its place.
            auto entry = std::find_if(project.libraries.begin(), project.libraries.end(),
                                      [&](const auto& e) { return same_name(e.first, name); });
            if (entry == project.libraries.end()) project.libraries.emplace_back(name, version);
            else if (version) entry->second = version;
            // Set for repeated lines too, so naming a library again returns to it. The spelling of
            // this line is what later sources carry, which is why libraries are matched with
            // same_name.
            library_in_force = name;
        } else if (key == "source") {
            if (words.size() < 2 || words[1].empty()) return "a source needs its file's path";
            std::vector<std::string> unknown;
            auto version = options(2, unknown);
            // Tests for an error, not for a missing version. Without `std=` the call succeeds with
            // an empty optional, which is stored as such and leaves the choice to project_sources.
            if (!version) return version.error();
            project.sources.push_back({words[1], library_in_force, *version, std::move(unknown)});
        } else if (key == "top") {
            if (words.size() != 2) return "expected `top NAME`, such as `top work.tb`";
            project.top = words[1];
        } else if (key == "generic") {
            return name_value(key, project.generics);
        } else if (key == "define") {
            return name_value(key, project.defines);
        } else if (key == "stop-time") {
            // The parsed value serves only as a check; the project keeps the text as written. It
            // comes from rest because `1 ms` would be two words.
            if (!parse_time(rest)) return "a stop time is a time such as `1 ms` or `250 ns`";
            project.stop_time = std::string(rest);
        } else if (key == "compat" || key == "psl" || key == "native-code" || key == "ieee-warnings") {
            auto on = parse_on_off(words, key);
            if (!on) return on.error();
            bool& flag = key == "compat" ? project.compat
                         : key == "psl"  ? project.psl
                         : key == "native-code" ? project.native_code
                                                : project.ieee_warnings;
            flag = *on;
        } else if (key == "allow" || key == "warn" || key == "deny") {
            if (words.size() != 2) return fmt::format("expected `{} RULE`", key);
            const std::string& rule = words[1];
            if (!syntax::rule_from_name(rule))
                return fmt::format("there is no diagnostic rule `{}` (`vexa --rules` lists them)", rule);
            // Looks across the three keys, so `allow R` followed by `deny R` is refused. The
            // single-key check in parse_project can't do this, as these keys may repeat for
            // different rules.
            for (const auto& entry : project.rule_levels)
                if (entry.first == rule) return fmt::format("rule {} is given a level twice; give it one", rule);
            project.rule_levels.emplace_back(rule, key == "allow" ? 0 : key == "warn" ? 1 : 2);
        } else if (key == "stop-level" || key == "exit-level") {
            std::optional<uint8_t> level = words.size() == 2 ? parse_report_level(words[1]) : std::nullopt;
            if (!level) return fmt::format("expected `{} LEVEL`, LEVEL one of note, warning, error and failure", key);
            (key == "stop-level" ? project.stop_level : project.exit_level) = *level;
        } else if (key == "order-seed") {
            std::optional<uint64_t> seed = words.size() == 2 ? parse_unsigned(words[1], UINT64_MAX) : std::nullopt;
            if (!seed) return "expected `order-seed N`, N a whole number";
            project.order_seed = seed;
        } else if (key == "waveform" || key == "vcd" || key == "wave-setup") {
            if (words.size() != 2) return fmt::format("expected `{} PATH`", key);
            if (key == "waveform") {
                project.waveform = words[1];
                project.waveform_line = number;
            } else if (key == "vcd") {
                project.vcd = words[1];
                project.vcd_line = number;
            }
            else project.wave_setups.push_back(words[1]);
        } else {
            warnings.push_back(fmt::format(
                "line {}: this build does not know `{}` (a newer Vexara may have written it); the line is skipped",
                number, key));
            // Copied into the project because line is only a view of the text being parsed.
            project.unknown_lines.emplace_back(line);
        }
        return std::nullopt;
    }

    // Sources above the first `library` line belong to `work`.
    std::string library_in_force = "work";
};

// Keys that may appear once in a project. The others can repeat, and those that need a duplicate
// check make it per name in statement(). A key missing from this table would let a later line
// silently replace an earlier one.
bool is_single_key(std::string_view key) {
    static constexpr std::string_view kSingle[] = {"std", "top", "stop-time", "compat", "psl", "native-code",
                                                   "ieee-warnings", "stop-level", "exit-level", "order-seed",
                                                   "waveform", "vcd"};
    for (std::string_view k : kSingle)
        if (k == key) return true;
    return false;
}

// The statements whose words are split (with quotes) to be read.
bool reads_words(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"std", "library", "source", "top", "compat", "psl", "native-code",
                                                 "ieee-warnings", "allow", "warn", "deny", "stop-level",
                                                 "exit-level", "order-seed", "waveform", "vcd", "wave-setup"};
    for (std::string_view k : kKeys)
        if (k == key) return true;
    return false;
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view path) {
    // An absolute path ignores the folder. Nothing is normalised: `a` and `../b` give `a/../b`,
    // and an empty path gives `a/`.
    if (folder.empty() || (!path.empty() && path.front() == '/')) return std::string(path);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += path;
    return out;
}

// Accepts digits with an optional plus and gives none for other text or a value above `max`. `max`
// must be at least 9, or the unsigned `max - digit` below could wrap.
std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Checks before multiplying, so value can't overflow. With max 255, `256` reaches value 25
        // and digit 6, and (255 - 6) / 10 = 24 is less than 25, so it fails; for `255` the bound
        // is 25 and it passes.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::expected<ParsedProject, std::string> parse_project(std::string_view text) {
    const std::string not_a_project =
        fmt::format("not a project file: its first line must be `{} {}`", kMagic, kFormatVersion);
    ParsedProject parsed;
    LineParser parser{.project = parsed.project, .warnings = parsed.warnings, .number = 0, .line = {}, .rest = {}, .words = {}};
    // Single keys met so far with the line of each, so that the message about a repeat can point
    // to the first.
    std::vector<std::pair<std::string, uint32_t>> seen;
    bool header = false;
    uint32_t number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode(line);
        if (line.empty() || line.front() == '#') continue;
        // Comments and blank lines may come before the header, but the first statement must be it.
        // A version that isn't a number, is 0 or exceeds 32 bits means this isn't a project; a
        // readable but newer one gets a message of its own.
        if (!header) {
            if (!line.starts_with(kMagic)) return std::unexpected(not_a_project);
            std::string_view version = trim_unicode(line.substr(kMagic.size()));
            if (version.empty()) return std::unexpected(not_a_project);
            std::optional<uint64_t> v = parse_unsigned(version, UINT32_MAX);
            if (!v || *v == 0) return std::unexpected(not_a_project);
            if (*v > kFormatVersion) {
                return std::unexpected(fmt::format("this project has format version {}, and this build of Vexara "
                                                   "reads versions up to {}: open it with a newer Vexara",
                                                   version, kFormatVersion));
            }
            header = true;
            continue;
        }
        parser.number = number;
        parser.line = line;
        auto frame = [&](std::string_view message) {
            return std::unexpected(fmt::format("line {}: {}: `{}`", number, message, line));
        };
        // Finds the end of the key. In `stop-time 1 ms` the key is the first 9 bytes, and rest
        // becomes `1 ms` once trimmed.
        size_t blank = 0;
        while (blank < line.size() && white_space_at(line.substr(blank)) == 0) ++blank;
        // Names and values are read whole from the rest of the line, quotes and all, and a
        // statement this build does not know is kept as it is.
        const std::string_view head = line.substr(0, blank);
        if (!split_words(line, parser.words)) {
            if (reads_words(head)) return frame("a quoted name must end with `\"`");
            // An unclosed quote is accepted here: `generic MSG="hi` leaves the key as the only
            // word, and name_value takes `MSG="hi` from rest.
            parser.words = {std::string(head)};
        }
        parser.rest = blank < line.size() ? trim_unicode(line.substr(blank)) : std::string_view{};
        const std::string& key = parser.words[0];
        // Done before the statement runs, so a repeated key is reported and never overwrites the
        // first value.
        if (is_single_key(key)) {
            for (const auto& [k, first] : seen)
                if (k == key) return frame(fmt::format("`{}` was given on line {} already; give it once", key, first));
            seen.emplace_back(key, number);
        }
        if (std::optional<std::string> error = parser.statement()) return frame(*error);
    }
    // Text that is empty or holds only comments gets here without a header and is refused like any
    // other file.
    if (!header) return std::unexpected(not_a_project);
    // A library without a version that sources use says nothing the sources do not.
    Project& p = parsed.project;
    // Has to wait for the last line, because sources follow the library they belong to. `library
    // a` followed by a source is dropped; it stays if no source uses it or if it has a version.
    std::erase_if(p.libraries, [&](const auto& entry) {
        return !entry.second && std::any_of(p.sources.begin(), p.sources.end(), [&](const SourceEntry& s) {
            return same_name(s.library, entry.first);
        });
    });
    return parsed;
}

}  // namespace vexa::api
