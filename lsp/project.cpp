/*
 * Finds the VHDL sources of a workspace folder and gives each a library and a place in the compile
 * order. Control enters at choose_project, which tries a project file, then the file list vexa.f,
 * and falls back to discover_projects, which tries UVVM's layout, OSVVM's script and at last a
 * plain folder walk. Where no list fixes the order, the files' bytes go through scan_dependencies,
 * and order_files turns the scans into positions with dependencies first. Libraries, scans and
 * sources are parallel vectors joined by index, so they must be built in the same sequence. Folder
 * walks return paths in listing order; callers sort them before scanning, because order_files
 * keeps the input order wherever dependencies leave a choice.
 */
#include "lsp/project.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "api/project.h"
#include "lsp/project_reader.h"
#include "lsp/text.h"
#include "platform/file.h"
#include "vhdl-syntax/diag.h"
#include "vhdl-syntax/lexer.h"

namespace vexa::lsp {

// ---- File lists

std::vector<DesignSource> read_file_list(std::string_view text, std::string_view folder) {
    // The current library holds for the rows after it until another library line. With folder "p",
    // the lines "a.vhd", "library Foo # x", "b.vhd" give a.vhd in work and b.vhd in foo, both
    // joined to "p".
    std::vector<DesignSource> rows;
    std::string library = "work";
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The rest of the text is advanced before the line is looked at, so the `continue`s below
        // cannot loop on the same line; a last line without a newline leaves an empty rest.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The comment is cut before trimming, so the blanks in front of '#' go too. Without a '#',
        // find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        line = trim_white(line);
        if (line.empty()) continue;
        if (line.starts_with("library ")) {
            library = ascii_lower(trim_white(line.substr(8)));
            continue;
        }
        rows.push_back({library, join_path(folder, line)});
    }
    return rows;
}

// ---- The dependency scan

namespace {

// Other stands for tokens the scan has no use for. They stay in the list, since dropping them
// would make tokens that are apart in the source look adjacent to the pattern tests.
enum class LexemeKind : uint8_t { Ident, Keyword, Dot, Comma, Semi, Other };

// Holds offsets instead of a string_view because the shared text grows while lexing, and a
// reallocation would leave earlier views dangling.
struct Lexeme {
    LexemeKind kind = LexemeKind::Other;
    // Meaningful only when kind is Keyword.
    syntax::TokenKind keyword = syntax::TokenKind::Invalid;
    uint32_t text_start = 0;  // into the scan's text of lower-cased identifiers
    uint32_t text_size = 0;
};

// The source reduced to what the dependency scan matches on: blanks and comments are gone, so
// index i + 1 is the next real token even across line breaks. Identifiers are lower-cased here,
// which lets the scan compare names with plain equality.
class Lexemes {
public:
    explicit Lexemes(std::string_view bytes) {
        auto lexed = syntax::lex_source(bytes, syntax::VhdlVersion::Vhdl2019, false);
        if (!lexed) return;  // 4 GiB and more: nothing found
        const syntax::TokenList& tokens = lexed->tokens;
        list_.reserve(tokens.size() / 2);
        for (const syntax::Token& t : tokens) {
            using K = syntax::TokenKind;
            Lexeme l;
            switch (t.kind) {
            case K::Whitespace:
            case K::Newline:
            case K::Comment:
            case K::BlockComment: continue;
            case K::Identifier: {
                l.kind = LexemeKind::Ident;
                std::string_view raw = bytes.substr(t.start, t.end - t.start);
                l.text_start = static_cast<uint32_t>(names_.size());
                bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) == 0; });
                // Bytes outside ASCII are first decoded leniently, which can change the length.
                // The size is therefore taken from how far names_ grew, not from the token's
                // extent.
                names_ += ascii_lower(ascii ? std::string(raw) : syntax::utf8_lossy(raw));
                l.text_size = static_cast<uint32_t>(names_.size()) - l.text_start;
                break;
            }
            case K::Dot: l.kind = LexemeKind::Dot; break;
            case K::Comma: l.kind = LexemeKind::Comma; break;
            case K::Semicolon: l.kind = LexemeKind::Semi; break;
            default:
                // Relies on the reserved words having the lowest kind values; a token kind placed
                // among them would be taken for a keyword.
                if (syntax::kind_byte(t.kind) < syntax::kReservedWordCount) {
                    l.kind = LexemeKind::Keyword;
                    l.keyword = t.kind;
                }
                break;
            }
            list_.push_back(l);
        }
    }

    size_t size() const { return list_.size(); }
    // The range check in this and the next two tests lets the scan look several tokens ahead near
    // the end of the file: an index past the end just fails to match.
    bool ident(size_t i) const { return i < list_.size() && list_[i].kind == LexemeKind::Ident; }
    bool is(size_t i, LexemeKind k) const { return i < list_.size() && list_[i].kind == k; }
    bool keyword(size_t i, syntax::TokenKind k) const {
        return i < list_.size() && list_[i].kind == LexemeKind::Keyword && list_[i].keyword == k;
    }
    // Has no range check: call it after ident(i) has succeeded. The view points into names_, so it
    // must not outlive this object; the scan copies the text into strings before keeping it.
    std::string_view text(size_t i) const {
        return std::string_view(names_).substr(list_[i].text_start, list_[i].text_size);
    }

