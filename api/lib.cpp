#include "api/lib.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "api/pro.h"
#include "api/project.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "vhdl-sema/libraries/builtin_sources.h"
#include "platform/path.h"
#include "vhdl-sema/analysis_cache.h"
#include "vhdl-sema/design.h"
#include "vhdl-syntax/diag.h"

namespace vexa::api {

namespace {

namespace fs = std::filesystem;

bool valid_utf8(std::string_view s) { return syntax::utf8_lossy(s) == s; }

std::string lower_copy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string display(const std::string& path) { return syntax::utf8_lossy(path); }

std::vector<std::string> split_at(std::string_view text, char sep) {
    std::vector<std::string> out;
    for (;;) {
        size_t at = text.find(sep);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

std::vector<std::string> unit_names(std::string_view field) {
    std::vector<std::string> names = split_at(field, ',');
    std::erase_if(names, [](const std::string& n) { return n.empty(); });
    return names;
}

std::string record_path(const std::string& folder, LibKind kind) {
    return join_pro_path(folder, fmt::format("{}.txt", lib_kind_name(kind)));
}

constexpr size_t kMostErrorsShown = 20;

void sort_unique(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

std::string_view lib_kind_name(LibKind kind) { return kind == LibKind::Uvvm ? "uvvm" : "osvvm"; }

std::optional<LibKind> parse_lib_kind(std::string_view text) {
    if (same_name(text, "uvvm")) return LibKind::Uvvm;
    if (same_name(text, "osvvm")) return LibKind::Osvvm;
    return std::nullopt;
}

std::optional<std::string> library_records_folder() {
    // An empty value names no folder: records would otherwise land in the current folder.
    if (std::optional<std::string> set = platform::env_switch_now("VEXA_LIBRARIES"))
        return set->empty() ? std::nullopt : set;
    if (std::optional<std::string> data = platform::local_data_folder()) return *data + "/vexara/libraries";
    return std::nullopt;
}

std::optional<LibraryRecord> read_library_record(const std::string& folder, LibKind kind) {
    auto text = platform::read_file(record_path(folder, kind));
    if (!text || !valid_utf8(*text)) return std::nullopt;
    LibraryRecord record;
    record.kind = kind;
    bool has_source = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        std::vector<std::string> fields = split_at(line, '\t');
        if (fields.size() == 2 && fields[0] == "source") {
            record.source = fields[1];
            has_source = true;
        } else if (fields.size() == 7 && fields[0] == "file") {
            std::optional<VhdlVersion> version = syntax::parse_vhdl_version(fields[2]);
            if (!version) return std::nullopt;
            if (std::find(record.libraries.begin(), record.libraries.end(), fields[1]) == record.libraries.end())
                record.libraries.push_back(fields[1]);
            sema::LibraryRecordRow row;
            row.library = fields[1];
            row.path = fields[4];
            // An empty field names no unit: kept as an empty name, it would match every other
            // empty field and pull unrelated files into a design.
            row.defines = unit_names(fields[5]);
            row.needs = unit_names(fields[6]);
            row.compat = fields[3] == "compat";
            row.version = *version;
            record.files.push_back(std::move(row));
        }
    }
    if (!has_source) return std::nullopt;
    return record;
}

std::vector<LibraryRecord> load_library_records() {
    std::vector<LibraryRecord> records;
    std::optional<std::string> folder = library_records_folder();
    if (!folder) return records;
    for (LibKind kind : {LibKind::Uvvm, LibKind::Osvvm})
        if (std::optional<LibraryRecord> record = read_library_record(*folder, kind))
            records.push_back(std::move(*record));
    return records;
}

std::string record_analysis_path(const std::string& folder, LibKind kind) {
    return join_pro_path(folder, fmt::format("{}.cache", lib_kind_name(kind)));
}

std::expected<bool, std::string> remove_library_record(LibKind kind) {
    std::optional<std::string> folder = library_records_folder();
    if (!folder) return false;
    std::string path = record_path(*folder, kind);
    std::error_code ec;
    fs::remove(record_analysis_path(*folder, kind), ec);
    bool removed = fs::remove(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        return std::unexpected(fmt::format("{}: {}", display(path), ec.message()));
    return removed;
}

RecordRows compiled_library_sources() {
    std::vector<LibraryRecord> records = load_library_records();
    size_t count = 0;
    for (const LibraryRecord& r : records) count += r.files.size();
    if (count == 0) return nullptr;
    auto rows = std::make_shared<std::vector<sema::LibraryRecordRow>>();
    rows->reserve(count);
    for (LibraryRecord& r : records)
        for (sema::LibraryRecordRow& row : r.files) rows->push_back(std::move(row));
    return rows;
}

std::string record_text(const LibraryRecord& record) {
    std::string_view name = lib_kind_name(record.kind);
    std::string text = fmt::format(
        "# {0} compiled by `vexa lib compile` (Vexara {1}); remove it with `vexa lib remove {0}`.\n", name,
        kRecordWriterVersion);
    text += fmt::format("source\t{}\n", display(record.source));
    for (const sema::LibraryRecordRow& row : record.files) {
        std::string_view version = row.version == VhdlVersion::Vhdl1993   ? "93"
                                   : row.version == VhdlVersion::Vhdl2002 ? "02"
                                   : row.version == VhdlVersion::Vhdl2019 ? "19"
                                                                          : "08";
        text += fmt::format("file\t{}\t{}\t{}\t{}\t{}\t{}\n", row.library, version, row.compat ? "compat" : "strict",
                            display(row.path), fmt::join(row.defines, ","), fmt::join(row.needs, ","));
    }
    return text;
}

size_t load_component_entities(sema::Design& design) {
    sema::Db& db = design.db;
    if (!db.library_records) return 0;
    // The names first: loading adds declarations.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < db.decls.size(); ++i) {
        const sema::Decl& decl = db.decls[sema::DeclId(i)];
        if (decl.kind() != sema::DeclKind::Component) continue;
        names.emplace_back(db.symbols.text(decl.name));
    }
    sort_unique(names);
    size_t loaded = 0;
    for (const std::string& name : names) {
        std::optional<sema::Symbol> symbol = db.symbols.lookup(name);
        bool held = false;
        for (uint32_t l = 0; l < db.libraries.size() && symbol && !held; ++l)
            held = db.libraries[sema::LibraryId(l)].units.get(*symbol) != nullptr;
        if (held) continue;
        auto row = std::find_if(db.library_records->begin(), db.library_records->end(),
                                [&](const sema::LibraryRecordRow& r) {
                                    return std::find(r.defines.begin(), r.defines.end(), name) != r.defines.end();
                                });
        if (row == db.library_records->end()) continue;
        sema::LibraryId library = sema::library_id(db, sema::intern(db, row->library));
        sema::DiagList diags = sema::load_builtin_unit(design, design.default_version, library, sema::intern(db, name));
        sema::record_diagnostics(design, std::move(diags));
        ++loaded;
    }
    return loaded;
}

std::expected<std::string, std::string> absolute_folder(const std::string& folder) {
    if (folder.empty()) return std::unexpected(std::string("the folder \"\" is empty: give the library's folder"));
    if (folder.front() == '/') return platform::normalize_path(folder);
    std::optional<std::string> here = platform::current_folder();
    if (!here) return std::unexpected(fmt::format("{}: the current folder cannot be read", folder));
    return platform::normalize_path(*here + "/" + folder);
}

namespace {

using Warnings = std::vector<std::string>;

// UVVM: the components of script/component_list.txt, each with script/compile_order.txt.
std::expected<std::vector<ProSource>, std::string> uvvm_compile_list(const std::string& kit, Warnings& warnings) {
    std::string list_path = kit + "/script/component_list.txt";
    auto list = platform::read_file(list_path);
    std::error_code light_ec;
    if (!list && fs::is_directory(kit + "/src_util", light_ec) && fs::is_directory(kit + "/src_bfm", light_ec)) {
        return std::unexpected(fmt::format(
            "{} is UVVM Light (src_util and src_bfm, no script/component_list.txt): `lib compile uvvm` takes "
            "the full UVVM, whose script/component_list.txt gives the compile order; for UVVM Light, run its "
            "own script/compile.sh with a `ghdl` on PATH that runs `vexa compat ghdl \"$@\"`, or list its "
            "files in order in a file list for -f (`library uvvm_util`, then src_util's and src_bfm's files)",
            display(kit)));
    }
    if (!list || !valid_utf8(*list)) {
        return std::unexpected(fmt::format(
            "{} has no script/component_list.txt: give the folder of UVVM (where its README.md and script folder are)",
            display(kit)));
    }
    std::vector<ProSource> sources;
    std::string_view text = *list;
    uint32_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        if (size_t n = unicode_space_at(text.substr(i))) {
            if (text[i] == '\n') ++line;
            i += n;
            continue;
        }
        size_t start = i;
        while (i < text.size() && unicode_space_at(text.substr(i)) == 0) ++i;
        std::string word(text.substr(start, i - start));
        std::string script_folder = join_pro_path(kit, word) + "/script";
        std::string order_path = script_folder + "/compile_order.txt";
        auto order = platform::read_file(order_path);
        if (!order || !valid_utf8(*order)) {
            std::string reason = order ? std::string("it is not UTF-8 text") : order.error().message;
            warnings.push_back(fmt::format("{}:{}: component {} is passed over: cannot read {}: {}", display(list_path),
                                           line, word, display(order_path), reason));
            continue;
        }
        std::string library = lower_copy(word);
        std::string_view rest = *order;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view entry = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            entry = trim_unicode(entry);
            if (entry.empty()) continue;
            if (entry.starts_with("# library ")) {
                library = lower_copy(trim_unicode(entry.substr(10)));
                continue;
            }
            if (entry.front() == '#') continue;
            sources.push_back({library, platform::normalize_path(join_pro_path(script_folder, entry))});
        }
    }
    if (sources.empty()) return std::unexpected(fmt::format("{} lists no component with a compile order", display(list_path)));
    return sources;
}

std::expected<std::vector<ProSource>, std::string> osvvm_compile_list(const std::string& kit, Warnings& warnings) {
    std::optional<std::string> script = find_file_any_case(kit, "OsvvmLibraries.pro");
    if (!script) script = pro_script_path(kit);
    if (!script) {
        return std::unexpected(
            fmt::format("{} has no OsvvmLibraries.pro: give the folder of OSVVM's OsvvmLibraries", display(kit)));
    }
    ProRun run = run_osvvm_scripts(*script, std::nullopt);
    for (std::string& w : run.warnings) warnings.push_back(std::move(w));
    if (run.sources.empty()) return std::unexpected(fmt::format("{} analyzes no files", display(*script)));
    return std::move(run.sources);
}

// The record rows of the analysed kit, one per compile-list entry the design registered.
std::vector<sema::LibraryRecordRow> record_rows(const sema::Design& design, const std::vector<ProSource>& list,
                                                bool compat) {
    const sema::Db& db = design.db;
    std::vector<std::vector<std::string>> primary(design.files.size());
    std::vector<std::vector<std::string>> secondary(design.files.size());
    auto add = [&](std::vector<std::vector<std::string>>& into, sema::DeclId decl, sema::Symbol name) {
        uint32_t file = sema::decl_file(db, decl).value;
        if (file < into.size()) into[file].emplace_back(db.symbols.text(name));
    };
    for (uint32_t l = 0; l < db.libraries.size(); ++l) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(l)];
        for (const auto& [name, decl] : lib.units) {
            add(primary, decl, name);
            if (const auto* entity = db.decls[decl].get_if<sema::EntityData>())
                for (sema::DeclId arch : entity->architectures) add(secondary, arch, name);
        }
        for (const auto& [name, body] : lib.package_bodies) add(secondary, body, name);
    }
    for (auto& names : primary) sort_unique(names);
    for (auto& names : secondary) sort_unique(names);

