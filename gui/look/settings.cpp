#include "gui/look/settings.h"

#include <algorithm>
#include <array>

#include "api/project.h"
#include "gui/state_text.h"
#include "gui/unicode.h"
#include "platform/folders.h"
#include "platform/path.h"

namespace vexa::gui {

namespace {

constexpr std::array<const char*, kThemeChoiceCount> kThemeMembers = {
    "System", "Dark", "Light", "OneDark", "Dracula", "Nord", "SolarizedLight"};
constexpr std::array<const char*, kThemeChoiceCount> kThemeNames = {
    "Follow system", "Vexara Dark", "Vexara Light", "One Dark",
    "Dracula",       "Nord",        "Solarized Light"};
constexpr std::array<const char*, 4> kStdMembers = {"V1993", "V2002", "V2008", "V2019"};

std::vector<std::string_view> components(std::string_view p) {
    std::vector<std::string_view> out;
    if (p.starts_with('/')) out.push_back("/");
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t end = p.find('/', pos);
        if (end == std::string_view::npos) end = p.size();
        std::string_view c = p.substr(pos, end - pos);
        // A "." counts only as the first component ("./a" and "a" differ, as "a/./b" and "a/b" do not).
        if (!c.empty() && !(c == "." && !out.empty())) out.push_back(c);
        pos = end + 1;
    }
    return out;
}

bool path_writable(const std::string& p) { return is_valid_utf8(p); }

bool job_writable(const Job& j) { return path_writable(j.path); }

StValue job_value(const Job& j) {
    std::vector<StValue> generics;
    for (const auto& [name, value] : j.generics) generics.push_back(st_tuple({st_text(name), st_text(value)}));
    auto opt = [](const std::optional<std::string>& o) { return o ? st_some(st_text(*o)) : st_none(); };
    return st_record({
        {"path", st_text(j.path)},
        {"top", opt(j.top)},
        {"stop", opt(j.stop)},
        {"std", st_name(kStdMembers[static_cast<size_t>(j.std)])},
        {"generics", st_list(std::move(generics))},
        {"compat", st_bool(j.compat)},
    });
}

StValue paths_value(const std::vector<std::string>& paths, std::vector<std::string>* dropped) {
    std::vector<StValue> items;
    for (const std::string& p : paths) {
        if (path_writable(p))
            items.push_back(st_text(p));
        else if (dropped)
            dropped->push_back(p);
    }
    return st_list(std::move(items));
}

StValue jobs_value(const std::vector<Job>& jobs, std::vector<std::string>* dropped) {
    std::vector<StValue> items;
    for (const Job& j : jobs) {
        if (job_writable(j))
            items.push_back(job_value(j));
        else if (dropped)
            dropped->push_back(j.path);
    }
    return st_list(std::move(items));
}

using Fail = std::unexpected<std::string>;

std::expected<std::optional<std::string>, std::string> read_opt_text(const StValue& v, const StExtensions& ext) {
    auto inner = st_as_optional(v, ext);
    if (!inner) return Fail(inner.error());
    if (*inner == nullptr) return std::optional<std::string>();
    auto t = st_as_text(**inner);
    if (!t) return Fail(t.error());
    return std::optional<std::string>(std::move(*t));
}

std::expected<Job, std::string> read_job(const StValue& v, const StExtensions& ext) {
    if (auto ok = st_check_record(v, "Job", ext); !ok) return Fail(ok.error());
    Job j;
    bool has_path = false;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& name = v.field_names[i];
        const StValue& f = v.items[i];
        if (name == "path") {
            auto t = st_as_text(f);
            if (!t) return Fail(t.error());
            j.path = std::move(*t);
            has_path = true;
        } else if (name == "top" || name == "stop") {
            auto t = read_opt_text(f, ext);
            if (!t) return Fail(t.error());
            (name == "top" ? j.top : j.stop) = std::move(*t);
        } else if (name == "std") {
            auto m = st_as_member(f);
            if (!m) return Fail(m.error());
            auto it = std::find(kStdMembers.begin(), kStdMembers.end(), *m);
            if (it == kStdMembers.end()) return Fail("unknown std");
            j.std = static_cast<Std>(it - kStdMembers.begin());
        } else if (name == "generics") {
            if (f.kind != StValue::Kind::List) return Fail("generics is no list");
            for (const StValue& g : f.items) {
                if (g.kind != StValue::Kind::Record || !g.text.empty() || g.has_named_fields() ||
                    g.items.size() != 2)
                    return Fail("a generic is not a pair of texts");
                auto n = st_as_text(g.items[0]);
                auto val = st_as_text(g.items[1]);
                if (!n || !val) return Fail("a generic is not a pair of texts");
                j.generics.emplace_back(std::move(*n), std::move(*val));
            }
        } else if (name == "compat") {
            auto b = st_as_bool(f);
            if (!b) return Fail(b.error());
            j.compat = *b;
        }
    }
    if (!has_path) return Fail("a run without path");
    return j;
}