private:
    std::vector<Lexeme> list_;
    std::string names_;
};

// nullopt means "the library this file is compiled into". The scan does not know that library yet;
// file_dependencies fills it in from the file's own entry.
std::optional<std::string> library_of(std::string_view name) {
    if (name == "work") return std::nullopt;
    return std::string(name);
}

// Names left out of DependencyScan::libraries. every_vhdl_file matches folder names against that
// list, so a folder called "ieee" is not turned into a library on account of a library clause.
bool is_standard_library(std::string_view name) { return name == "std" || name == "ieee" || name == "work"; }

}  // namespace

// Matches short token patterns instead of parsing, so unfinished or faulty source still gives what
// can be recognised. Uses may name units that no file declares, such as ieee packages; the table
// lookup in file_dependencies drops those.
DependencyScan scan_dependencies(std::string_view bytes) {
    using K = syntax::TokenKind;
    using L = LexemeKind;
    DependencyScan scan;
    Lexemes lx(bytes);
    const size_t n = lx.size();
    auto add_use = [&](std::string_view library, std::string_view unit) {
        scan.uses.push_back({library_of(library), std::string(unit)});
    };
    for (size_t i = 0; i < n; ++i) {
        bool is_package = lx.keyword(i, K::KwPackage);
        bool is_configuration = lx.keyword(i, K::KwConfiguration);
        bool is_context = lx.keyword(i, K::KwContext);
        bool is_entity = lx.keyword(i, K::KwEntity);
        // A package body needs its package, which is in the same library by definition, hence the
        // nullopt.
        if (is_package && lx.keyword(i + 1, K::KwBody) && lx.ident(i + 2)) {
            scan.uses.push_back({std::nullopt, std::string(lx.text(i + 2))});
        } else if ((is_configuration || is_context || is_entity) && lx.ident(i + 1) && lx.is(i + 2, L::Dot) &&
                   lx.ident(i + 3)) {
            // Covers a selected name right after the keyword: "entity lib.counter" in an
            // instantiation gives the use (lib, counter), and "context lib.ctx;" gives (lib, ctx).
            add_use(lx.text(i + 1), lx.text(i + 3));
        } else if ((is_entity || is_context) && lx.ident(i + 1) && lx.keyword(i + 2, K::KwIs)) {
            // The `is` tells a declaration from other places where the keyword precedes a name,
            // such as "end entity e;".
            scan.declared.emplace_back(lx.text(i + 1));
        } else if (is_package && lx.ident(i + 1) && lx.keyword(i + 2, K::KwIs)) {
            scan.declared.emplace_back(lx.text(i + 1));
            // A package instance both declares a unit and needs its generic package: "package p is
            // new work.gen" declares p and uses gen of the file's own library.
            if (lx.keyword(i + 3, K::KwNew) && lx.ident(i + 4) && lx.is(i + 5, L::Dot) && lx.ident(i + 6))
                add_use(lx.text(i + 4), lx.text(i + 6));
        } else if (lx.keyword(i, K::KwArchitecture) && lx.ident(i + 1) && lx.keyword(i + 2, K::KwOf) &&
                   lx.ident(i + 3)) {
            // "architecture rtl of e" depends on the entity e, looked up in the file's own
            // library.
            scan.uses.push_back({std::nullopt, std::string(lx.text(i + 3))});
        } else if (is_configuration && lx.ident(i + 1) && lx.keyword(i + 2, K::KwOf)) {
            scan.declared.emplace_back(lx.text(i + 1));
        } else if (lx.keyword(i, K::KwLibrary)) {
            // Reads "library a, b;" as a and b and stops at the first token that is neither a name
            // nor a comma, normally the semicolon.
            for (size_t j = i + 1; j < n; ++j) {
                if (lx.is(j, L::Comma)) continue;
                if (!lx.ident(j)) break;
                if (!is_standard_library(lx.text(j))) scan.libraries.emplace_back(lx.text(j));
            }
        } else if (lx.keyword(i, K::KwUse)) {
            if (lx.ident(i + 1) && lx.is(i + 2, L::Dot) && lx.ident(i + 3)) add_use(lx.text(i + 1), lx.text(i + 3));
            // Picks up the later names of a use clause, each recognised by the comma before it. In
            // "use a.b.all, c.d.all;" the first test above takes a.b and this loop takes c.d when
            // j reaches c.
            for (size_t j = i + 2; j < n && !lx.is(j, L::Semi); ++j) {
                if (lx.is(j - 1, L::Comma) && lx.ident(j) && lx.is(j + 1, L::Dot) && lx.ident(j + 2))
                    add_use(lx.text(j), lx.text(j + 2));
            }
        } else if (lx.ident(i) && (i == 0 || !lx.is(i - 1, L::Dot)) && lx.is(i + 1, L::Dot) && lx.ident(i + 2)) {
            std::string_view library = lx.text(i);
            // The prefix could as well be a record or a package, so it counts as a library only
            // when it is work or a library clause earlier in this file named it.
            bool known = library == "work" ||
                         std::find(scan.libraries.begin(), scan.libraries.end(), library) != scan.libraries.end();
            if (!known) continue;
            UnitUse use{library_of(library), std::string(lx.text(i + 2))};
            // The outer loop also visits the names inside use clauses and instantiations that the
            // branches above have recorded, so the same pair often turns up here a second time.
            if (std::find(scan.uses.begin(), scan.uses.end(), use) == scan.uses.end())
                scan.uses.push_back(std::move(use));
        }
    }
    return scan;
}

