#include "vhdl-sema/design.h"

#include <fmt/format.h>

#include <algorithm>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/design_unit.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/syntax_release.h"
#include "vhdl-sema/analyze/unit_dependencies.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

using syntax::DiagLevel;
using syntax::NodeKind;
using syntax::Rule;

// ---------------------------------------------------------------------------------------------
// File table

FileId FileTable::add(std::string path, std::string text, bool psl_comments) {
    Slot slot;
    slot.file.path = std::move(path);
    slot.file.text = std::make_shared<const std::string>(std::move(text));
    slot.file.psl_comments = psl_comments;
    slot.starts = std::make_shared<const std::vector<uint32_t>>(syntax::line_starts(*slot.file.text));
    files_.push_back(std::move(slot));
    return FileId(static_cast<uint32_t>(files_.size() - 1));
}

SourceFile FileTable::entry(FileId file) const {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    return files_[file.value].file;
}

std::string FileTable::path(FileId file) const {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    return files_[file.value].file.path;
}

std::shared_ptr<const std::string> FileTable::text(FileId file) const {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    return files_[file.value].file.text;
}

void FileTable::replace_text(FileId file, std::string text) {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    Slot& s = files_[file.value];
    s.file.text = std::make_shared<const std::string>(std::move(text));
    s.starts = std::make_shared<const std::vector<uint32_t>>(syntax::line_starts(*s.file.text));
}

void FileTable::replace_path(FileId file, std::string path) {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    files_[file.value].file.path = std::move(path);
}

std::shared_ptr<const std::vector<uint32_t>> FileTable::line_starts(FileId file) const {
    VEXA_CHECK(file.value < files_.size(), "file id out of range");
    return files_[file.value].starts;
}

// ---------------------------------------------------------------------------------------------
// Design

namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_error_after(const RuleOverrides& overrides, const Diagnostic& d) {
    auto kept = syntax::apply_rule_overrides(overrides, d);
    return kept && kept->level == DiagLevel::Error;
}

// Errors of these rules leave the unit in its library.
bool keepable_rule(Rule r) {
    auto n = static_cast<uint8_t>(r);
    return r == Rule::MissingSeparator || (n >= static_cast<uint8_t>(Rule::UnprotectedSharedVariable) &&
                                           n <= static_cast<uint8_t>(Rule::SignalActualNotStatic));
}

// One diagnostic for a name a unit never declares (a missing declaration or use clause): the
// first use of it is reported, the later ones in the same unit are dropped. After a failed
// library or use clause (`context_failed_mark`), which makes unknown what is visible, the
// undeclared names that follow are dropped.
void drop_repeated_undeclared(DiagList& diagnostics, std::optional<size_t> context_failed_mark) {
    constexpr std::string_view kUndeclared = " is not declared";
    std::vector<size_t> seen;  // positions, among the kept ones, of the first of each name
    size_t kept = 0;
    for (size_t i = 0; i < diagnostics.size(); ++i) {
        const Diagnostic& d = diagnostics[i].second;
        if (d.rule == Rule::Undeclared && d.message.ends_with(kUndeclared)) {
            if (context_failed_mark && i >= *context_failed_mark) continue;
            bool repeated = std::any_of(seen.begin(), seen.end(), [&](size_t k) {
                return diagnostics[k].second.message == d.message;
            });
            if (repeated) continue;
            seen.push_back(kept);
        }
        if (kept != i) diagnostics[kept] = std::move(diagnostics[i]);
        ++kept;
    }
    diagnostics.resize(kept);
}

}  // namespace