std::expected<std::vector<std::string>, std::string> read_paths(const StValue& v) {
    if (v.kind != StValue::Kind::List) return Fail("expected a list");
    std::vector<std::string> out;
    for (const StValue& item : v.items) {
        auto t = st_as_text(item);
        if (!t) return Fail(t.error());
        out.push_back(std::move(*t));
    }
    return out;
}

std::expected<std::vector<Job>, std::string> read_jobs(const StValue& v, const StExtensions& ext) {
    if (v.kind != StValue::Kind::List) return Fail("expected a list");
    std::vector<Job> out;
    for (const StValue& item : v.items) {
        auto j = read_job(item, ext);
        if (!j) return Fail(j.error());
        out.push_back(std::move(*j));
    }
    return out;
}

}  // namespace

const char* theme_choice_member(ThemeChoice t) { return kThemeMembers[static_cast<size_t>(t)]; }
const char* theme_choice_name(ThemeChoice t) { return kThemeNames[static_cast<size_t>(t)]; }

bool same_path(std::string_view a, std::string_view b) { return components(a) == components(b); }

bool operator==(const Job& a, const Job& b) {
    return same_path(a.path, b.path) && a.top == b.top && a.stop == b.stop && a.std == b.std &&
           a.generics == b.generics && a.compat == b.compat;
}

std::string encode_settings(const Settings& s, std::vector<std::string>* dropped) {
    StValue v = st_record({
        {"theme", st_name(theme_choice_member(s.theme))},
        {"recent_waves", paths_value(s.recent_waves, dropped)},
        {"recent_runs", jobs_value(s.recent_runs, dropped)},
        {"file_runs", jobs_value(s.file_runs, dropped)},
        {"recent_projects", paths_value(s.recent_projects, dropped)},
        {"run_for", st_text(is_valid_utf8(s.run_for) ? s.run_for : lossy_utf8(s.run_for))},
    });
    auto text = write_state_text(v);
    // Every part is written from checked texts and fixed names, so writing cannot fail.
    return text ? std::move(*text) : std::string();
}

std::optional<Settings> decode_settings(std::string_view text) {
    auto doc = read_state_text(text);
    if (!doc) return std::nullopt;
    const StValue& v = doc->root;
    if (!st_check_record(v, "Settings", doc->ext)) return std::nullopt;
    Settings s;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const std::string& name = v.field_names[i];
        const StValue& f = v.items[i];
        if (name == "theme") {
            auto m = st_as_member(f);
            if (!m) return std::nullopt;
            auto it = std::find(kThemeMembers.begin(), kThemeMembers.end(), *m);
            if (it == kThemeMembers.end()) return std::nullopt;
            s.theme = static_cast<ThemeChoice>(it - kThemeMembers.begin());
        } else if (name == "recent_waves" || name == "recent_projects") {
            auto p = read_paths(f);
            if (!p) return std::nullopt;
            (name == "recent_waves" ? s.recent_waves : s.recent_projects) = std::move(*p);
        } else if (name == "recent_runs" || name == "file_runs") {
            auto j = read_jobs(f, doc->ext);
            if (!j) return std::nullopt;
            (name == "recent_runs" ? s.recent_runs : s.file_runs) = std::move(*j);
        } else if (name == "run_for") {
            auto t = st_as_text(f);
            if (!t) return std::nullopt;
            s.run_for = std::move(*t);
        }
    }
    return s;
}

void remember_recent_path(std::vector<std::string>& list, const std::string& path) {
    std::erase_if(list, [&](const std::string& p) { return same_path(p, path); });
    list.insert(list.begin(), path);
    if (list.size() > kRecentLimit) list.resize(kRecentLimit);
}

void remember_run(Settings& s, const Job& job) {
    if (!api::is_project_file(job.path)) {
        std::string key = comparable_path(job.path);
        std::erase_if(s.file_runs, [&](const Job& j) { return comparable_path(j.path) == key; });
        s.file_runs.insert(s.file_runs.begin(), job);
        if (s.file_runs.size() > kFileRunLimit) s.file_runs.resize(kFileRunLimit);
    }
    std::erase(s.recent_runs, job);
    s.recent_runs.insert(s.recent_runs.begin(), job);
    if (s.recent_runs.size() > kRecentLimit) s.recent_runs.resize(kRecentLimit);
}

std::string comparable_path(std::string_view path) {
    if (path.empty()) return std::string();
    std::string abs(path);
    if (!path.starts_with('/')) {
        std::optional<std::string> cwd = platform::current_folder();
        if (!cwd) return lossy_utf8(path);
        abs = *cwd + "/" + abs;
    }
    return lossy_utf8(platform::normalize_path(abs));
}

const Job* find_file_run(const std::vector<Job>& runs, std::string_view path) {
    std::string key = comparable_path(path);
    for (const Job& j : runs)
        if (comparable_path(j.path) == key) return &j;
    return nullptr;
}

}  // namespace vexa::gui