// ---- Ordering

namespace {

// The zero byte keeps the two parts apart: without it, library "ab" with unit "c" and library "a"
// with unit "bc" would share a key.
std::string unit_key(std::string_view library, std::string_view unit) {
    std::string key(library);
    key += '\0';
    key += unit;
    return key;
}

}  // namespace

// A unit may be declared in several files of one library; the table keeps all of them, and a user
// of the unit then depends on each.
UnitTable unit_table(const std::vector<std::string>& libraries, const std::vector<DependencyScan>& scans) {
    UnitTable table;
    for (size_t j = 0; j < scans.size(); ++j)
        for (const std::string& name : scans[j].declared)
            table.files[unit_key(libraries[j], name)].push_back(static_cast<uint32_t>(j));
    return table;
}

// Units without a declaring file are passed over, and a file's use of its own units is no
// dependency. The same file can appear more than once in the result, which visit_dependencies
// tolerates because it enters a file once.
std::vector<uint32_t> file_dependencies(const UnitTable& units, const std::vector<std::string>& libraries,
                                        const std::vector<DependencyScan>& scans, uint32_t file) {
    std::vector<uint32_t> out;
    for (const UnitUse& use : scans[file].uses) {
        auto it = units.files.find(unit_key(use.library ? *use.library : libraries[file], use.unit));
        if (it == units.files.end()) continue;
        for (uint32_t j : it->second)
            if (j != file) out.push_back(j);
    }
    return out;
}

// Appends `file` and whatever it needs to `order`, dependencies first. A mark is 0 for unseen, 1
// for on the stack and 2 for placed. A dependency marked 1 closes a cycle and is skipped, so
// cycles end and each file is still placed once: with 0 needing 1 and 1 needing 0, a start at 0
// gives 1, 0. `marks` and `order` must be carried over between calls.
void visit_dependencies(uint32_t file, const std::vector<std::vector<uint32_t>>& dependencies,
                        std::vector<uint8_t>& marks, std::vector<uint32_t>& order) {
    // The recursive walk, with its stack kept on the heap: (file, next dependency to look at).
    if (marks[file] != 0) return;
    std::vector<std::pair<uint32_t, uint32_t>> stack;
    marks[file] = 1;
    stack.emplace_back(file, 0);
    while (!stack.empty()) {
        auto& [f, next] = stack.back();
        if (next < dependencies[f].size()) {
            // d is copied and `next` advanced before the push below, since emplace_back may move
            // the stack's storage and leave f and next dangling.
            uint32_t d = dependencies[f][next++];
            if (marks[d] == 0) {
                marks[d] = 1;
                stack.emplace_back(d, 0);
            }
            continue;
        }
        marks[f] = 2;
        // f refers into the stack's top entry, so the file is recorded before pop_back removes it.
        order.push_back(f);
        stack.pop_back();
    }
}

