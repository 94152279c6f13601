#include "cli/compat/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "platform/file.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeaderPrefix = "# Vexara library ";

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; });
}

std::optional<OrderTime> parse_order_time(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    OrderTime value = 0;
    const OrderTime max = ~OrderTime{0};
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = unsigned(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

enum class ReadStatus { Read, Missing, Failed };

ReadStatus read_whole(const std::string& path, std::string& text, int& err) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadStatus::Failed;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return ReadStatus::Read;
}


}  // namespace

std::string_view store_version_text(syntax::VhdlVersion v) {
    switch (v) {
        case syntax::VhdlVersion::Vhdl1993: return "93";
        case syntax::VhdlVersion::Vhdl2002: return "02";
        case syntax::VhdlVersion::Vhdl2008: return "08";
        case syntax::VhdlVersion::Vhdl2019: return "19";
    }
    return "93";
}

std::string order_time_text(OrderTime t) {
    if (t == 0) return "0";
    std::string digits;
    while (t != 0) {
        digits.push_back(char('0' + unsigned(t % 10)));
        t /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string record_sibling(std::string_view record, std::string_view ext) {
    const fs::path path{std::string(record)};
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return (path.parent_path() / (stem + "." + std::string(ext))).string();
}

std::optional<std::string> read_compat_library(const std::string& record, std::vector<LibraryRow>& rows) {
    rows.clear();
    std::string text;
    int err = 0;
    switch (read_whole(record, text, err)) {
        case ReadStatus::Missing: return std::nullopt;
        case ReadStatus::Failed: return fmt::format("cannot read {}: {}", record, std::strerror(err));
        case ReadStatus::Read: break;
    }
    if (syntax::utf8_lossy(text) != text)
        return fmt::format("cannot read {}: {}", record, "the file is not valid UTF-8");
    std::vector<LibraryRow> read;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string_view line(text.data() + at, (end == std::string::npos ? text.size() : end) - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r' && end != std::string::npos) line.remove_suffix(1);
        if (line.starts_with('#') || blank(line)) continue;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        std::optional<OrderTime> time;
        std::optional<syntax::VhdlVersion> version;
        if (tab2 != std::string_view::npos) {
            time = parse_order_time(line.substr(0, tab1));
            version = syntax::parse_vhdl_version(line.substr(tab1 + 1, tab2 - tab1 - 1));
        }
        if (!time || !version) return fmt::format("{}: bad line `{}`", record, line);
        read.push_back({std::string(line.substr(tab2 + 1)), *time, *version});
    }
    rows = std::move(read);
    return std::nullopt;
}

std::optional<std::string> replace_file(const std::string& target, std::string_view text) {
    if (auto written = platform::write_file_replacing(target, text); !written)
        return fmt::format("cannot write {}: {}", target, written.error().message);
    return std::nullopt;
}

std::optional<std::string> write_library_record(const CompatLibrary& library, std::span<const LibraryRow> rows) {
    const fs::path folder = fs::path(library.record).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fmt::format("cannot create {}: {}", folder.string(), ec.message());
    }
    std::string text = fmt::format("{}{}\n", kHeaderPrefix, library.name);
    for (const LibraryRow& row : rows)
        text += fmt::format("{}\t{}\t{}\n", order_time_text(row.time), store_version_text(row.version), row.path);
    return replace_file(library.record, text);
}

void remove_library_files(const std::string& record) {
    std::error_code ec;
    fs::remove(record, ec);
    fs::remove(record_sibling(record, "cache"), ec);
}

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lower_copy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_ascii(c);
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// One line of a text file: its text without the line end, and the line end as written.
struct TextLine {
    std::string_view text;
    std::string_view end;
};

std::vector<TextLine> split_lines(std::string_view text) {
    std::vector<TextLine> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) {
            lines.push_back({text.substr(at), {}});
            break;
        }
        size_t body = nl > at && text[nl - 1] == '\r' ? nl - 1 : nl;
        lines.push_back({text.substr(at, body - at), text.substr(body, nl + 1 - body)});
        at = nl + 1;
    }
    return lines;
}

// The section a trimmed line opens, lower-cased; none for other lines.
std::optional<std::string> section_of(std::string_view trimmed) {
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
    return lower_copy(trimmed.substr(1, trimmed.size() - 2));
}

