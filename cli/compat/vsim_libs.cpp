// vlib, vmap, vdel, vcom and vopt: the library commands of the vsim family.

#include <filesystem>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/vsim.h"
#include "cli/compat/words.h"
#include "platform/file.h"

namespace vexa::cli {

namespace fs = std::filesystem;

using compat_words::lower;
using compat_words::one_of;
using compat_words::starts_with_any;

namespace {

int fail(const Console& console, std::string_view tool, std::string_view message) {
    fmt::print(console.err, "{}: {}\n", tool, message);
    return 2;
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The last component of a folder written as `dir` ("" for `..` and the like).
std::string last_component(std::string_view dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    const size_t slash = dir.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? dir : dir.substr(slash + 1);
    if (name == "." || name == ".." || name == "/") return {};
    return std::string(name);
}

// `replace_file`'s message without its "cannot write PATH: " head: the system's reason.
std::string reason_of(const std::string& message, const std::string& path) {
    const std::string head = fmt::format("cannot write {}: ", path);
    return message.starts_with(head) ? message.substr(head.size()) : message;
}

std::expected<std::vector<std::string>, std::string> expand(std::span<const std::string> args, int depth) {
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "-f" && args[i] != "-F") {
            out.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) return std::unexpected(std::string("-f needs a file"));
        const std::string& file = args[++i];
        if (depth >= kArgumentFileDepth)
            return std::unexpected(
                fmt::format("-f files nest more than {} deep at {} (does it name itself?)", kArgumentFileDepth, file));
        auto text = platform::read_file(file);
        if (!text) return std::unexpected(fmt::format("cannot read {}: {}", file, text.error().message));
        if (!is_utf8(*text)) return std::unexpected(fmt::format("cannot read {}: stream did not contain valid UTF-8", file));
        const std::vector<std::string> words = argument_file_words(*text);
        auto inner = expand(words, depth + 1);
        if (!inner) return inner;
        out.insert(out.end(), inner->begin(), inner->end());
    }
    return out;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> expand_argument_files(std::span<const std::string> args) {
    return expand(args, 0);
}

int compat_vlib(std::span<const std::string> args, const Console& console) {
    std::optional<std::string> dir;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "-help") {
            fmt::print(console.out, "vlib [-type directory] DIR\n");
            return 0;
        }
        if (one_of(arg, {"-type", "-locklib", "-unlocklib"})) {
            ++i;
        } else if (one_of(arg, {"-long", "-short", "-dirpath", "-archive", "-compress", "-nocompress",
                                "-unnamed_designs"})) {
        } else if (arg.starts_with('-')) {
            return fail(console, "vlib", fmt::format("unknown option `{}`", arg));
        } else {
            dir = arg;
        }
    }
    if (!dir) return fail(console, "vlib", "a library directory is needed");
    const std::string record = library_record_in(*dir);
    if (is_file(record)) return 0;
    if (std::optional<std::string> error = write_library_record({lower(last_component(*dir)), record}, {}))
        return fail(console, "vlib", *error);
    return 0;
}

int compat_vmap(std::span<const std::string> args, const Console& console) {
    bool remove = false;
    std::vector<std::string> names;
    for (const std::string& arg : args) {
        if (arg == "-c") continue;
        if (arg == "-del") {
            remove = true;
            continue;
        }
        names.push_back(arg);
    }
    const LibraryMap map = load_library_map();
    std::optional<std::string> error;
    if (remove && names.size() == 1) {
        error = update_library_map(map.path, names[0], std::nullopt);
    } else if (!remove && names.empty()) {
        for (const auto& [name, folder] : map.entries) fmt::print(console.out, "{} = {}\n", name, folder);
        return 0;
    } else if (!remove && names.size() == 1) {
        fmt::print(console.out, "{}: {}\n", names[0], lookup_library_dir(map.entries, names[0]));
        return 0;
    } else if (!remove && names.size() == 2) {
        error = update_library_map(map.path, names[0], names[1]);
    } else {
        return fail(console, "vmap", "vmap NAME DIR, vmap -del NAME, vmap NAME or vmap");
    }
    if (error) return fail(console, "vmap", *error);
    return 0;
}

int compat_vdel(std::span<const std::string> args, const Console& console) {
    constexpr std::string_view kSingleUnits = "deleting single design units is not supported yet (vdel -all)";
    std::optional<std::string> lib_dir;
    bool all = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-verbose") {
        } else if (arg == "-lib") {
            if (i + 1 < args.size()) {
                lib_dir = args[++i];
            } else {
                lib_dir.reset();
            }
        } else if (arg == "-all") {
            all = true;
        } else if (arg.empty() || !arg.starts_with('-')) {
            return fail(console, "vdel", kSingleUnits);
        } else {
            return fail(console, "vdel", fmt::format("unknown option `{}`", arg));
        }
    }
    if (!all) return fail(console, "vdel", kSingleUnits);
    const LibraryMap map = load_library_map();
    const std::string folder = lib_dir ? *lib_dir : lookup_library_dir(map.entries, "work");
    remove_library_files(library_record_in(folder));
    return 0;
}

