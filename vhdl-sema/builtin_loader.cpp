// The loader of built-in library units and of units of compiled libraries.

#include <algorithm>

#include <fmt/format.h>

#include "platform/file.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/libraries/builtin_sources.h"

namespace vexa::sema {

using syntax::DiagLevel;
using syntax::Rule;

namespace {

// Registers one built-in text and analyses it with the loading flag set.
void analyze_builtin_text(Design& design, VhdlVersion version, LibraryId library,
                          std::string_view path, std::string_view text, bool keep_all,
                          bool keep_2019, DiagList& out) {
    FileId file = register_file(design, std::string(path),
                                prepare_builtin_text(keep_all, text, keep_2019), false);
    bool saved = design.db.loading_builtins;
    design.db.loading_builtins = true;
    DiagList diags = analyze_file(design, version, version, library, file, RuleOverrides{});
    design.db.loading_builtins = saved;
    for (auto& d : diags) out.push_back(std::move(d));
}

// The type of a declaration's value or result, when it has one.
std::vector<TypeId> decl_types(const Db& db, const Decl& d) {
    std::vector<TypeId> out;
    if (auto* t = d.get_if<TypeDeclData>()) out.push_back(t->type);
    if (auto* t = d.get_if<SubtypeData>()) out.push_back(t->type);
    if (auto* e = d.get_if<EnumerationLiteralData>()) out.push_back(e->type);
    if (auto* u = d.get_if<UnitData>()) out.push_back(u->type);
    if (auto* o = d.get_if<ObjectData>()) out.push_back(o->type);
    if (auto* s = d.get_if<SubprogramData>()) {
        if (s->return_type) out.push_back(*s->return_type);
        for (DeclId p : s->params)
            if (auto* o = db.decls[p].get_if<ObjectData>()) out.push_back(o->type);
    }
    return out;
}

TypeId base_of(const Db& db, TypeId t) {
    for (int guard = 0; guard < 1024; ++guard) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) break;
        t = s->parent;
    }
    return t;
}

// The declarations of STANDARD that belong to a version: the named ones, and for a type the
// declarations whose types have it as base type (literals and operations).
void mark_version_names(Db& db, RegionId standard, std::initializer_list<std::string_view> names,
                        HashSet<DeclId>& into) {
    const Region& region = db.regions[standard];
    for (std::string_view name : names) {
        auto sym = db.symbols.lookup(name);
        if (!sym) continue;
        for (DeclId d : region.lookup(*sym)) {
            into.insert(d);
            const TypeDeclData* t = db.decls[d].get_if<TypeDeclData>();
            if (!t) continue;
            TypeId base = base_of(db, t->type);
            for (DeclId other : region.decls) {
                if (other == d) continue;
                for (TypeId ty : decl_types(db, db.decls[other]))
                    if (base_of(db, ty) == base) {
                        into.insert(other);
                        break;
                    }
            }
        }
    }
}

bool record_defines(const LibraryRecordRow& row, std::string_view unit) {
    return std::find(row.defines.begin(), row.defines.end(), unit) != row.defines.end();
}

bool is_loaded_file(const Db& db, FileId f) {
    if (std::find(db.builtin_files.begin(), db.builtin_files.end(), f) != db.builtin_files.end())
        return true;
    for (const auto& [file, lib] : db.record_files)
        if (file == f) return true;
    return false;
}

