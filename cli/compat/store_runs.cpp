// Analysis into the store and runs from it: each one nested run of the driver.

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "cli/compat/dispatch.h"
#include "cli/compat/store.h"

namespace vexa::cli {

namespace fs = std::filesystem;

namespace {

OrderTime now_ns() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return ns < 0 ? OrderTime{0} : OrderTime(ns);
}

bool is_file(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool same_path(const std::string& a, const std::string& b) {
    return a == b || fs::path(a) == fs::path(b);
}

}  // namespace

std::optional<std::string> collect_store_sources(std::span<const CompatLibrary> libraries,
                                                 std::vector<StoreSource>& sources, const Console& console) {
    sources.clear();
    std::vector<StoreSource> found;
    std::vector<LibraryRow> rows;
    for (const CompatLibrary& library : libraries) {
        if (std::optional<std::string> error = read_compat_library(library.record, rows)) return error;
        for (LibraryRow& row : rows) {
            if (is_file(row.path)) {
                found.push_back({library.name, std::move(row)});
            } else {
                fmt::print(console.err, "note: {} (library {}) no longer exists; left out\n",
                           relative_to_current_dir(row.path), library.name);
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const StoreSource& a, const StoreSource& b) { return a.row.time < b.row.time; });
    sources = std::move(found);
    return std::nullopt;
}

int analyze_pending(const CompatLibrary& library, std::span<const CompatLibrary> libraries,
                    std::span<const std::string> files, syntax::VhdlVersion version,
                    const CompatOptions& options, const Console& console, NestedDriver& driver) {
    std::vector<LibraryRow> rows;
    if (std::optional<std::string> error = read_compat_library(library.record, rows)) {
        fmt::print(console.err, "error: {}\n", *error);
        return 2;
    }
    const OrderTime now = now_ns();
    for (size_t i = 0; i < files.size(); ++i) {
        if (!is_file(files[i])) {
            fmt::print(console.err, "error: cannot find {}\n", files[i]);
            return 1;
        }
        const std::string path = absolute_form(files[i]);
        auto row = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return same_path(r.path, path); });
        if (row != rows.end()) {
            row->version = version;
        } else {
            rows.push_back({path, now + i, version});
        }
    }
    std::vector<CompatLibrary> visible;
    for (const CompatLibrary& other : libraries)
        if (other.name != library.name) visible.push_back(other);
    const std::string pending = record_sibling(library.record, "pending");
    if (std::optional<std::string> error = write_library_record({library.name, pending}, rows)) {
        fmt::print(console.err, "error: {}\n", *error);
        return 2;
    }
    visible.push_back({library.name, pending});
    std::vector<StoreSource> sources;
    std::error_code ec;
    if (std::optional<std::string> error = collect_store_sources(visible, sources, console)) {
        fmt::print(console.err, "error: {}\n", *error);
        fs::remove(pending, ec);
        return 2;
    }
    std::vector<std::string> args =
        build_store_arguments(sources, version, options, record_sibling(library.record, "cache"));
    args.push_back("--analyze-only");
    const int code = driver.run(args, console);
    fs::remove(pending, ec);
    if (code != 0) return code;
    if (std::optional<std::string> error = write_library_record(library, rows)) {
        fmt::print(console.err, "error: {}\n", *error);
        return 2;
    }
    return 0;
}

int run_from_store(std::span<const CompatLibrary> libraries, const CompatLibrary& cache_library,
                   const std::string& top, const CompatOptions& options, const StoreRunSettings& run,
                   const Console& console, NestedDriver& driver) {
    std::vector<StoreSource> sources;
    if (std::optional<std::string> error = collect_store_sources(libraries, sources, console)) {
        fmt::print(console.err, "error: {}\n", *error);
        return 2;
    }
    if (sources.empty()) {
        fmt::print(console.err, "error: no design units have been analyzed (the libraries are empty)\n");
        return 1;
    }
    std::vector<std::string> args = build_store_arguments(sources, syntax::VhdlVersion::Vhdl1993, options,
                                                          record_sibling(cache_library.record, "cache"));
    args.push_back("--top");
    args.push_back(top);
    if (run.stop_time) {
        std::string time = *run.stop_time;
        std::erase(time, ' ');
        args.push_back("--stop-time");
        args.push_back(std::move(time));
    }
    if (run.vcd) {
        args.push_back("--vcd");
        args.push_back(*run.vcd);
    }
    if (run.wave) {
        args.push_back("--wave");
        args.push_back(*run.wave);
    }
    for (const auto& [name, value] : run.generics) args.push_back(fmt::format("-g{}={}", name, value));
    if (run.ieee_warnings) {
        args.push_back("--ieee-warnings");
        args.push_back(*run.ieee_warnings ? "on" : "off");
    }
    if (run.stop_level) {
        args.push_back("--stop-level");
        args.push_back(*run.stop_level);
    }
    if (run.exit_level) {
        args.push_back("--exit-level");
        args.push_back(*run.exit_level);
    }
    if (run.elaborate_only) args.push_back("--elaborate-only");
    return driver.run(args, console);
}

void run_pending(ToolSession& session, const Console& console, NestedDriver& driver) {
    const PendingRun request = session.pending;
    session.pending = {};
    if (request.kind == PendingRun::Kind::None || !session.design) return;
    StoreRunSettings run = session.design->run;
    if (request.kind == PendingRun::Kind::ForTime) {
        run.stop_time = fmt::format("{}fs", request.femtoseconds);
    } else {
        run.stop_time.reset();
    }
    if (session.vcd_path) run.vcd = session.vcd_path;
    if (session.wave_path) run.wave = session.wave_path;
    const LoadedDesign& design = *session.design;
    session.exit_code =
        run_from_store(design.libraries, design.cache_library, design.top, design.options, run, console, driver);
    session.ran = true;
}

}  // namespace vexa::cli