    std::vector<sema::LibraryRecordRow> rows;
    for (const ProSource& entry : list) {
        std::string path = display(entry.path);
        std::optional<uint32_t> file;
        for (auto it = design.file_order.rbegin(); it != design.file_order.rend(); ++it)
            if (design.files.path(it->first) == path) {
                file = it->first.value;
                break;
            }
        if (!file) continue;
        sema::LibraryRecordRow row;
        row.library = lower_copy(entry.library);
        row.path = entry.path;
        row.defines = primary[*file];
        row.needs = secondary[*file];
        row.compat = compat;
        row.version = VhdlVersion::Vhdl2008;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::expected<void, std::string> write_record(const LibraryRecord& record) {
    std::optional<std::string> folder = library_records_folder();
    if (!folder) return std::unexpected("no folder for the libraries: neither VEXA_LIBRARIES, XDG_DATA_HOME nor HOME is set");
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", display(*folder), ec.message()));
    std::string name(lib_kind_name(record.kind));
    std::string temp = join_pro_path(*folder, fmt::format("{}.{}.tmp", name, static_cast<long>(::getpid())));
    std::string text = record_text(record);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int err = errno;
    if (f && std::fclose(f) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) return std::unexpected(fmt::format("{}: {}", display(temp), std::error_code(err, std::generic_category()).message()));
    std::string target = record_path(*folder, record.kind);
    fs::rename(temp, target, ec);
    if (ec) return std::unexpected(fmt::format("{}: {}", display(target), ec.message()));
    return {};
}

}  // namespace

std::expected<LibraryRecord, std::string> compile_library(LibKind kind, const std::string& folder,
                                                          std::vector<std::string>* warnings) {
    Warnings ignored;
    Warnings& out_warnings = warnings ? *warnings : ignored;
    auto kit = absolute_folder(folder);
    if (!kit) return std::unexpected(kit.error());
    auto item = platform::item_kind(*kit, true);
    if (!item || *item != platform::ItemKind::Folder) return std::unexpected(fmt::format("{} is not a folder", display(*kit)));

    auto list = kind == LibKind::Uvvm ? uvvm_compile_list(*kit, out_warnings) : osvvm_compile_list(*kit, out_warnings);
    if (!list) return std::unexpected(list.error());

    const bool compat = kind == LibKind::Uvvm;
    auto design = std::make_unique<sema::Design>(sema::new_design(VhdlVersion::Vhdl2008));
    design->overrides.compat = compat;
    for (const ProSource& entry : *list) {
        auto bytes = platform::read_file(entry.path);
        if (!bytes) return std::unexpected(fmt::format("{}: {}", display(entry.path), bytes.error().message));
        sema::add_source_file(*design, entry.library, display(entry.path), std::move(*bytes), false,
                              VhdlVersion::Vhdl2008);
    }
    std::string errors;
    size_t shown = 0;
    for (const sema::RecordedDiagnostic& d : design->diagnostics) {
        if (d.diagnostic.level != syntax::DiagLevel::Error) continue;
        errors += sema::format_diagnostic(*design, d);
        if (++shown == kMostErrorsShown) break;
    }
    if (shown > 0) return std::unexpected(std::move(errors));

    LibraryRecord record;
    record.kind = kind;
    record.source = *kit;
    record.files = record_rows(*design, *list, compat);
    // The analysis is kept beside the record: its files as files loaded from the kit, so that a
    // run starting from it adds its own files as usual.
    std::optional<std::string> records_folder = library_records_folder();
    if (records_folder) {
        sema::Design& d = *design;
        d.db.record_files.clear();
        for (const auto& [file, library] : d.file_order) d.db.record_files.emplace_back(file, library);
        d.file_order.clear();
        d.diagnostics.clear();
        std::error_code ec;
        fs::create_directories(*records_folder, ec);
        auto saved = sema::save_analysis_cache(d, {}, record_analysis_path(*records_folder, kind));
        if (!saved) out_warnings.push_back(fmt::format("the analysis was not kept: {}", saved.error()));
    }
    design.reset();
    for (const sema::LibraryRecordRow& row : record.files)
        if (std::find(record.libraries.begin(), record.libraries.end(), row.library) == record.libraries.end())
            record.libraries.push_back(row.library);
    if (auto written = write_record(record); !written) return std::unexpected(written.error());
    return record;
}

std::vector<std::pair<std::string_view, std::string_view>> builtin_source_texts() {
    return sema::builtin_library_sources();
}

namespace {

// Whether the text has `library NAME` for one of the names (letter case not counting).
bool names_library(std::string_view text, const std::vector<std::string>& names) {
    const std::string lower = lower_copy(text);
    for (const std::string& name : names) {
        for (size_t at = lower.find("library"); at != std::string::npos; at = lower.find("library", at + 7)) {
            size_t i = at + 7;
            while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t' || lower[i] == '\n' || lower[i] == '\r')) ++i;
            if (i == at + 7 || lower.compare(i, name.size(), name) != 0) continue;
            const size_t end = i + name.size();
            if (end == lower.size() || !(std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '_'))
                return true;
        }
    }
    return false;
}

}  // namespace

CompiledStart load_compiled_analysis(const std::vector<std::string_view>& texts, syntax::VhdlVersion version) {
    CompiledStart start;
    std::optional<std::string> folder = library_records_folder();
    if (!folder) return start;
    for (const LibraryRecord& record : load_library_records()) {
        std::vector<std::string> names;
        for (const std::string& l : record.libraries) names.push_back(lower_copy(l));
        if (!std::any_of(texts.begin(), texts.end(), [&](std::string_view t) { return names_library(t, names); }))
            continue;
        const std::string path = record_analysis_path(*folder, record.kind);
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        const sema::CacheRequest request{version, {}, {}, true};
        std::optional<sema::AnalysisBase> base = sema::load_analysis_base(path, request);
        if (!base || base->loaded.design->db.record_files.empty()) {
            start.warning = fmt::format(
                "the stored analysis of {} does not match its sources or this build; its files are analyzed "
                "from the sources (`lib compile {} {}` keeps a new one)",
                lib_kind_name(record.kind), lib_kind_name(record.kind), display(record.source));
            continue;
        }
        start.design = std::move(base->loaded.design);
        start.warning.reset();
        return start;
    }
    return start;
}

}  // namespace vexa::api
