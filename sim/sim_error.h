#pragma once
// Errors of elaboration and of the run as data: what kind, where in the sources, in which
// instance or process, and the message; rendered in one place into the texts the programs print.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-syntax/diag.h"

namespace vexa::sim {

enum class SimErrorKind : uint8_t { Elaboration = 0, Run = 1 };

// A place in the sources: the file and byte offset, and what they mean for a reader.
struct SimErrorPlace {
    syntax::SourcePos pos;
    std::string file;  // the file's path as the design names it; "(protected)" for a protected file
    uint32_t line = 0;
    uint32_t column = 0;
};

struct SimError {
    SimErrorKind kind = SimErrorKind::Elaboration;
    std::optional<SimErrorPlace> place;
    std::string path;     // instance or process path, "" when the error has none
    std::string message;  // the message's own text, without place or path

    bool operator==(const SimError&) const = default;
};

// The place of `pos` in `sources`.
SimErrorPlace place_of(const syntax::SourceLines& sources, syntax::SourcePos pos);

// The error as it is printed:
// - elaboration: "{path}: {message}", or the message alone when it has no path;
// - run: "[{file}:{line}:{column}] {message} (in process {path})", without the bracket when it
//   has no place.
std::string render_sim_error(const SimError& error);

// The place the interpreter last put in front of an error message on this thread (the innermost
// one of a nested call), so that the process that fails on the message can keep it as data.
void note_error_place(syntax::SourcePos pos);
std::optional<syntax::SourcePos> last_error_place();

// The error of a process that fails on `message`: its place is the one noted for the message's
// leading "[place] " when that is the text of the noted place.
SimError run_error(const syntax::SourceLines& sources, std::string_view process,
                   std::string message);

// An elaboration error known only by its text.
SimError elaboration_error_text(std::string text);

// The error a function returns when a report stopped the run inside it: the process ends
// without another message, the report has said why. Found in the texts that wrap it.
inline constexpr std::string_view kStoppedByReport = "\x1f(stopped by a report)";
inline bool stopped_by_report(std::string_view message) {
    return message.find(kStoppedByReport) != std::string_view::npos;
}

}  // namespace vexa::sim
