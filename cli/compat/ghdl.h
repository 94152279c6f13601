#pragma once
// `vexa compat ghdl ...`: ghdl's command lines over the compat store (one `{lib}-vexa.lib`
// record per library in the work folder).

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/compat/store.h"

namespace vexa::cli {

class NestedDriver;

struct GhdlOptions {
    std::string work = "work";
    std::string work_dir = ".";
    std::vector<std::string> search_dirs;
    CompatOptions options;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl1993;
    bool coverage_said = false;  // the note that coverage is not collected was printed
};

// What `--version` prints: the first line and the code generator's as runners parse them.
std::string ghdl_version_text();

// What one argument is to the common option reader.
enum class GhdlOptionResult : uint8_t { Taken, NotCommon };
// A common option's effect on `options` (notes go to `console.err`); an error text when it is bad.
std::variant<GhdlOptionResult, std::string> parse_ghdl_option(GhdlOptions& options, const std::string& arg,
                                                              const Console& console);

// The library `name` (lower-cased) with its record `{name}-vexa.lib` in `work_dir`.
CompatLibrary ghdl_library_file(const std::string& work_dir, std::string_view name);
// The work library, then every `*-vexa.lib` of the work folder and the search folders, each once.
std::vector<CompatLibrary> ghdl_libraries(const GhdlOptions& options);

int compat_ghdl(std::span<const std::string> args, const Console& console, NestedDriver& driver);

}  // namespace vexa::cli