DiagList load_from_records(Design& design, VhdlVersion version, LibraryId library,
                           std::string_view library_name, std::string_view unit_name) {
    Db& db = design.db;
    if (!db.library_records) return {};
    const std::vector<LibraryRecordRow>& rows = *db.library_records;
    auto first = std::find_if(rows.begin(), rows.end(), [&](const LibraryRecordRow& r) {
        return r.library == library_name && record_defines(r, unit_name);
    });
    if (first == rows.end()) return {};
    // A unit of this library analysed from a user's file wins over the records.
    for (const auto& [name, decl] : db.libraries[library].units)
        if (!is_loaded_file(db, decl_file(db, decl))) return {};

    DiagList collected;
    std::vector<const LibraryRecordRow*> stack{&*first};
    while (!stack.empty()) {
        const LibraryRecordRow& row = *stack.back();
        stack.pop_back();
        bool loaded = false;
        for (const auto& [file, lib] : db.record_files)
            if (lib == library && design.files.path(file) == row.path) loaded = true;
        if (loaded) continue;

        auto text = platform::read_file(row.path);
        if (!text) {
            FileId file = register_file(design, row.path, std::string(), false);
            db.record_files.emplace_back(file, library);
            collected.emplace_back(
                file,
                syntax::make_diagnostic(
                    fmt::format("`{}` of library `{}`, compiled with `vexa lib compile`, cannot "
                                "be read: {}",
                                row.path, library_name, text.error().message),
                    Span{0, 0},
                    std::string("compile the library again from where its sources are now, or "
                                "remove it with `vexa lib remove`"),
                    nullptr, DiagLevel::Error, Rule::Undeclared));
        } else {
            FileId file = register_file(design, row.path, std::move(*text), false);
            db.record_files.emplace_back(file, library);
            RuleOverrides overrides;
            overrides.compat = row.compat;
            bool saved = db.loading_builtins;
            db.loading_builtins = true;
            DiagList diags = analyze_file(design, row.version, version, library, file, overrides);
            db.loading_builtins = saved;
            for (auto& [f, d] : diags)
                if (auto kept = syntax::apply_rule_overrides(overrides, std::move(d)))
                    collected.emplace_back(f, std::move(*kept));
        }
        for (const LibraryRecordRow& other : rows) {
            if (other.library != library_name) continue;
            bool needed = std::any_of(other.needs.begin(), other.needs.end(),
                                      [&](const std::string& n) { return record_defines(row, n); });
            if (needed) stack.push_back(&other);
        }
    }
    std::erase_if(collected, [](const FileDiagnostic& d) {
        return d.second.level != DiagLevel::Error;
    });
    return collected;
}

}  // namespace

DiagList load_builtin_unit(Design& design, VhdlVersion version, LibraryId library, Symbol unit) {
    Db& db = design.db;
    std::string library_name(db.text(db.libraries[library].name));
    std::string unit_name(db.text(unit));
    auto choice = choose_builtin_row(version, library_name, unit_name);
    if (!choice) return load_from_records(design, version, library, library_name, unit_name);

    const BuiltinPackage& row = *choice->row;
    if (library_name == "std" &&
        (unit_name == "env" || unit_name == "reflection" || unit_name == "textio"))
        db.native_package_files.push_back(FileId{design.files.size()});

    uint32_t first_new = design.files.size();
    DiagList out;
    analyze_builtin_text(design, choice->version, library, row.decl_path, row.decl_text,
                         choice->keep_all_lines, choice->keep_2019_lines, out);
    if (!row.body_path.empty() && !row.body_text.empty())
        analyze_builtin_text(design, choice->version, library, row.body_path, row.body_text,
                             choice->keep_all_lines, choice->keep_2019_lines, out);
    for (uint32_t f = first_new; f < design.files.size(); ++f) db.builtin_files.push_back(FileId{f});

    if (library_name == "std" && unit_name == "standard" && db.standard_types.standard_region) {
        RegionId standard = *db.standard_types.standard_region;
        mark_version_names(db, standard,
                           {"boolean_vector", "integer_vector", "real_vector", "time_vector"},
                           db.since_2008_decls);
        mark_version_names(db, standard, {"direction", "file_open_state", "file_origin_kind"},
                           db.since_2019_decls);
    }
    // TEXTIO before 2008 is the later text with the additions of 2008 hidden.
    if (library_name == "std" && unit_name == "textio") {
        const auto& units = db.libraries[library].units;
        auto it = units.find(unit);
        const PackageData* textio =
            it != units.end() ? db.decls[it->second].get_if<PackageData>() : nullptr;
        if (textio) {
            mark_version_names(db, textio->region,
                               {"flush", "justify", "tee", "sread", "string_read", "bread",
                                "binary_read", "oread", "octal_read", "hread", "hex_read",
                                "swrite", "string_write", "bwrite", "binary_write", "owrite",
                                "octal_write", "hwrite", "hex_write"},
                               db.since_2008_decls);
        }
    }
    return out;
}

}  // namespace vexa::sema
