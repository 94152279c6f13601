#include "gui/app/titles.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "api/project.h"
#include "gui/unicode.h"

namespace vexa::gui {

std::string path_display_name(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == ".." || last == "." || last == "/") return lossy_utf8(path);
    return lossy_utf8(last);
}

std::string file_extension_lower(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(last.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ext;
}

bool is_vhdl_file(std::string_view path) {
    const std::string ext = file_extension_lower(path);
    return ext == "vhd" || ext == "vhdl" || ext == "vht" || ext == "vho";
}

std::string job_label(const Job& job) {
    std::string name = path_display_name(job.path);
    std::vector<std::string> details;
    if (job.top) details.push_back(*job.top);
    if (!api::is_project_file(job.path) && job.std != Std::V2008) {
        const char* year = job.std == Std::V1993 ? "1993" : job.std == Std::V2002 ? "2002" : "2019";
        details.push_back(fmt::format("VHDL-{}", year));
    }
    if (details.empty()) return name;
    return fmt::format("{} ({})", name, fmt::join(details, ", "));
}

std::string project_display_name(std::string_view path) {
    std::string name = path_display_name(path);
    std::string_view p = path;
    while (p.size() > 1 && p.ends_with('/')) p.remove_suffix(1);
    std::string_view last = p.substr(p.rfind('/') == std::string_view::npos ? 0 : p.rfind('/') + 1);
    if (last.empty() || last == ".." || last == ".") return name;  // no last component: the whole path
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string parent_folder_display(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/") return {};
    if (slash == 0) return "/";
    return lossy_utf8(path.substr(0, slash));
}

std::vector<RecentEntry> start_recent_entries(const Settings& s) {
    std::vector<RecentEntry> out;
    for (size_t i = 0; i < s.recent_projects.size() && i < 4; ++i)
        out.push_back({RecentEntry::Kind::Project, i, 0xF0129, project_display_name(s.recent_projects[i]),
                       s.recent_projects[i]});
    for (size_t i = 0; i < s.recent_runs.size() && i < 5; ++i)
        out.push_back({RecentEntry::Kind::Run, i, 0xF00C3, job_label(s.recent_runs[i]), s.recent_runs[i].path});
    for (size_t i = 0; i < s.recent_waves.size() && i < 5; ++i)
        out.push_back({RecentEntry::Kind::Waveform, i, 0xF055B, path_display_name(s.recent_waves[i]), s.recent_waves[i]});
    return out;
}

std::string waveform_title(const LoadSource& source) {
    if (auto* f = std::get_if<LoadFile>(&source)) return path_display_name(f->path);
    if (auto* d = std::get_if<LoadDemo>(&source)) return d->stress ? "Stress-test waveform" : "Demo waveform";
    if (std::holds_alternative<LoadVhdlDemo>(source)) return "VHDL demo simulation";
    return job_label(std::get<LoadRun>(source).job);
}

}  // namespace vexa::gui