bool is_name_char(unsigned char c) { return c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80; }

bool has_library_line(std::string_view text) {
    for (const TextLine& line : split_lines(text))
        if (lower_copy(trim(line.text)) == "[library]") return true;
    return false;
}

}  // namespace

std::string expand_variables(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '$') {
            out.push_back(value[i++]);
            continue;
        }
        ++i;
        std::string name;
        if (i < value.size() && value[i] == '{') {
            size_t close = value.find('}', i + 1);
            name = std::string(value.substr(i + 1, (close == std::string_view::npos ? value.size() : close) - i - 1));
            i = close == std::string_view::npos ? value.size() : close + 1;
        } else {
            size_t start = i;
            while (i < value.size() && is_name_char(static_cast<unsigned char>(value[i]))) ++i;
            name = std::string(value.substr(start, i - start));
        }
        if (name.empty()) continue;
        if (const char* v = std::getenv(name.c_str())) {
            std::string_view text(v);
            if (syntax::utf8_lossy(text) == text) out += text;
        }
    }
    return out;
}

LibraryMap load_library_map() {
    LibraryMap map;
    std::vector<fs::path> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        if (lower_copy(name.substr(dot + 1)) == "ini") candidates.push_back(it->path());
    }
    std::sort(candidates.begin(), candidates.end());
    std::string text;
    for (const fs::path& c : candidates) {
        std::string candidate;
        int err = 0;
        if (read_whole(c.string(), candidate, err) == ReadStatus::Read && has_library_line(candidate)) {
            map.path = c.string();
            text = std::move(candidate);
            break;
        }
    }
    if (map.path.empty()) {
        map.path = "vexa-libraries.ini";
        int err = 0;
        if (read_whole(map.path, text, err) != ReadStatus::Read) text.clear();
    }
    const fs::path folder = fs::path(map.path).parent_path();
    std::optional<std::string> section;
    for (const TextLine& line : split_lines(text)) {
        std::string_view t = trim(line.text);
        if (std::optional<std::string> s = section_of(t)) {
            section = std::move(s);
            continue;
        }
        if (section != "library" || t.starts_with(';')) continue;
        const size_t eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        std::string value = expand_variables(trim(t.substr(eq + 1)));
        std::string dir = fs::path(value).is_absolute() || folder.empty() ? value : (folder / value).string();
        map.entries.emplace_back(lower_copy(trim(t.substr(0, eq))), std::move(dir));
    }
    return map;
}

std::string lookup_library_dir(std::span<const std::pair<std::string, std::string>> entries, std::string_view name) {
    const std::string key = lower_copy(name);
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i].first == key) return entries[i].second;
    return key;
}

std::optional<std::string> update_library_map(const std::string& path, std::string_view name,
                                              std::optional<std::string_view> folder) {
    std::string text;
    int err = 0;
    if (read_whole(path, text, err) != ReadStatus::Read) text.clear();
    const std::string key = lower_copy(name);
    const std::vector<TextLine> lines = split_lines(text);
    // New lines take the line end of the file's first line ("\n" for a file without one).
    std::string_view newline = "\n";
    for (const TextLine& line : lines)
        if (!line.end.empty()) {
            newline = line.end;
            break;
        }
    const std::string entry = folder ? fmt::format("{} = {}", key, *folder) : std::string();
    std::string out;
    std::optional<std::string> section;
    bool written = false;
    auto write_entry = [&] {
        if (folder) {
            out += entry;
            out += newline;
        }
        written = true;
    };
    for (const TextLine& line : lines) {
        std::string_view t = trim(line.text);
        if (std::optional<std::string> s = section_of(t)) {
            if (section == "library" && !written) write_entry();
            section = std::move(s);
        } else if (section == "library") {
            const size_t eq = line.text.find('=');
            if (eq != std::string_view::npos && lower_copy(trim(line.text.substr(0, eq))) == key) continue;
        }
        out += line.text;
        out += line.end.empty() ? newline : line.end;  // only a last line can lack one
    }
    if (!written) {
        if (section != "library") {
            out += "[Library]";
            out += newline;
        }
        write_entry();
    }
    return replace_file(path, out);
}

