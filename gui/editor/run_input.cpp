#include "gui/editor/run_input.h"

#include <fmt/format.h>

#include "gui/unicode.h"
#include "platform/file.h"

namespace vexa::gui {

bool is_file_list_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.size() >= 3 && name[name.size() - 2] == '.' && (name.back() == 'f' || name.back() == 'F');
}

api::VhdlVersion job_version(Std std) {
    switch (std) {
        case Std::V1993: return api::VhdlVersion::Vhdl1993;
        case Std::V2002: return api::VhdlVersion::Vhdl2002;
        case Std::V2008: return api::VhdlVersion::Vhdl2008;
        case Std::V2019: return api::VhdlVersion::Vhdl2019;
    }
    return api::VhdlVersion::Vhdl2008;
}

std::expected<RunInput, std::string> load_run_input(const Job& job) {
    const std::string shown = lossy_utf8(job.path);
    RunInput in;
    if (api::is_project_file(job.path)) {
        // Only a regular file: a FIFO would block the thread that reads it.
        auto text = platform::read_regular_file(job.path, uint64_t{64} << 20);
        if (!text) return std::unexpected(fmt::format("cannot access {}: {}", shown, text.error().message));
        if (!is_valid_utf8(*text))
            return std::unexpected(fmt::format("cannot access {}: the file is not UTF-8 text", shown));
        auto parsed = api::parse_project(*text);
        if (!parsed) return std::unexpected(fmt::format("{}: {}", shown, parsed.error()));
        for (const std::string& w : parsed->warnings) in.warnings.push_back(fmt::format("{}: {}", shown, w));
        in.sources = api::project_sources(parsed->project, api::project_folder(job.path));
        in.project = std::move(parsed->project);
        return in;
    }
    const api::VhdlVersion version = job_version(job.std);
    if (is_file_list_name(job.path)) {
        auto list = api::load_file_list(job.path);
        if (!list) return std::unexpected(list.error());
        for (const api::FileListEntry& e : *list) in.sources.push_back(api::ProjectSource{e.library, e.path, version});
        return in;
    }
    in.sources.push_back(api::ProjectSource{"work", job.path, version});
    return in;
}

}  // namespace vexa::gui
