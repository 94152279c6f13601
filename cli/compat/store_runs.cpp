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

// The newest analysis of the other libraries, when it is newer than the library's own: the
// sources are the same up to the files added since, so it is gone on from.
std::optional<std::string> newer_analysis(std::span<const CompatLibrary> libraries, const std::string& own) {
    std::error_code ec;
    std::optional<fs::file_time_type> best_time;
    const auto own_time = fs::last_write_time(own, ec);
    if (!ec) best_time = own_time;
    std::optional<std::string> best;
    for (const CompatLibrary& library : libraries) {
        const std::string cache = record_sibling(library.record, "cache");
        if (same_path(cache, own)) continue;
        const auto t = fs::last_write_time(cache, ec);
        if (ec) continue;
        if (!best_time || t > *best_time) {
            best_time = t;
            best = cache;
        }
    }
    return best;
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
    const std::vector<LibraryRow> before = rows;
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
    std::vector<StoreSource> sources;
    if (std::optional<std::string> error = collect_store_sources(visible, sources, console)) {
        fmt::print(console.err, "error: {}\n", *error);
        return 2;
    }
    // The library's rows as they will be once the analysis succeeds.
    for (const LibraryRow& row : rows) {
        if (is_file(row.path)) {
            sources.push_back({library.name, row});
        } else {
            fmt::print(console.err, "note: {} (library {}) no longer exists; left out\n",
                       relative_to_current_dir(row.path), library.name);
        }
    }
    std::stable_sort(sources.begin(), sources.end(),
                     [](const StoreSource& a, const StoreSource& b) { return a.row.time < b.row.time; });
    // The analysis is kept beside the record, in the library's folder.
    if (const fs::path folder = fs::path(library.record).parent_path(); !folder.empty()) {
        std::error_code made;
        fs::create_directories(folder, made);
        if (made) {
            fmt::print(console.err, "error: cannot create {}: {}\n", folder.string(), made.message());
            return 2;
        }
    }
    const std::string cache = record_sibling(library.record, "cache");
    std::vector<std::string> args = build_store_arguments(sources, version, options, cache);
    args.push_back("--analyze-only");
    if (std::optional<std::string> other = newer_analysis(visible, cache)) {
        args.push_back("--cache-from");
        args.push_back(*other);
    }
    const int code = driver.run(args, console);
    if (code != 0) return code;
    std::error_code ec;
    if (rows == before && fs::is_regular_file(library.record, ec)) return 0;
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
    const std::string cache = record_sibling(cache_library.record, "cache");
    std::vector<std::string> args = build_store_arguments(sources, syntax::VhdlVersion::Vhdl1993, options, cache);
    if (std::optional<std::string> other = newer_analysis(libraries, cache)) {
        args.push_back("--cache-from");
        args.push_back(*other);
    }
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
