#pragma once
// The xsim family: xvhdl analyses into libraries under xsim.dir, xelab checks a top and writes a
// snapshot, xsim runs a snapshot under a Tcl script.

#include <cstdio>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/compat/store.h"
#include "cli/compat/tcl.h"
#include "cli/program.h"

namespace vexa::cli {

class NestedDriver;

// LIB (the folder xsim.dir/lib) or LIB=DIR; the name in lower case.
CompatLibrary parse_library_spec(std::string_view text);

// What the options that xvhdl and xelab share set.
struct CommonOptionState {
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl1993;
    CompatOptions options;
    std::vector<CompatLibrary> libraries;  // -L, in order
};

struct CommonOptionResult {
    enum class Kind : uint8_t { NotCommon, Taken, Error };
    Kind kind = Kind::NotCommon;
    std::string message;  // Error's
};

// `args[at]` against the shared options; a value taken moves `at` on to it.
CommonOptionResult classify_common_option(std::span<const std::string> args, size_t& at, CommonOptionState& state);

// One line of a project file.
struct PrjEntry {
    std::string library;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl1993;
    std::vector<std::string> files;
};

// Errors: "cannot read {}: {}", "{}: unknown line kind `{}`", "{}: Verilog is not supported
// yet", "{}: `{}` has no library".
std::expected<std::vector<PrjEntry>, std::string> read_prj_file(const std::string& path,
                                                                syntax::VhdlVersion default_version);

// The given libraries, then those found in xsim.dir; each record once.
std::vector<CompatLibrary> visible_xsim_libraries(std::span<const CompatLibrary> libraries);

// The sources of one analysis run into one library.
struct SourceGroup {
    CompatLibrary library;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl1993;
    std::vector<std::string> files;
};

// One analysis per group, in order; the first nonzero exit code ends it.
int analyze_source_groups(std::span<const SourceGroup> groups, std::span<const CompatLibrary> libraries,
                          const CompatOptions& options, const Console& console, NestedDriver& driver);

// What xelab records for xsim.
struct Snapshot {
    std::string top;
    bool relax = false;
    std::vector<std::pair<std::string, std::string>> generics;
    std::vector<CompatLibrary> libraries;
};

// Writes `vexa-snapshot.txt` into `folder` (created), replacing it whole. Errors: "cannot create
// {}: {}", "cannot write the snapshot: {}".
std::optional<std::string> write_snapshot(const std::string& folder, const Snapshot& snapshot);
// Error: "the snapshot has no top".
std::expected<Snapshot, std::string> read_snapshot(std::string_view text);

// The snapshot's folder, or none when the name is no plain name (a path, `.` or `..`).
std::optional<std::string> snapshot_folder(std::string_view name);

int compat_xvhdl(std::span<const std::string> args, const Console& console, NestedDriver& driver);
int compat_xelab(std::span<const std::string> args, const Console& console, NestedDriver& driver);
// `in` holds the script when there is neither -R nor -tclbatch.
int compat_xsim(std::span<const std::string> args, const Console& console, NestedDriver& driver,
                std::FILE* in = stdin);

// The commands of xsim's scripts.
class XsimCommands final : public CommandHandler {
public:
    XsimCommands(ToolSession& session, const Console& console, NestedDriver& driver)
        : session_(session), console_(console), driver_(driver) {}
    ScriptResult command(std::span<const std::string> words, VariableMap& variables) override;

private:
    ToolSession& session_;
    const Console& console_;
    NestedDriver& driver_;
};

}  // namespace vexa::cli
