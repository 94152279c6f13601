#include "vhdl-sema/reanalysis.h"

#include <algorithm>

#include "vhdl-sema/design.h"

namespace vexa::sema {

namespace {

// Membership by FileId.
class FileSet {
public:
    explicit FileSet(uint32_t files) : in_(files, 0) {}
    FileSet(uint32_t files, std::span<const FileId> list) : in_(files, 0) {
        for (FileId f : list) insert(f);
    }
    bool contains(FileId f) const { return f.value < in_.size() && in_[f.value]; }
    void insert(FileId f) {
        if (f.value >= in_.size()) in_.resize(f.value + 1, 0);
        in_[f.value] = 1;
    }

private:
    std::vector<uint8_t> in_;
};

// For each added file with recorded uses, the other files whose declarations they name.
std::vector<std::vector<FileId>> used_files(const Design& design) {
    const Db& db = design.db;
    std::vector<std::vector<FileId>> out(design.files.size());
    for (const auto& [file, _] : design.file_order) {
        const NameReferences* refs = db.name_references.get(file);
        if (!refs || file.value >= out.size()) continue;
        std::vector<FileId>& used = out[file.value];
        FileId last{UINT32_MAX};
        for (const NameReference& r : *refs) {
            if (r.decl.value >= db.decls.size()) continue;
            FileId f = decl_file(db, r.decl);
            if (f == last || f == file) continue;
            last = f;
            used.push_back(f);
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
    }
    return out;
}

std::vector<FileId> closure(const Design& design, std::span<const FileId> seeds,
                            const std::vector<std::vector<FileId>>& uses) {
    std::vector<FileId> affected(seeds.begin(), seeds.end());
    FileSet in(design.files.size(), seeds);
    size_t checked = 0;  // affected files whose package bodies were looked at
    std::vector<uint32_t> rank(design.files.size(), UINT32_MAX);
    for (uint32_t i = 0; i < design.file_order.size(); ++i) rank[design.file_order[i].first.value] = i;
    auto add_rank = [&](FileId f) { return f.value < rank.size() ? rank[f.value] : UINT32_MAX; };
    for (;;) {
        // Against the affected files as they stood when the pass began.
        FileSet before = in;
        std::vector<FileId> found;
        for (const auto& [g, _] : design.file_order) {
            if (in.contains(g) || g.value >= uses.size()) continue;
            const std::vector<FileId>& used = uses[g.value];
            if (std::any_of(used.begin(), used.end(), [&](FileId f) { return before.contains(f); })) {
                found.push_back(g);
                in.insert(g);
            }
        }
        // A package body completes its package in place (deferred constants, subprogram and
        // protected bodies), even when the body fails: the package's file goes again too.
        const Db& db = design.db;
        for (; checked < affected.size(); ++checked) {
            for (DeclId d : live_declarations(design, affected[checked])) {
                const PackageData* body = db.decls[d].get_if<PackageData>();
                if (!body) continue;
                const Region& r = db.regions[body->region];
                if (r.kind != RegionKind::PackageBody || !r.completes) continue;
                const Region& package = db.regions[*r.completes];
                if (package.decls.empty()) continue;
                const FileId owner = decl_file(db, package.decls[0]);
                if (owner == kBuiltinFile || in.contains(owner)) continue;
                found.push_back(owner);
                in.insert(owner);
            }
        }
        // A body of a changed package, which may name nothing of it (full constant declarations).
        for (uint32_t i = 0; i < db.libraries.size(); ++i) {
            const DesignLibrary& lib = db.libraries[LibraryId(i)];
            for (const auto& [name, body] : lib.package_bodies) {
                const DeclId* package = lib.units.get(name);
                if (!package || !before.contains(decl_file(db, *package))) continue;
                const FileId owner = decl_file(db, body);
                if (in.contains(owner)) continue;
                found.push_back(owner);
                in.insert(owner);
            }
        }
        // Found in hash order: keep the passes' results in the order files were added.
        std::sort(found.begin(), found.end(), [&](FileId x, FileId y) { return add_rank(x) < add_rank(y); });
        if (found.empty()) return affected;
        affected.insert(affected.end(), found.begin(), found.end());
    }
}

// Forgets the files, drops their diagnostics and analyses those of them that were added again,
// in the order added; gives those.
std::vector<FileId> analyze_again(Design& design, const std::vector<FileId>& files,
                                  std::optional<std::pair<FileId, std::string>> new_text) {
    forget_files(design.db, files);
    FileSet in(design.files.size(), files);
    std::erase_if(design.diagnostics, [&](const RecordedDiagnostic& d) { return in.contains(d.file); });
    if (new_text) design.files.replace_text(new_text->first, std::move(new_text->second));
    std::vector<FileId> analysed;
    // Analysis may add files (built-in units loaded on demand): walk a copy of the list.
    const std::vector<std::pair<FileId, LibraryId>> order = design.file_order;
    for (const auto& [g, library] : order) {
        if (!in.contains(g)) continue;
        auto v = design.file_versions.find(g);
        VhdlVersion version = v != design.file_versions.end() ? v->second : design.default_version;
        DiagList diags = is_verilog_path(design.files.path(g))
                             ? verilog_refusal(g)
                             : analyze_file(design, version, design.default_version, library, g, design.overrides);
        record_diagnostics(design, std::move(diags));
        analysed.push_back(g);
    }
    // An entity's architectures in the order a whole analysis gives them: by their files' order.
    Db& db = design.db;
    std::vector<uint32_t> rank(design.files.size(), UINT32_MAX);
    for (uint32_t i = 0; i < design.file_order.size(); ++i) rank[design.file_order[i].first.value] = i;
    auto sort_architectures = [&](DeclId entity) {
        EntityData* e = db.decls[entity].get_if<EntityData>();
        if (!e || e->architectures.size() < 2) return;
        auto file_rank = [&](DeclId d) {
            const FileId f = decl_file(db, d);
            return f.value < rank.size() ? rank[f.value] : UINT32_MAX;
        };
        std::stable_sort(e->architectures.begin(), e->architectures.end(),
                         [&](DeclId x, DeclId y) { return file_rank(x) < file_rank(y); });
    };
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        DesignLibrary& lib = db.libraries[LibraryId(i)];
        for (const auto& [_, d] : lib.units) sort_architectures(d);
        for (const auto& [_, d] : lib.replaced_entities) sort_architectures(d);
    }
    return analysed;
}

}  // namespace

std::vector<FileId> dependent_files(const Design& design, std::span<const FileId> seeds) {
    return closure(design, seeds, used_files(design));
}

std::vector<FileId> reanalyze_file(Design& design, FileId file, std::string text) {
    VEXA_CHECK(file.value < design.files.size(), "re-analysis of a file that does not exist");
    const FileId seed[] = {file};
    std::vector<FileId> first = dependent_files(design, seed);
    std::vector<FileId> analysed = analyze_again(design, first, std::pair{file, std::move(text)});

    // A file with an error may have met a unit of the old text that failed or was missing, and
    // then recorded no use of it: the new text may mend it.
    FileSet done(design.files.size(), first);
    std::vector<FileId> broken;
    FileSet seen(design.files.size());
    for (const RecordedDiagnostic& d : design.diagnostics) {
        if (done.contains(d.file) || seen.contains(d.file)) continue;
        if (d.diagnostic.rule == syntax::Rule::Unsupported) continue;  // no text mends a Verilog file
        if (d.diagnostic.rule == syntax::Rule::Undeclared || d.diagnostic.level == syntax::DiagLevel::Error)
            seen.insert(d.file);
    }
    for (const auto& [g, _] : design.file_order)
        if (seen.contains(g)) broken.push_back(g);
    if (!broken.empty()) {
        std::vector<FileId> second = analyze_again(design, dependent_files(design, broken), std::nullopt);
        FileSet all(design.files.size(), analysed);
        for (FileId f : second) all.insert(f);
        analysed.clear();
        for (const auto& [g, _] : design.file_order)
            if (all.contains(g)) analysed.push_back(g);
    }
    return analysed;
}

std::vector<FileId> reanalyze_files(Design& design, std::span<const std::pair<FileId, std::string>> changes) {
    std::vector<FileId> seeds;
    for (const auto& [file, text] : changes) {
        VEXA_CHECK(file.value < design.files.size(), "re-analysis of a file that does not exist");
        design.files.replace_text(file, text);
        seeds.push_back(file);
    }
    if (seeds.empty()) return {};
    return analyze_again(design, dependent_files(design, seeds), std::nullopt);
}

void forget_files(Db& db, std::span<const FileId> files) {
    FileSet in(static_cast<uint32_t>(db.file_paths.size()), files);
    auto gone = [&](DeclId d) { return d.value < db.decls.size() && in.contains(decl_file(db, d)); };
    auto drop_from = [&](auto& table) {
        std::vector<std::remove_cvref_t<decltype(table.begin()->first)>> keys;
        for (const auto& [key, d] : table)
            if (gone(d)) keys.push_back(key);
        for (const auto& key : keys) table.erase(key);
    };
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        DesignLibrary& lib = db.libraries[LibraryId(i)];
        drop_from(lib.units);
        drop_from(lib.package_bodies);
        drop_from(lib.replaced_entities);
        drop_from(lib.architecture_index);
        // The architectures of the entities that stay.
        auto prune = [&](DeclId entity) {
            if (EntityData* e = db.decls[entity].get_if<EntityData>()) {
                IdVec<DeclId>& list = e->architectures;
                for (uint32_t k = list.size(); k-- > 0;)
                    if (gone(list[k])) list.erase(list.begin() + k, list.begin() + k + 1);
            }
        };
        for (const auto& [_, d] : lib.units) prune(d);
        for (const auto& [_, d] : lib.replaced_entities) prune(d);
    }
    // Library declarations belong to the built-in file: the library region keeps its names.
    {
        std::vector<Symbol> empty;
        for (auto& [name, list] : db.component_names) {
            std::erase_if(list, gone);
            if (list.empty()) empty.push_back(name);
        }
        for (Symbol name : empty) db.component_names.erase(name);
    }
    {
        std::vector<std::pair<LibraryId, Symbol>> keys;
        for (const auto& [key, failed] : db.failed_units)
            if (in.contains(failed.file)) keys.push_back(key);
        for (const auto& key : keys) db.failed_units.erase(key);
    }
    {
        std::vector<std::pair<LibraryId, Symbol>> keys;
        for (const auto& [key, source] : db.vunit_sources)
            if (source.file && in.contains(source.file->file)) keys.push_back(key);
        for (const auto& key : keys) db.vunit_sources.erase(key);
    }
    for (FileId f : files) {
        db.name_references.erase(f);
        db.element_references.erase(f);
    }
    ++db.change_counter;
}

std::vector<DeclId> live_declarations(const Design& design, FileId file) {
    const Db& db = design.db;
    std::vector<DeclId> out;
    auto start = design.analysis_starts.find(file);
    if (start == design.analysis_starts.end()) return out;
    const uint32_t from = start->second;
    auto run = std::upper_bound(db.decl_files.begin(), db.decl_files.end(), from,
                                [](uint32_t d, const DeclFileRun& r) { return d < r.first.value; });
    if (run != db.decl_files.begin()) --run;
    for (; run != db.decl_files.end(); ++run) {
        if (run->file != file) continue;
        uint32_t end = std::next(run) != db.decl_files.end() ? std::next(run)->first.value : db.decls.size();
        for (uint32_t d = std::max(from, run->first.value); d < end; ++d) out.push_back(DeclId(d));
    }
    return out;
}

}  // namespace vexa::sema