int compat_vcom(std::span<const std::string> raw, const Console& console, NestedDriver& driver) {
    auto expanded = expand_argument_files(raw);
    if (!expanded) return fail(console, "vcom", expanded.error());
    const std::vector<std::string>& args = *expanded;
    std::string work = "work";
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2002;
    CompatOptions options;
    std::vector<std::string> sources;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "-help") {
            fmt::print(console.out, "vcom [-93|-2002|-2008|-2019] [-work LIB] FILE...\n");
            return 0;
        }
        if (arg == "-87" || arg == "-93") {
            version = syntax::VhdlVersion::Vhdl1993;
        } else if (arg == "-2002") {
            version = syntax::VhdlVersion::Vhdl2002;
        } else if (arg == "-2008") {
            version = syntax::VhdlVersion::Vhdl2008;
        } else if (arg == "-2019") {
            version = syntax::VhdlVersion::Vhdl2019;
        } else if (arg == "-work") {
            if (i + 1 >= args.size()) return fail(console, "vcom", "-work needs a library");
            work = lower(args[++i]);
        } else if (arg == "-psl") {
            options.psl = true;
        } else if (arg == "-nopsl") {
            options.psl = false;
        } else if (arg == "-pslfile") {
            return fail(console, "vcom", "PSL files are not supported yet");
        } else if (one_of(arg, {"-l", "-note", "-outf", "-error", "-fatal", "-nowarn", "-warning", "-logfile",
                                "-suppress", "-msglimit"})) {
            ++i;
        } else if (starts_with_any(arg, {"-O", "-cover", "-stats"})) {
        } else if (one_of(arg, {"-quiet",
                                "-explicit",
                                "-check_synthesis",
                                "-nocasestaticerror",
                                "-noothersstaticerror",
                                "-source",
                                "-lint",
                                "-pedanticerrors",
                                "-mfcu",
                                "-sfcu",
                                "-novopt",
                                "-vopt",
                                "-mixedsvvh",
                                "-s",
                                "-time",
                                "-nologo",
                                "-noindexcheck",
                                "-norangecheck",
                                "-rangecheck",
                                "-strict",
                                "-bindAtCompile",
                                "-bindAtLoad",
                                "-defercheck",
                                "-nodebug",
                                "-debug",
                                "-noautoorder",
                                "-autoorder",
                                "-just",
                                "-skip",
                                "-refresh",
                                "-force_refresh",
                                "-stats",
                                "-nostats",
                                "-permissive",
                                "-relax",
                                "-nofsmresettrans",
                                "-fsmverbose",
                                "-incr",
                                "-noincr",
                                "-allowProtectedBeforeBody"})) {
            if (arg == "-relax" || arg == "-permissive") options.relax = true;
        } else if (arg.starts_with('-')) {
            return fail(console, "vcom", fmt::format("unknown option `{}`", arg));
        } else if (arg.starts_with('+')) {
        } else {
            sources.push_back(arg);
        }
    }
    if (sources.empty()) return fail(console, "vcom", "no files to compile");
    const LibraryMap map = load_library_map();
    const std::string record = library_record_in(lookup_library_dir(map.entries, work));
    if (!is_file(record)) {
        fmt::print(console.err, "vcom: error: library `{}` not found (create it with vlib {})\n", work, work);
        return 1;
    }
    const std::vector<CompatLibrary> libraries = list_libraries(map.entries);
    return analyze_pending({work, record}, libraries, sources, version, options, console, driver);
}

std::string vopt_design_path(const std::string& record, std::string_view name) {
    return (fs::path(record).parent_path() / fmt::format("vexa-opt-{}.txt", lower(name))).string();
}

int compat_vopt(std::span<const std::string> args, const Console& console) {
    std::string work = "work";
    std::optional<std::string> top;
    std::optional<std::string> name;
    Generics generics;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            if (i + 1 < args.size()) {
                name = args[++i];
            } else {
                name.reset();
            }
        } else if (arg == "-work") {
            if (i + 1 < args.size()) work = args[++i];
        } else if (one_of(arg, {"-L", "-l", "-Lf", "-suppress", "-designfile"})) {
            ++i;
        } else if (arg.starts_with("-g") || arg.starts_with("-G")) {
            const std::string text = arg.substr(2);
            const size_t eq = text.find('=');
            if (eq != std::string::npos) generics.emplace_back(text.substr(0, eq), text.substr(eq + 1));
        } else if (arg.starts_with('-') || arg.starts_with('+')) {
        } else {
            top = lower(arg);
        }
    }
    if (!top || !name) return fail(console, "vopt", "vopt TOP -o NAME");
    // The name becomes part of a file name in the library folder: a path would write elsewhere.
    if (name->find_first_of("/\\") != std::string::npos || *name == "." || *name == "..")
        return fail(console, "vopt", fmt::format("a design name is a plain name, not a path: `{}`", *name));
    const LibraryMap map = load_library_map();
    const std::string record = library_record_in(lookup_library_dir(map.entries, work));
    const std::string full = top->find('.') != std::string::npos ? *top : fmt::format("{}.{}", work, *top);
    std::string text = fmt::format("top={}\n", full);
    for (const auto& [g, value] : generics) text += fmt::format("generic {}={}\n", g, value);
    const std::string path = vopt_design_path(record, *name);
    if (std::optional<std::string> error = replace_file(path, text))
        return fail(console, "vopt", fmt::format("cannot write the design `{}`: {}", *name, reason_of(*error, path)));
    return 0;
}

std::optional<SavedDesign> read_saved_design(const std::string& path, Generics generics) {
    auto text = platform::read_file(path);
    if (!text || !is_utf8(*text)) return std::nullopt;
    SavedDesign saved;
    saved.generics = std::move(generics);
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("top=")) {
            saved.top = std::string(line.substr(4));
        } else if (line.starts_with("generic ")) {
            const std::string_view g = line.substr(8);
            const size_t eq = g.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view gname = g.substr(0, eq);
            bool known = false;
            for (const auto& [have, value] : saved.generics) known = known || have == gname;
            if (!known) saved.generics.emplace_back(std::string(gname), std::string(g.substr(eq + 1)));
        }
    }
    return saved;
}

}  // namespace vexa::cli
