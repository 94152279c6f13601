#include "cli/lib_command.h"

#include <optional>

#include <fmt/format.h>

#include "api/lib.h"
#include "cli/options.h"
#include "vhdl-syntax/diag.h"

namespace vexa::cli {

namespace {

constexpr std::string_view kLibUsage =
    "usage: @PROG@ lib compile uvvm|osvvm FOLDER\n"
    "       @PROG@ lib list\n"
    "       @PROG@ lib remove uvvm|osvvm\n"
    "\n"
    "`compile` analyzes your copy of UVVM (the folder with its script folder) or\n"
    "OSVVM (the OsvvmLibraries folder) and keeps a record of it for every run,\n"
    "the window and the language server: a design that names one of its\n"
    "libraries (`library uvvm_util;`) finds it without listing its files. A\n"
    "design that brings its own copy of a library uses that one. The analysis is\n"
    "kept with the record, so a run starts from it rather than analyzing the\n"
    "library's files again (while they are unchanged). Compile it again after\n"
    "updating your copy; `list` shows what is compiled, `remove` forgets it.\n"
    "\n"
    "UVVM is the full kit (its script/component_list.txt gives the order); for\n"
    "UVVM Light, run its script/compile.sh through `@PROG@ compat ghdl`.";

std::string records_folder_text() {
    std::optional<std::string> folder = api::library_records_folder();
    return folder ? syntax::utf8_lossy(*folder) : std::string();
}

std::optional<api::LibKind> check_lib_kind(std::string_view text, const Console& console) {
    std::optional<api::LibKind> kind = api::parse_lib_kind(text);
    if (!kind) fmt::print(console.err, "error: `{}` is not a library Vexara compiles: uvvm or osvvm\n", text);
    return kind;
}

int list_records(const Console& console) {
    std::vector<api::LibraryRecord> records = api::load_library_records();
    if (records.empty()) {
        fmt::print(console.out, "No libraries compiled. Compile one with `{} lib compile uvvm|osvvm FOLDER`.\n",
                   console.program);
        return 0;
    }
    for (const api::LibraryRecord& r : records) {
        fmt::print(console.out, "{}  from {}: {} libraries, {} files ({})\n", api::lib_kind_name(r.kind),
                   syntax::utf8_lossy(r.source), r.libraries.size(), r.files.size(), fmt::join(r.libraries, ", "));
    }
    return 0;
}

int remove_record(std::string_view word, const Console& console) {
    std::optional<api::LibKind> kind = check_lib_kind(word, console);
    if (!kind) return 2;
    auto removed = api::remove_library_record(*kind);
    if (!removed) {
        fmt::print(console.err, "error: {}\n", removed.error());
        return 1;
    }
    if (*removed) fmt::print(console.out, "removed {}\n", api::lib_kind_name(*kind));
    else fmt::print(console.out, "{} was not compiled\n", api::lib_kind_name(*kind));
    return 0;
}

int compile_kit(std::string_view word, const std::string& folder, const Console& console) {
    std::optional<api::LibKind> kind = check_lib_kind(word, console);
    if (!kind) return 2;
    std::string_view name = api::lib_kind_name(*kind);
    if (folder.empty()) {
        fmt::print(console.err, "error: the FOLDER of `{} lib compile {} FOLDER` is empty (\"\"): give the folder of {}\n",
                   console.program, word, name);
        return 2;
    }
    fmt::print(console.err, "analyzing {} from {} ...\n", name, folder);
    std::fflush(console.err);
    std::vector<std::string> warnings;
    auto record = api::compile_library(*kind, folder, &warnings);
    for (const std::string& w : warnings) fmt::print(console.err, "warning: {}\n", w);
    if (!record) {
        const std::string& text = record.error();
        fmt::print(console.err, "{}", text);
        if (text.empty() || text.back() != '\n') fmt::print(console.err, "\n");
        fmt::print(console.err, "error: {} was not compiled\n", name);
        return 1;
    }
    fmt::print(console.out, "compiled {}: {} libraries ({}), {} files; kept in {}\n", name, record->libraries.size(),
               fmt::join(record->libraries, ", "), record->files.size(), records_folder_text());
    fmt::print(console.out,
               "A design that names one of these libraries now finds it, in every run, the window and the "
               "language server.\n");
    return 0;
}

}  // namespace

std::string print_lib_usage(std::string_view program) {
    std::string out = with_program_name(kLibUsage, program);
    std::optional<std::string> folder = api::library_records_folder();
    out += "\n\n";
    out += folder ? fmt::format("The records are kept in {}", syntax::utf8_lossy(*folder))
                  : std::string("No folder for the records was found");
    out += " (the environment variable VEXA_LIBRARIES chooses another).";
    return out;
}

int run_lib_command(std::span<const std::string> args, const Console& console) {
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        fmt::print(console.out, "{}\n", print_lib_usage(console.program));
        return 0;
    }
    if (args.size() == 1 && args[0] == "list") return list_records(console);
    if (args.size() == 2 && args[0] == "remove") return remove_record(args[1], console);
    if (args.size() == 3 && args[0] == "compile") return compile_kit(args[1], args[2], console);
    fmt::print(console.err, "{}\n", print_lib_usage(console.program));
    return 2;
}

}  // namespace vexa::cli