bool is_verilog_path(std::string_view path) {
    std::string p = lower_ascii(path);
    for (std::string_view ext : {".v", ".vh", ".sv", ".svh"})
        if (p.size() >= ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    return false;
}

DiagList verilog_refusal(FileId file) {
    DiagList one;
    one.emplace_back(file, syntax::make_diagnostic(std::string(kVerilogMessage), Span{0, 0},
                                                   std::string(kVerilogHelp), nullptr,
                                                   DiagLevel::Error, Rule::Unsupported));
    return one;
}

Design new_design(VhdlVersion default_version) {
    Design design;
    design.db = new_db();
    design.db.version = default_version;
    design.default_version = default_version;
    design.files.add("<builtin>", std::string(), false);
    design.db.file_paths.push_back("<builtin>");
    LibraryId std_lib = library_id(design.db, intern(design.db, "std"));
    Symbol standard = intern(design.db, "standard");
    DiagList diags = load_builtin_unit(design, default_version, std_lib, standard);
    record_diagnostics(design, std::move(diags));
    return design;
}

FileId register_file(Design& design, std::string path, std::string text, bool psl_comments) {
    design.db.file_paths.push_back(path);
    return design.files.add(std::move(path), std::move(text), psl_comments);
}

bool add_source_file(Design& design, std::string_view library_name, std::string_view path,
                     std::string text, bool is_protected, VhdlVersion version) {
    LibraryId library = library_id(design.db, intern(design.db, lower_ascii(library_name)));
    FileId file = register_file(design, std::string(path), std::move(text), design.db.psl_comments);
    if (is_protected) design.db.protected_files.push_back(file);
    design.file_order.emplace_back(file, library);
    if (version != design.default_version) design.file_versions[file] = version;

    if (is_verilog_path(path)) return !record_diagnostics(design, verilog_refusal(file));
    DiagList diags =
        analyze_file(design, version, design.default_version, library, file, design.overrides);
    return !record_diagnostics(design, std::move(diags));
}

DiagList analyze_file(Design& design, VhdlVersion version, VhdlVersion default_version,
                      LibraryId library, FileId file, const RuleOverrides& overrides) {
    Db& db = design.db;
    design.analysis_starts[file] = db.decls.size();
    SourceFile entry = design.files.entry(file);
    syntax::ParsedFile parsed =
        syntax::parse_design_file(*entry.text, version, db.defines, entry.psl_comments);

    DiagList result;
    result.reserve(parsed.diagnostics.size());
    std::vector<uint32_t> syntax_errors;  // offsets of the errors that stop a unit
    for (Diagnostic& d : parsed.diagnostics) {
        // A missing separator is kept like the other keepable rules: the file is analysed.
        if (d.rule != Rule::MissingSeparator && is_error_after(overrides, d))
            syntax_errors.push_back(d.span.start);
        result.emplace_back(file, std::move(d));
    }

    auto record = std::make_shared<SourceRecord>();
    record->text = entry.text;
    record->defines = db.defines;
    record->tree = std::move(parsed.tree);
    record->file = file;
    record->psl_comments = entry.psl_comments;
    record->version = version;
    const syntax::SyntaxTree& tree = record->tree;

    // The design units are walked as the root's children, one ahead of the unit analysed: a
    // unit's nodes are read before the releaser gives them back.
    constexpr uint32_t kNoUnit = UINT32_MAX;
    const uint32_t children_end = tree.nodes.empty() ? 0 : tree.nodes[0].subtree_size;
    auto unit_from = [&](uint32_t at) {
        for (; at < children_end; at += tree.nodes[at].subtree_size)
            if (tree.nodes[at].kind == NodeKind::DesignUnit) return at;
        return kNoUnit;
    };
    const uint32_t first_unit = unit_from(1);

    // A syntax error stops the unit it lies in (from the unit's first token to the next unit's);
    // the other units of the file are analysed.
    auto touched = [&](uint32_t u, uint32_t next) {
        if (syntax_errors.empty()) return false;
        uint32_t start = u == first_unit ? 0 : node_span(tree, u).start;
        uint32_t end = next != kNoUnit ? node_span(tree, next).start : UINT32_MAX;
        return std::any_of(syntax_errors.begin(), syntax_errors.end(),
                           [&](uint32_t at) { return at >= start && at < end; });
    };
    // The units of this file that failed in this analysis, their errors reported with it.
    std::vector<std::pair<LibraryId, Symbol>> failed_here;
    auto fail_unit = [&](uint32_t u) {
        if (db.loading_builtins) return;
        for (NodeRef child : record->node(u).children()) {
            auto word = unit_kind_word(child.kind());
            if (!word) continue;
            auto name = own_identifier_token(child);
            if (!name) continue;
            Symbol sym = intern_identifier(db, child.token_text(*name));
            db.failed_units[{library, sym}] = FailedUnit{file, std::string(*word)};
            failed_here.emplace_back(library, sym);
        }
    };
    if (first_unit == kNoUnit) return result;

    std::shared_ptr<const SourceRecord> shared = record;
    NameReferenceCollector references;
    std::vector<ElementReference> element_references;
    SyntaxReleaser releaser(record->tree);
    std::vector<RegionId> implicit_contexts;
    for (uint32_t u = first_unit, next = kNoUnit; u != kNoUnit; u = next) {
        next = unit_from(u + tree.nodes[u].subtree_size);
        if (touched(u, next)) {
            fail_unit(u);
            releaser.done(u, true);
            continue;
        }
        // Whether the unit's analysis kept its syntax: a record holding the file, or a
        // configuration specification that keeps a binding's node.
        const long holders = shared.use_count();
        const size_t config_regions = db.region_config_specs.size();
        UnitUndoLog log{library, {}};
        std::optional<UnitUndoScope> undo_scope;
        undo_scope.emplace(db, db.loading_builtins ? nullptr : &log);

        Analyzer a(db,
                   [&design, default_version](Db&, LibraryId lib, Symbol name) {
                       return load_builtin_unit(design, default_version, lib, name);
                   },
                   file, library, version);
        a.file_tree = shared;
        a.syntax_releaser = &releaser;
        a.failed_in_file = &failed_here;
        a.implicit_contexts = &implicit_contexts;
        analyze_design_unit(a, shared->node(u));
        undo_scope.reset();

        bool survives = !a.needs_failed_unit;
        for (const auto& [f, d] : a.diagnostics)
            if (is_error_after(overrides, d) && !keepable_rule(d.rule)) survives = false;

        if (a.primary_unit) {
            std::pair<LibraryId, Symbol> key{library, a.primary_unit->name};
            if (survives || db.loading_builtins)
                db.failed_units.erase(key);
            else {
                db.failed_units[key] = FailedUnit{file, std::string(a.primary_unit->kind_word)};
                failed_here.push_back(key);
            }
        }
        if (!survives && !db.loading_builtins) undo_unit_tables(db, log);

        drop_repeated_undeclared(a.diagnostics, a.context_failed_mark);
        for (auto& d : a.diagnostics) result.push_back(std::move(d));
        references.add(a.references);
        element_references.insert(element_references.end(), a.element_references.begin(),
                                  a.element_references.end());
        a.file_tree.reset();
        releaser.done(u, shared.use_count() != holders ||
                             db.region_config_specs.size() != config_regions);
    }
    record_name_references(db, file, std::move(references));
    record_element_references(db, file, std::move(element_references));
    return result;
}

bool record_diagnostics(Design& design, DiagList diagnostics) {
    bool error = false;
    const auto& prot = design.db.protected_files;
    for (auto& [file, d] : diagnostics) {
        if (std::find(prot.begin(), prot.end(), file) != prot.end()) {
            d.message = "an error in protected source";
            d.help.reset();
            d.span = Span{0, 0};
        }
        auto kept = syntax::apply_rule_overrides(design.overrides, std::move(d));
        if (!kept) continue;
        if (kept->level == DiagLevel::Error) error = true;
        design.diagnostics.push_back(RecordedDiagnostic{std::move(*kept), file});
    }
    return error;
}

std::string format_diagnostic(const Design& design, const RecordedDiagnostic& r) {
    const auto& prot = design.db.protected_files;
    std::string path = design.files.path(r.file);
    if (std::find(prot.begin(), prot.end(), r.file) != prot.end())
        return fmt::format("{}[{}]: {}\n  --> {} (protected)\n",
                           syntax::level_name(r.diagnostic.level),
                           syntax::rule_info(r.diagnostic.rule).name, r.diagnostic.message, path);
    auto text = design.files.text(r.file);
    auto starts = design.files.line_starts(r.file);
    return syntax::render_diagnostic(r.diagnostic, path, *text, *starts);
}

syntax::LineColumn line_col(const Design& design, FileId file, uint32_t offset) {
    auto starts = design.files.line_starts(file);
    return syntax::line_column(*starts, offset);
}

std::vector<std::pair<std::string, std::string>> file_table_snapshot(const Design& design) {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(design.files.size());
    for (uint32_t i = 0; i < design.files.size(); ++i) {
        SourceFile f = design.files.entry(FileId(i));
        out.emplace_back(f.path, *f.text);
    }
    return out;
}

syntax::SourceLines source_lines(const Design& design) {
    syntax::SourceLines out;
    out.files.reserve(design.files.size());
    for (uint32_t i = 0; i < design.files.size(); ++i)
        out.files.push_back({design.files.path(FileId(i)), *design.files.line_starts(FileId(i))});
    for (FileId f : design.db.protected_files) out.protected_files.push_back(f.value);
    return out;
}

}  // namespace vexa::sema
