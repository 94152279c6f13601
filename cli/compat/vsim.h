#pragma once
// The vsim family: vlib, vmap, vdel, vcom, vopt and vsim, its script commands and the hand-off
// of a design to the GUI.

#include <cstdio>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/compat/store.h"
#include "cli/compat/tcl.h"
#include "cli/compat/transcript.h"
#include "cli/program.h"

namespace vexa::cli {

class NestedDriver;

using Generics = std::vector<std::pair<std::string, std::string>>;

int compat_vlib(std::span<const std::string> args, const Console& console);
int compat_vmap(std::span<const std::string> args, const Console& console);
int compat_vdel(std::span<const std::string> args, const Console& console);
int compat_vcom(std::span<const std::string> args, const Console& console, NestedDriver& driver);
int compat_vopt(std::span<const std::string> args, const Console& console);

// How deep `-f` files may name further `-f` files.
inline constexpr int kArgumentFileDepth = 16;

// Every "-f FILE" (or "-F FILE") replaced by the words of the file, expanded again. Errors: "-f
// needs a file", "cannot read {}: {}", "-f files nest more than 16 deep at {} (does it name
// itself?)".
std::expected<std::vector<std::string>, std::string> expand_argument_files(std::span<const std::string> args);

// The saved design NAME of the library whose record is `record`: "vexa-opt-{name}.txt" beside it.
std::string vopt_design_path(const std::string& record, std::string_view name);

struct SavedDesign {
    std::optional<std::string> top;
    Generics generics;  // the caller's first, then the file's that the caller lacks
};

// None when the file cannot be read as text (then the name is no saved design).
std::optional<SavedDesign> read_saved_design(const std::string& path, Generics generics);

// A vsim command line, read.
struct VsimCommand {
    std::vector<std::string> do_values;
    LoadedDesign design;
    bool batch = false;
};

std::expected<VsimCommand, std::string> compat_vsim(std::span<const std::string> args);

// The GUI program beside the running program `exe`, else in its `bin/` folder; none when there
// is neither.
std::optional<std::string> find_gui_program(const std::string& exe);

// The file list that the GUI reads for a design: every source of its libraries in order.
std::string gui_file_list(std::span<const CompatLibrary> libraries);
// Writes it to `path` whole (a temporary file renamed over it). Error: "cannot write {}: {}".
std::optional<std::string> write_gui_file_list(const std::string& path, std::span<const CompatLibrary> libraries);

// `vexa compat vsim ...`: a batch run of scripts, or the GUI with the design. `in` holds the
// commands when there is no `-do`.
int run_compat_vsim(std::span<const std::string> args, const Console& console, NestedDriver& driver,
                    std::FILE* in = stdin);

// How deep `do` and `source` scripts may start scripts.
inline constexpr int kScriptDepth = 64;

// The tool state of a script and the commands of vsim's scripts.
class VsimCommands final : public CommandHandler {
public:
    VsimCommands(ToolSession& session, const Console& console, NestedDriver& driver)
        : session_(session), transcript_(console, session.tool), driver_(driver) {}
    ScriptResult command(std::span<const std::string> words, VariableMap& variables) override;
    // Where the script prints: the console, copied to the file of `transcript file` while one is open.
    const Console& console() const { return transcript_.console(); }

private:
    ToolSession& session_;
    Transcript transcript_;
    NestedDriver& driver_;
    int depth_ = 0;
};

// The core of `run`: none means to the end. Records the run; nothing is run here.
std::optional<std::string> tcl_run(ToolSession& session, std::optional<std::string_view> time,
                                   const Console& console);

// `quit`'s code: the argument after the first `-code`, when it is a 32-bit decimal number.
std::optional<int32_t> quit_code(std::span<const std::string> args);
// "run: unexpected arguments [...]": the arguments quoted with escapes.
std::string unexpected_arguments(std::span<const std::string> args);
// `puts` and `echo`: the arguments without `-nonewline`, one blank apart, and a line feed.
void print_words(std::span<const std::string> args, const Console& console);

// A design that never ran is elaborated once (its exit code kept).
void finish_design(ToolSession& session, const Console& console, NestedDriver& driver);
// The end of a script: its pending run, then `finish_design`, then the exit code. An error is
// printed first as "{tool}: error: {}". A quit's code is clamped to 0..255; a negative one gives
// 255, as a shell's `exit -1` does.
int finish_script(ToolSession& session, const ScriptResult& result, const Console& console,
                  NestedDriver& driver);

// The whole of `in` as text; empty when it is not UTF-8.
std::string read_script_input(std::FILE* in);

}  // namespace vexa::cli