// The result holds positions into the input vectors. Starting the visits in input order makes the
// outcome depend on the input alone: files without dependencies among them keep their relative
// order.
std::vector<uint32_t> order_files(const std::vector<std::string>& libraries,
                                  const std::vector<DependencyScan>& scans) {
    const size_t n = std::min(libraries.size(), scans.size());
    std::vector<uint32_t> order;
    if (n == 0) return order;
    UnitTable units = unit_table(libraries, scans);
    std::vector<std::vector<uint32_t>> dependencies(n);
    for (uint32_t j = 0; j < n; ++j) dependencies[j] = file_dependencies(units, libraries, scans, j);
    std::vector<uint8_t> marks(n, 0);
    order.reserve(n);
    for (uint32_t j = 0; j < n; ++j) visit_dependencies(j, dependencies, marks, order);
    return order;
}

// ---- Folder walk and ignore rules

namespace {

namespace fs = std::filesystem;

// Identifies a folder by device and inode, so two paths that reach it through links compare equal.
// The ordering is there for std::set.
struct FolderId {
    dev_t device;
    ino_t inode;
    friend auto operator<=>(const FolderId&, const FolderId&) = default;
};

// Whether the path is a folder, links followed; an entry whose status cannot be read is a file.
std::optional<FolderId> folder_id(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// Follows links, so a link to a regular file counts; a path whose status cannot be read does not.
bool is_regular_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of a folder's entries in listing order; entries that report an error are skipped.
std::optional<std::vector<std::string>> list_folder(const std::string& folder) {
    std::error_code ec;
    // An empty folder path means the current folder, which directory_iterator would not accept as
    // "".
    fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    return names;
}

// The path relative to `root` with '/' separators, when the path lies under it.
std::optional<std::string> relative_under(std::string_view root, std::string_view path) {
    std::vector<std::string_view> r = path_components(root);
    std::vector<std::string_view> p = path_components(path);
    // Dropping "." parts lets "./src/a.vhd" be found under root ".", where the remaining root has
    // no components at all.
    std::erase(r, std::string_view("."));
    std::erase(p, std::string_view("."));
    // The path must be strictly longer than the root, so the root itself gives nullopt. Comparing
    // whole components keeps "/w/ab" from counting as lying under "/w/a".
    if (p.size() <= r.size() || !std::equal(r.begin(), r.end(), p.begin())) return std::nullopt;
    std::string out;
    for (size_t i = r.size(); i < p.size(); ++i) {
        if (i > r.size()) out += '/';
        out += p[i];
    }
    return out;
}

// Goes through the rules from last to first, and the first match decides, so later lines override
// earlier ones. With "*.vhd" followed by "!top.vhd", top.vhd meets the negated rule first and is
// kept, while other.vhd falls through to the first rule and is ignored.
bool ignored(const Gitignore& rules, const std::string& path, bool is_folder) {
    if (rules.patterns.empty()) return false;
    std::optional<std::string> relative = relative_under(rules.root, path);
    if (!relative) return false;
    std::string_view base = *relative;
    if (size_t slash = base.rfind('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    for (size_t k = rules.patterns.size(); k-- > 0;) {
        const GitignorePattern& rule = rules.patterns[k];
        if (rule.dir_only && !is_folder) continue;
        // An anchored rule is matched against the path from the root, any other against the last
        // component alone, so "*.vhd" applies at any depth.
        if (glob_match(rule.text, rule.anchored ? std::string_view(*relative) : base)) return !rule.negated;
    }
    return false;
}

// Collects .vhd and .vhdl files below `folder`, in listing order. A folder that cannot be listed
// adds nothing. `entered` is shared by the whole recursion, which both ends link loops and keeps a
// folder reachable by two paths from being collected twice.
void walk(const std::string& folder, const Gitignore& rules, std::set<FolderId>& entered,
          std::vector<std::string>& out) {
    std::optional<std::vector<std::string>> names = list_folder(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        std::string path = join_path(folder, name);
        std::string lower = ascii_lower(display_path(name));
        std::optional<FolderId> id = folder_id(path);
        // Tested before descending, so nothing under an ignored folder is looked at, and a later
        // negated rule for a file inside it has no effect.
        if (ignored(rules, path, id.has_value())) continue;
        if (id) {
            // The comparison uses the lower-cased name, so "Target" is skipped as well. The
            // starting folder is not subject to this test, as walk only checks entries.
            if (lower.starts_with('.') || lower == "node_modules" || lower == "target") continue;
            if (!entered.insert(*id).second) continue;  // a folder link back into the walk
            walk(path, rules, entered, out);
        } else if (lower.ends_with(".vhd") || lower.ends_with(".vhdl")) {
            out.push_back(std::move(path));
        }
    }
}

}  // namespace

// `depth` is the number of folder levels below `folder` that are searched; 0 looks at its direct
// entries alone. The limit also ends the recursion on link loops, which this search does not
// track. Ignore rules are not applied here.
void find_files_named(const std::string& folder, std::string_view name, uint32_t depth,
                      std::vector<std::string>& out) {
    std::optional<std::vector<std::string>> names = list_folder(folder);
    if (!names) return;
    // Sorted so that the order of the results, and with it which match comes first, does not
    // depend on the file system.
    std::sort(names->begin(), names->end());
    for (const std::string& entry : *names) {
        std::string path = join_path(folder, entry);
        if (folder_id(path)) {
            if (depth > 0 && !display_path(entry).starts_with('.')) find_files_named(path, name, depth - 1, out);
        } else if (entry == name) {
            out.push_back(std::move(path));
        }
    }
}

void walk_vhdl_files(const std::string& folder, const Gitignore& rules, std::vector<std::string>& out) {
    std::set<FolderId> entered;
    // The start folder is entered up front; otherwise a link pointing back to it would walk it a
    // second time.
    if (std::optional<FolderId> id = folder_id(folder)) entered.insert(*id);
    walk(folder, rules, entered, out);
}

// Turns one line into a rule, or nullopt for blanks, comments and lines of nothing but slashes.
// "/build/" becomes the text "build", for folders only and anchored; "!top.vhd" becomes "top.vhd",
// negated and not anchored.
std::optional<GitignorePattern> parse_gitignore_line(std::string_view line) {
    line = trim_white(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    GitignorePattern rule;
    std::string_view body = line;
    if (line.front() == '!') {
        rule.negated = true;
        body.remove_prefix(1);
    }
    rule.dir_only = !body.empty() && line.back() == '/';
    while (!body.empty() && body.back() == '/') body.remove_suffix(1);
    // Must come after the trailing slashes are removed and before the leading ones are: "build/"
    // is to match at any depth, while "/build" is tied to the root.
    rule.anchored = body.find('/') != std::string_view::npos;
    while (!body.empty() && body.front() == '/') body.remove_prefix(1);
    if (body.empty()) return std::nullopt;
    rule.text = std::string(body);
    return rule;
}

// Reads the .gitignore directly in `folder`; a file that cannot be read gives no rules, so nothing
// is ignored. Rules keep their line order, which `ignored` depends on.
Gitignore read_gitignore(const std::string& folder) {
    Gitignore rules;
    rules.root = folder;
    std::expected<std::string, std::string> text = read_text_file(join_path(folder, ".gitignore"));
    if (!text) return rules;
    std::string_view rest = *text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::optional<GitignorePattern> rule = parse_gitignore_line(line)) rules.patterns.push_back(*rule);
    }
    return rules;
}

// Matches the whole text, with '*' for a run of bytes and '?' for one byte, neither crossing '/'.
// Tracking the reachable positions together avoids backtracking. For "a*c" and "abc" they go from
// {0} to {1} after 'a', {1, 2, 3} after '*' and {3} after 'c'; 3 is the text's length, so it
// matches.
bool glob_match(std::string_view pattern, std::string_view text) {
    // can[j]: the pattern so far matches text[0, j).
    std::vector<uint8_t> can(text.size() + 1, 0), next(text.size() + 1, 0);
    can[0] = 1;
    for (char p : pattern) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t j = 0; j <= text.size(); ++j) {
            if (!can[j]) continue;
            if (p == '*') {
                // The star may match nothing, so the position itself stays reachable.
                next[j] = 1;
                for (size_t k = j; k < text.size() && text[k] != '/'; ++k) next[k + 1] = 1;
            } else if (j < text.size() && (p == '?' ? text[j] != '/' : text[j] == p)) {
                next[j + 1] = 1;
            }
        }
        std::swap(can, next);
    }
    return can[text.size()] != 0;
}