std::string absolute_form(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(path), ec);
    if (ec) return path;
    return full.lexically_normal().string();
}

std::string library_record_in(const std::string& folder) { return (fs::path(folder) / "vexa-library.txt").string(); }

void probe_library_dir(std::vector<CompatLibrary>& libraries, const std::string& folder) {
    const std::string record = library_record_in(folder);
    std::error_code ec;
    if (!fs::is_regular_file(record, ec)) return;
    std::string text;
    int err = 0;
    std::string name;
    if (read_whole(record, text, err) == ReadStatus::Read) {
        std::string_view first(text.data(), std::min(text.find('\n'), text.size()));
        if (first.ends_with('\r')) first.remove_suffix(1);
        if (first.starts_with(kHeaderPrefix)) name = std::string(trim(first.substr(kHeaderPrefix.size())));
        else name = lower_copy(fs::path(folder).lexically_normal().filename().string());
    } else {
        name = lower_copy(fs::path(folder).lexically_normal().filename().string());
    }
    libraries.push_back({std::move(name), record});
}

std::vector<CompatLibrary> list_library_dirs(const std::string& folder) {
    std::vector<CompatLibrary> found;
    probe_library_dir(found, folder);
    std::vector<fs::path> subs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind)) subs.push_back(it->path());
    }
    if (ec) return found;
    std::sort(subs.begin(), subs.end());
    for (const fs::path& sub : subs) probe_library_dir(found, sub.string());
    return found;
}

std::vector<CompatLibrary> list_libraries(std::span<const std::pair<std::string, std::string>> entries) {
    std::vector<CompatLibrary> found;
    std::error_code ec;
    for (const auto& [name, folder] : entries) {
        std::string record = library_record_in(folder);
        if (fs::is_regular_file(record, ec)) found.push_back({lower_copy(name), std::move(record)});
    }
    // Sub-folders of the current folder only: a record in the folder itself is no library here.
    const fs::path own = fs::path(absolute_form("vexa-library.txt"));
    for (CompatLibrary& library : list_library_dirs(".")) {
        if (fs::path(absolute_form(library.record)) == own) continue;
        found.push_back(std::move(library));
    }
    return dedup_library_list(found);
}

std::vector<CompatLibrary> dedup_library_list(std::span<const CompatLibrary> libraries) {
    std::vector<CompatLibrary> kept;
    std::vector<fs::path> seen;
    for (const CompatLibrary& library : libraries) {
        fs::path full(absolute_form(library.record));
        if (std::find(seen.begin(), seen.end(), full) != seen.end()) continue;
        seen.push_back(std::move(full));
        kept.push_back(library);
    }
    return kept;
}

std::string relative_to_current_dir(const std::string& path) {
    const fs::path p(path);
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || !p.is_absolute()) return path;
    std::vector<fs::path> a(here.begin(), here.end());
    std::vector<fs::path> b(p.begin(), p.end());
    // An ending separator gives an empty last component; it names no folder.
    if (!a.empty() && a.back().empty()) a.pop_back();
    if (!b.empty() && b.back().empty()) b.pop_back();
    if (a.empty() != b.empty()) return path;
    if (!a.empty() && a.front() != b.front()) return path;
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
    fs::path out;
    for (size_t i = common; i < a.size(); ++i) out /= "..";
    for (size_t i = common; i < b.size(); ++i) out /= b[i];
    return out.empty() ? std::string(".") : out.string();
}

namespace {

// The length of the white-space character at `at` (0 when there is none there).
size_t space_length(std::string_view s, size_t at) {
    const auto byte = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = byte(at);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    if (c == 0xc2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xa0)) return 2;
    if (c == 0xe1 && byte(at + 1) == 0x9a && byte(at + 2) == 0x80) return 3;  // U+1680
    if (c == 0xe2 && byte(at + 1) == 0x80) {
        const unsigned t = byte(at + 2);
        if ((t >= 0x80 && t <= 0x8a) || t == 0xa8 || t == 0xa9 || t == 0xaf) return 3;  // U+2000-200A, 2028, 2029, 202F
    }
    if (c == 0xe2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9f) return 3;  // U+205F
    if (c == 0xe3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;  // U+3000
    return 0;
}

}  // namespace

