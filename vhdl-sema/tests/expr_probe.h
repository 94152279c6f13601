#pragma once
// Test helpers of the type and expression analyses: a design with package STANDARD and a package
// `p` of declarations, expressions analysed where both are visible, and the implicit operations
// of a type rendered one per line.

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema::testing {

// One subprogram as `name (T1, T2) return R`, parameter types by display name.
inline std::string render_subprogram(const Db& db, DeclId d) {
    const SubprogramData& s = db.decls[d].as<SubprogramData>();
    std::vector<std::string> params;
    for (DeclId p : s.params) {
        const ObjectData& o = db.decls[p].as<ObjectData>();
        std::string t = type_display_name(db, o.type);
        if (t.empty()) t = db.types[base_type(db, o.type)].kind() == TypeKind::UniversalInteger
                               ? "universal_integer"
                               : "universal_real";
        params.push_back(t);
    }
    std::string out = fmt::format("{} ({})", db.text(db.decls[d].name), fmt::join(params, ", "));
    if (s.return_type) {
        std::string r = type_display_name(db, *s.return_type);
        if (r.empty()) r = base_kind(db, *s.return_type) == TypeKind::UniversalInteger
                               ? "universal_integer"
                               : "universal_real";
        out += " return " + r;
    }
    return out;
}

// The implicit operations declared for the type named `name` in `region`, in order: the
// predefined subprograms that carry the span of the type's declaration.
inline std::vector<std::string> implicit_inventory(const Db& db, RegionId region,
                                                   std::string_view name) {
    auto sym = db.symbols.lookup(name);
    if (!sym) return {};
    std::optional<Span> span;
    for (DeclId d : db.regions[region].lookup(*sym))
        if (db.decls[d].kind() == DeclKind::Type) span = db.decls[d].span;
    if (!span) return {};
    std::vector<std::string> out;
    for (DeclId d : db.regions[region].decls) {
        const Decl& decl = db.decls[d];
        const SubprogramData* s = decl.get_if<SubprogramData>();
        if (s && s->is_predefined() && decl.span == *span) out.push_back(render_subprogram(db, d));
    }
    return out;
}

class ExprProbe {
public:
    explicit ExprProbe(VhdlVersion version, std::string_view declarations = "",
                       std::string_view context = "")
        : design_(new_design(version)), version_(version) {
        std::string text = fmt::format("{}\npackage p is\n{}\nend package;\n", context, declarations);
        add_source_file(design_, "work", "p.vhd", std::move(text), false, version);
        for (size_t i = 0; i < design_.diagnostics.size(); ++i)
            declaration_lines_.push_back(render_line(design_, design_.diagnostics[i]));
    }

    // The type declared under `name` in `region` (universal types by their names).
    static std::optional<TypeId> find_type(const Db& db, RegionId region, std::string_view name) {
        if (name == "universal_integer") return db.standard_types.universal_integer;
        if (name == "universal_real") return db.standard_types.universal_real;
        auto sym = db.symbols.lookup(name);
        if (!sym) return std::nullopt;
        for (DeclId d : db.regions[region].lookup(*sym))
            if (auto* t = db.decls[d].get_if<TypeDeclData>()) return t->type;
        return std::nullopt;
    }

    // Diagnostics of the declarations, rendered.
    const std::vector<std::string>& declaration_lines() const { return declaration_lines_; }
    Design& design() { return design_; }
    Db& db() { return design_.db; }
    RegionId package_region() {
        LibraryId work = *find_library(db(), intern(db(), "work"));
        DeclId p = db().libraries[work].units.at(intern(db(), "p"));
        return db().decls[p].as<PackageData>().region;
    }

    struct Result {
        std::optional<ExprId> expr;
        std::vector<std::string> messages;  // "rule: message (help)"
    };

    // Analyses `expr` where package p is visible; expected type `type` (a subtype indication),
    // none when empty. With `condition` it is analysed as a condition.
    Result analyze(std::string_view expr, std::string_view type = "", bool condition = false,
                   bool interface_default = false) {
        std::string text = fmt::format("package q is constant c : {} := {}; end package;\n",
                                       type.empty() ? "integer" : type, expr);
        FileId file = register_file(design_, "expr.vhd", text, false);
        auto record = std::make_shared<SourceRecord>();
        record->text = design_.files.text(file);
        auto parsed = syntax::parse_design_file(*record->text, version_, {}, false);
        record->tree = std::move(parsed.tree);
        record->file = file;
        record->version = version_;
        Result out;
        for (const auto& d : parsed.diagnostics) out.messages.push_back("parse: " + d.message);

        LibraryId work = *find_library(db(), intern(db(), "work"));
        Analyzer a(db(), {}, file, work, version_);
        a.file_tree = record;
        RegionId region = new_region(db(), RegionKind::Root, kRootRegion);
        add_use_entry(db(), region, UseEntry::of_region(*db().standard_types.standard_region));
        add_use_entry(db(), region, UseEntry::of_region(package_region()));
        a.region = region;
        a.interface_default = interface_default;

        std::optional<syntax::NodeRef> decl;
        for (uint32_t i = 0; i < record->tree.nodes.size(); ++i)
            if (record->tree.nodes[i].kind == syntax::NodeKind::ConstantDecl) {
                decl = record->node(i);
                break;
            }
        if (!decl) return out;
        std::vector<syntax::NodeRef> children;
        for (auto c : decl->children()) children.push_back(c);
        if (children.size() < 2) return out;
        Expectation expected;
        if (!type.empty()) expected.type = analyze_subtype_indication(a, children[0]);
        out.expr = condition ? analyze_condition(a, children.back())
                             : analyze_expr(a, children.back(), expected);
        for (const auto& [f, d] : a.diagnostics) {
            std::string line = fmt::format("{}: {}", syntax::rule_info(d.rule).name, d.message);
            if (d.help) line += fmt::format(" ({})", *d.help);
            out.messages.push_back(line);
        }
        return out;
    }

private:
    Design design_;
    VhdlVersion version_;
    std::vector<std::string> declaration_lines_;
};

}  // namespace vexa::sema::testing