// ---- Discovery

std::string source_key(std::string_view path) {
    // Brings different spellings of a path to one string by its text alone, without asking the
    // file system: "a/./b/../c.vhd" gives "a/c.vhd". A leading ".." is kept in a relative path,
    // where it has meaning, and dropped after "/".
    std::vector<std::string_view> parts;
    bool absolute = !path.empty() && path.front() == '/';
    for (std::string_view part : path_components(path)) {
        if (part == "/" || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string key = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) key += '/';
        key += parts[i];
    }
    return key;
}

namespace {

// An unreadable file becomes an empty one, whose scan finds nothing, so it keeps its place in the
// design without dependencies instead of stopping discovery.
std::string read_bytes_or_empty(const std::string& path) {
    std::expected<std::string, platform::Error> bytes = platform::read_file(path);
    return bytes ? std::move(*bytes) : std::string();
}

void sort_paths(std::vector<std::string>& paths) {
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string& a, const std::string& b) { return path_less(a, b); });
}

// The positions of `sources` in dependency order, each file read and scanned once.
std::vector<uint32_t> dependency_order(const std::vector<DesignSource>& sources) {
    // Both vectors must have one entry per source, unreadable ones included, as the returned
    // positions index `sources`.
    std::vector<std::string> libraries;
    std::vector<DependencyScan> scans;
    libraries.reserve(sources.size());
    scans.reserve(sources.size());
    for (const DesignSource& s : sources) {
        libraries.push_back(s.library);
        scans.push_back(scan_dependencies(read_bytes_or_empty(s.path)));
    }
    return order_files(libraries, scans);
}

