#include "gui/app/titles.h"

#include <fmt/format.h>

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

std::string waveform_title(const LoadSource& source) {
    if (auto* f = std::get_if<LoadFile>(&source)) return path_display_name(f->path);
    if (auto* d = std::get_if<LoadDemo>(&source)) return d->stress ? "Stress-test waveform" : "Demo waveform";
    if (std::holds_alternative<LoadVhdlDemo>(source)) return "VHDL demo simulation";
    return job_label(std::get<LoadRun>(source).job);
}

}  // namespace vexa::gui
