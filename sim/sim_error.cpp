#include "sim/sim_error.h"

#include <fmt/format.h>

#include <algorithm>

namespace vexa::sim {

SimErrorPlace place_of(const syntax::SourceLines& sources, syntax::SourcePos pos) {
    SimErrorPlace place;
    place.pos = pos;
    const bool hidden = std::find(sources.protected_files.begin(), sources.protected_files.end(),
                                  pos.file) != sources.protected_files.end();
    if (hidden) {
        place.file = "(protected)";
        return place;
    }
    if (pos.file < sources.files.size()) {
        const syntax::SourceLines::File& f = sources.files[pos.file];
        const syntax::LineColumn lc = syntax::line_column(f.line_starts, pos.offset);
        place.file = f.path;
        place.line = lc.line;
        place.column = lc.column;
    }
    return place;
}

namespace {

std::string place_text(const SimErrorPlace& place) {
    if (place.line == 0) return place.file.empty() ? std::string("?") : place.file;
    return fmt::format("{}:{}:{}", place.file, place.line, place.column);
}

}  // namespace

std::string render_sim_error(const SimError& error) {
    if (error.kind == SimErrorKind::Run) {
        std::string text = error.place ? fmt::format("[{}] {}", place_text(*error.place), error.message)
                                       : error.message;
        return fmt::format("{} (in process {})", text, error.path);
    }
    if (error.path.empty()) return error.message;
    return fmt::format("{}: {}", error.path, error.message);
}

namespace {
thread_local std::optional<syntax::SourcePos> t_error_place;
}  // namespace

void note_error_place(syntax::SourcePos pos) { t_error_place = pos; }

std::optional<syntax::SourcePos> last_error_place() { return t_error_place; }

SimError run_error(const syntax::SourceLines& sources, std::string_view process, std::string message) {
    SimError e;
    e.kind = SimErrorKind::Run;
    e.path = std::string(process);
    if (message.starts_with('[') && t_error_place) {
        const std::string prefix = fmt::format("[{}] ", syntax::format_location(sources, *t_error_place));
        if (message.starts_with(prefix)) {
            e.place = place_of(sources, *t_error_place);
            message.erase(0, prefix.size());
        }
    }
    e.message = std::move(message);
    return e;
}

SimError elaboration_error_text(std::string text) {
    SimError e;
    e.kind = SimErrorKind::Elaboration;
    e.message = std::move(text);
    return e;
}

}  // namespace vexa::sim