bool holds_maintenance_tb(std::string_view key) {
    // The slash put in front lets a relative key that begins with "maintenance_tb/" match too, and
    // the slashes around the name limit the match to a whole folder name.
    std::string lower = "/" + ascii_lower(key);
    return lower.find("/maintenance_tb/") != std::string::npos;
}

// One UVVM component: the library its files compile into, its folder, and the files of its compile
// order in the order listed.
struct UvvmComponent {
    std::string library;
    std::string folder;
    std::vector<std::string> files;
};

// Recognises UVVM by files of the form <component>/script/compile_order.txt. The listed files come
// first, in their given order; VHDL files found in the component folders but not listed follow,
// ordered by scanning. nullopt lets discovery go on to the next layout.
std::optional<DiscoveredProject> uvvm_design(const std::string& folder) {
    std::vector<std::string> orders;
    find_files_named(folder, "compile_order.txt", 3, orders);
    std::erase_if(orders, [](const std::string& path) {
        std::optional<std::string> parent = parent_path(path);
        return !parent || file_name(*parent) != "script";
    });
    if (orders.empty()) return std::nullopt;

    std::vector<UvvmComponent> components;
    for (const std::string& order : orders) {
        std::optional<std::string> script = parent_path(order);
        if (!script) continue;
        std::optional<std::string> component = parent_path(*script);
        if (!component || file_name(*component).empty()) continue;
        std::expected<std::string, std::string> text = read_text_file(order);
        if (!text) continue;
        // The component's folder name serves as the library unless a "# library" line in the
        // compile order names another.
        UvvmComponent c{ascii_lower(file_name(*component)), *component, {}};
        std::string_view rest = *text;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line = trim_white(line);
            // This line looks like a comment, so it must be tested before the '#' check below
            // throws it away.
            if (line.starts_with("# library ")) {
                c.library = ascii_lower(trim_white(line.substr(10)));
                continue;
            }
            if (line.empty() || line.front() == '#') continue;
            // Entries are relative to the script folder, so "../src/a.vhd" becomes
            // "<component>/script/../src/a.vhd". This is why listed files are compared through
            // source_key later on.
            c.files.push_back(join_path(*script, line));
        }
        components.push_back(std::move(c));
    }

    std::vector<std::string> listed_order;
    std::vector<std::string> lists;
    find_files_named(folder, "component_list.txt", 2, lists);
    if (!lists.empty()) {
        if (std::expected<std::string, std::string> text = read_text_file(lists.front())) {
            std::string_view rest = *text;
            size_t i = 0;
            while (i < rest.size()) {
                // The component list is read as words separated by white space, so several names
                // on one line work the same as one name per line.
                size_t start = rest.find_first_not_of(" \t\r\n\f\v", i);
                if (start == std::string_view::npos) break;
                size_t end = rest.find_first_of(" \t\r\n\f\v", start);
                if (end == std::string_view::npos) end = rest.size();
                listed_order.push_back(ascii_lower(rest.substr(start, end - start)));
                i = end;
            }
        }
    }
    // A library missing from the list gets the list's length as its rank, which puts it after the
    // listed ones; such libraries are then sorted by name. Without a component list they all rank
    // 0 and the name alone decides.
    auto rank = [&](const std::string& library) {
        auto it = std::find(listed_order.begin(), listed_order.end(), library);
        return static_cast<size_t>(it - listed_order.begin());
    };
    std::stable_sort(components.begin(), components.end(), [&](const UvvmComponent& a, const UvvmComponent& b) {
        size_t ra = rank(a.library), rb = rank(b.library);
        if (ra != rb) return ra < rb;
        return a.library < b.library;
    });

    DiscoveredProject design;
    std::set<std::string> listed;
    for (const UvvmComponent& c : components) {
        for (const std::string& file : c.files) {
            design.sources.push_back({c.library, file});
            listed.insert(source_key(file));
        }
    }
    Gitignore rules = read_gitignore(folder);
    std::vector<DesignSource> further;
    for (const UvvmComponent& c : components) {
        std::vector<std::string> files;
        walk_vhdl_files(c.folder, rules, files);
        sort_paths(files);
        for (std::string& file : files) {
            std::string key = source_key(file);
            // Files from the compile orders are already in the design, and adding them again would
            // compile them twice. Maintenance testbenches are left out here, but one that a
            // compile order names stays in.
            if (listed.contains(key) || holds_maintenance_tb(key)) continue;
            further.push_back({c.library, std::move(file)});
        }
    }
    // The scan covers the further files alone, so what they need from listed files does not show
    // up in it; placing them after the listed ones takes care of that.
    for (uint32_t i : dependency_order(further)) design.sources.push_back(further[i]);
    design.label = fmt::format("UVVM's compile orders under {}", display_path(folder));
    return design;
}