std::vector<std::string> argument_file_words(std::string_view text) {
    std::vector<std::string> words;
    for (const TextLine& line : split_lines(text)) {
        std::string_view rest = line.text;
        rest = rest.substr(0, rest.find("//"));
        rest = rest.substr(0, rest.find('#'));
        size_t at = 0;
        while (at < rest.size()) {
            if (size_t n = space_length(rest, at)) {
                at += n;
                continue;
            }
            size_t end = at;
            while (end < rest.size() && space_length(rest, end) == 0) ++end;
            words.emplace_back(rest.substr(at, end - at));
            at = end;
        }
    }
    return words;
}

std::string resolve_listed_path(const std::string& base, const std::string& word) {
    const fs::path path(word);
    std::error_code ec;
    if (path.is_absolute() || fs::exists(path, ec)) return word;
    const fs::path joined = fs::path(base) / path;
    if (fs::exists(joined, ec)) return joined.string();
    return word;
}

namespace {

constexpr WarningSwitch kWarningSwitches[] = {
    {"-Wno-shared", "unprotected-shared-variable"},
    {"-Wno-reserved", "future-reserved-word"},
    {"-Wno-directive", "directive-warning"},
    {"-Wno-hide", ""},
    {"-Wno-binding", ""},
    {"-Wno-library", ""},
    {"-Wno-specs", ""},
    {"-Wno-elaboration", ""},
    {"-Wno-others", ""},
    {"-Wno-static", ""},
    {"-Wno-runtime-error", ""},
    {"-Wno-unused", ""},
    {"-Wno-body", ""},
    {"-Wno-pure", ""},
};

}  // namespace

std::span<const WarningSwitch> warning_switches() { return kWarningSwitches; }

bool apply_warning_switch(CompatOptions& options, std::string_view word) {
    if (!word.starts_with("-W") || word.starts_with("-Wl,") || word.starts_with("-Wc,") || word.starts_with("-Wa,"))
        return false;
    for (const WarningSwitch& s : kWarningSwitches) {
        if (s.word != word || s.rule.empty()) continue;
        if (std::find(options.allowed_rules.begin(), options.allowed_rules.end(), s.rule) == options.allowed_rules.end())
            options.allowed_rules.emplace_back(s.rule);
    }
    return true;
}

std::vector<std::string> build_store_arguments(std::span<const StoreSource> sources,
                                               syntax::VhdlVersion default_version,
                                               const CompatOptions& options, const std::string& cache) {
    syntax::VhdlVersion newest = default_version;
    for (const StoreSource& s : sources) newest = std::max(newest, s.row.version);
    std::vector<std::string> args = {"--std", std::string(store_version_text(newest))};
    if (kStorePassesCache) {
        args.push_back("--cache");
        args.push_back(cache);
    }
    args.push_back("--no-summary");
    args.push_back("--compat");
    // A command prints what it analyses, not what earlier ones showed; a run takes the
    // libraries' analysis as the analysis commands left it, whatever rule options it repeats.
    args.push_back("--no-stored-warnings");
    args.push_back("--cache-any-rules");
    if (options.relax) {
        for (const syntax::RuleInfo& info : syntax::rule_table()) {
            if (!info.lowerable) continue;
            args.push_back("--warn");
            args.emplace_back(info.name);
        }
    }
    for (const std::string& rule : options.allowed_rules) {
        args.push_back("--allow");
        args.push_back(rule);
    }
    for (const auto& [name, value] : options.defines) args.push_back(fmt::format("-D{}={}", name, value));
    if (options.psl) args.push_back("--psl");
    const std::string* previous = nullptr;
    syntax::VhdlVersion current = newest;
    for (const StoreSource& s : sources) {
        if (previous == nullptr ? !s.library.empty() : s.library != *previous) {
            args.push_back("--work");
            args.push_back(s.library);
        }
        previous = &s.library;
        if (s.row.version != current) {
            args.push_back("--file-std");
            args.emplace_back(store_version_text(s.row.version));
            current = s.row.version;
        }
        args.push_back(relative_to_current_dir(s.row.path));
    }
    return args;
}

}  // namespace vexa::cli