std::optional<DiscoveredProject> osvvm_design(const std::string& folder) {
    std::string script = join_path(folder, "OsvvmLibraries.pro");
    if (!is_regular_file(script)) {
        std::optional<std::string> resolved = osvvm_script_path(folder);
        if (!resolved) return std::nullopt;
        script = *resolved;
    }
    ScriptRun run = run_scripts(script, std::nullopt);
    // A script that yields no sources counts as no OSVVM design, so discovery can still fall back
    // to the folder walk.
    if (run.sources.empty()) return std::nullopt;
    DiscoveredProject design;
    design.sources = std::move(run.sources);
    design.label = fmt::format("OSVVM's build script {}", display_path(script));
    return design;
}

// The last resort, with libraries guessed from folder names. A folder counts as a library when
// some file's library clause names it, so the clauses of all files must be gathered before the
// first file is assigned.
DiscoveredProject every_vhdl_file(const std::string& folder) {
    std::vector<std::string> files;
    walk_vhdl_files(folder, read_gitignore(folder), files);
    sort_paths(files);
    std::vector<DependencyScan> scans;
    scans.reserve(files.size());
    std::vector<std::string> names;  // every library clause's names
    for (const std::string& file : files) {
        scans.push_back(scan_dependencies(read_bytes_or_empty(file)));
        for (const std::string& name : scans.back().libraries)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // A file's folders, from its own up to the workspace folder (that one included).
    const size_t root_depth = path_components(folder).size();
    // Index of the workspace folder's own last component, the lowest one tried, so the workspace
    // folder can itself name the library.
    const size_t lowest = root_depth == 0 ? 0 : root_depth - 1;
    std::vector<std::string> libraries;
    libraries.reserve(files.size());
    for (const std::string& file : files) {
        std::string library = "work";
        std::vector<std::string_view> parts = path_components(file);
        // Starts just above the file name and goes outward; the nearest matching folder wins and
        // "work" remains if none does. For folder "proj/hdl", lowest is 1, and
        // "proj/hdl/lib_a/src/x.vhd" tries src, lib_a and hdl, at indexes 3, 2 and 1.
        for (size_t k = parts.size() - 1; k-- > lowest;) {
            std::string name = ascii_lower(display_path(parts[k]));
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                library = std::move(name);
                break;
            }
        }
        libraries.push_back(std::move(library));
    }
    DiscoveredProject design;
    for (uint32_t i : order_files(libraries, scans)) design.sources.push_back({libraries[i], files[i]});
    design.label = fmt::format("the VHDL files under {}", display_path(folder));
    return design;
}

}  // namespace

// Goes from the most specific layout to the most general. The folder walk accepts any folder, so
// it has to come last, and its result may have no sources.
DiscoveredProject discover_projects(const std::string& folder) {
    if (std::optional<DiscoveredProject> uvvm = uvvm_design(folder)) return std::move(*uvvm);
    if (std::optional<DiscoveredProject> osvvm = osvvm_design(folder)) return std::move(*osvvm);
    return every_vhdl_file(folder);
}

// ---- Project choice

std::vector<std::string> list_project_files(const std::string& folder) {
    std::vector<std::string> out;
    std::optional<std::vector<std::string>> names = list_folder(folder);
    if (!names) return out;
    for (const std::string& name : *names) {
        std::string path = join_path(folder, name);
        // Looks at direct entries alone. The name test comes first, which saves a status call for
        // entries that cannot be project files.
        if (api::is_project_file(path) && is_regular_file(path)) out.push_back(std::move(path));
    }
    return out;
}

// Takes the first candidate that can be read and otherwise falls back to discovery. Messages
// gathered on the way travel with whichever design is returned, so a failed project file is still
// reported when another source is used.
DiscoveredProject choose_project(const std::string& folder, const std::optional<std::string>& project_file) {
    std::vector<std::string> messages;
    std::vector<std::string> candidates;
    std::optional<std::string> option_path;
    if (project_file) {
        option_path = join_path(folder, *project_file);
        candidates.push_back(*option_path);
    } else {
        std::vector<std::string> projects = list_project_files(folder);
        // list_project_files returns listing order; sorting makes the choice of the first project
        // repeatable and lets names.front() below name the one really used.
        sort_paths(projects);
        if (projects.size() >= 2) {
            std::vector<std::string> names;
            for (const std::string& p : projects) names.push_back(display_path(file_name(p)));
            messages.push_back(fmt::format("{} projects in {} ({}): using {}; set the option projectFile to use another",
                                           projects.size(), display_path(folder), fmt::join(names, ", "),
                                           names.front()));
        }
        if (!projects.empty()) candidates.push_back(projects.front());
    }
    // Tried even when a project file or the option is set, as the next choice should that one
    // fail.
    candidates.push_back(join_path(folder, "vexa.f"));

    for (const std::string& path : candidates) {
        // The path decides how a candidate is read, so the option may name a plain file list as
        // well as a project file.
        if (api::is_project_file(path)) {
            std::expected<ProjectRead, std::string> read = read_project(path);
            if (!read) {
                messages.push_back(fmt::format(
                    "cannot use the project: {}; the design is found without it until the project file is fixed",
                    read.error()));
                continue;
            }
            for (const std::string& warning : read->warnings)
                messages.push_back(fmt::format("{}: {}", display_path(path), warning));
            DiscoveredProject design;
            design.project = std::move(read->project);
            design.sources = std::move(read->sources);
            design.label = display_path(path);
            design.messages = std::move(messages);
            return design;
        }
        std::expected<std::string, std::string> text = read_text_file(path);
        if (!text) {
            // A missing vexa.f is normal and passes silently; a path the user set in the option
            // must be reported.
            if (option_path && same_path(path, *option_path)) {
                messages.push_back(fmt::format(
                    "cannot read the project file {} (option projectFile): {}; the design is found without it: "
                    "correct the option, relative to the workspace folder",
                    display_path(path), text.error()));
            }
            continue;
        }
        DiscoveredProject design;
        std::optional<std::string> list_folder_path = parent_path(path);
        // Entries of a list are relative to the list's own folder, which differs from the
        // workspace folder when the option points elsewhere: "sim/files.f" with "a.vhd" means
        // sim/a.vhd.
        design.sources = read_file_list(*text, list_folder_path ? *list_folder_path : folder);
        design.label = display_path(path);
        design.messages = std::move(messages);
        return design;
    }
    DiscoveredProject design = discover_projects(folder);
    design.messages = std::move(messages);
    return design;
}

}  // namespace vexa::lsp
