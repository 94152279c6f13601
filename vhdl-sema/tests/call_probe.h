/*
 * Builds a small design once and then analyses single VHDL expressions against it. Objects and
 * subprograms are put straight into the declaration tables without source text, so a test can set
 * up overloads the parser never sees. For each expression, a constant declaration is wrapped in a
 * package text, registered and parsed; its initial value then goes to the analyser in a region
 * chosen by the options. The design lives as long as the probe, so declarations must be added
 * before the expression that uses them and stay visible to later calls.
 */
#pragma once
// Test helpers of the analysis of names and calls: package `p` holds the type declarations of
// the text and the objects and subprograms a test declares directly in its region; expressions
// are analysed where STANDARD and `p` are visible (or inside `p` itself), and the messages are
// collected as "rule: message (help)".

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/subtypes.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema::testing {

// One parameter for CallProbe::subprogram. The type is a name that CallProbe::type can find, and
// the defaults describe a plain constant of mode in.
struct ProbeParam {
    std::string name;
    std::string type;
    ObjectClass cls = ObjectClass::Constant;
    Mode mode = Mode::In;
    bool has_default = false;
};

class CallProbe {
public:
    // The types text is pasted between the package's first and last lines, so it may hold any
    // package declarations. Messages are rendered right away and kept apart from those of later
    // expressions; a test that expects correct types can check that declaration_lines is empty.
    explicit CallProbe(VhdlVersion version, std::string_view types = "")
        : design_(new_design(version)), version_(version) {
        std::string text = fmt::format("package p is\n{}\nend package;\n", types);
        add_source_file(design_, "work", "p.vhd", std::move(text), false, version);
        for (size_t i = 0; i < design_.diagnostics.size(); ++i)
            declaration_lines_.push_back(render_line(design_, design_.diagnostics[i]));
    }

    Db& db() { return design_.db; }
    const std::vector<std::string>& declaration_lines() const { return declaration_lines_; }
    // Looks the region up through the work library on each call. It relies on the constructor
    // having added `p`, since the library result is dereferenced and the unit is fetched with
    // at().
    RegionId package_region() {
        LibraryId work = *find_library(db(), intern(db(), "work"));
        DeclId p = db().libraries[work].units.at(intern(db(), "p"));
        return db().decls[p].as<PackageData>().region;
    }

    // A type of `p` or STANDARD by name.
    TypeId type(std::string_view name) {
        Symbol s = intern_identifier(db(), name);
        // `p` comes first, so a type declared there wins over one of the same name in STANDARD.
        // Declarations that are neither types nor subtypes are passed over.
        for (RegionId r : {package_region(), *db().standard_types.standard_region})
            for (DeclId d : db().regions[r].lookup(s)) {
                if (auto* t = db().decls[d].get_if<TypeDeclData>()) return t->type;
                if (auto* t = db().decls[d].get_if<SubtypeData>()) return t->type;
            }
        ADD_FAILURE() << "no type " << name;
        // The failure is already recorded; a valid type id lets the helper return and the test run
        // on.
        return db().standard_types.universal_integer;
    }

    // The type name is resolved in `p` and STANDARD even when the object goes into another region.
    DeclId object(std::string_view name, std::string_view type_name,
                  ObjectClass cls = ObjectClass::Constant,
                  InterfaceKind interface = InterfaceKind::None, Mode mode = Mode::In,
                  std::optional<RegionId> region = std::nullopt) {
        ObjectData o;
        o.cls = cls;
        o.type = type(type_name);
        o.interface = interface;
        o.mode = mode;
        RegionId r = region.value_or(package_region());
        Symbol s = intern_identifier(db(), name);
        // The object has an empty span and file number 0, as it comes from no source text.
        return declare(db(), r, Decl{s, std::move(o), r, Span{}}, FileId(0));
    }

    // A subprogram in `p` (or `region`): a function when `result` names a type.
    DeclId subprogram(std::string_view name, std::vector<ProbeParam> params,
                      std::optional<std::string> result, bool has_body = true,
                      std::optional<RegionId> region = std::nullopt) {
        Db& d = db();
        RegionId r = region.value_or(package_region());
        // Parameters get a region of their own below the subprogram's, so their names do not
        // become visible in `p`.
        RegionId scope = new_region(d, RegionKind::Subprogram, r);
        SubprogramData sub;
        sub.purity = result ? Purity::Pure : Purity::Procedure;
        if (result) sub.return_type = type(*result);
        // The null pointer stands where a body's syntax would be: the subprogram counts as having
        // a body, with none to look at.
        if (has_body) sub.body = SubprogramImpl::with_body(nullptr);
        sub.scope = scope;
        for (const ProbeParam& p : params) {
            ObjectData o;
            o.cls = p.cls;
            o.type = type(p.type);
            o.interface = InterfaceKind::Parameter;
            o.mode = p.mode;
            // Literal 0 is given the parameter's own type whatever that is, because the default
            // only has to exist for a call to leave the argument out.
            if (p.has_default) o.default_value = d.exprs.add_literal(lit_integer(0), o.type, Span{});
            sub.params.push_back(
                declare(d, scope, Decl{intern_identifier(d, p.name), std::move(o), scope, Span{}},
                        FileId(0)));
        }
        // Operator names such as "+" are interned with their quotes; other names go through the
        // identifier rules.
        Symbol s = name.starts_with('"') ? intern(d, name) : intern_identifier(d, name);
        return declare(d, r, Decl{s, std::move(sub), r, Span{}}, FileId(0));
    }

    // expr stays empty when no constant with an initial value was found in the parsed text; the
    // messages then hold only parse errors.
    struct Result {
        std::optional<ExprId> expr;
        std::vector<std::string> messages;  // "rule: message (help)"
    };

    // The setters return the object itself, so they can be chained after expecting(). The views do
    // not own their text, which must outlive the call to run.
    struct Options {
        std::string_view type;          // the expected type, a subtype indication; none if empty
        bool in_package = false;        // analyse inside `p` rather than a unit that uses it
        std::string_view library = "work";
        std::string_view wrapper;       // a text with `constant c : T := {};` in it
        std::optional<RegionId> region; // a region to analyse in (its parents see `p`)

        static Options expecting(std::string_view t) {
            Options o;
            o.type = t;
            return o;
        }
        // The library given here becomes the one the Analyzer works in, while the region is still
        // that of `p` in work.
        Options& inside_package(std::string_view lib = "work") {
            in_package = true;
            library = lib;
            return *this;
        }
        Options& within(std::string_view text) {
            wrapper = text;
            return *this;
        }
        Options& at(RegionId r) {
            region = r;
            return *this;
        }
    };

    Result analyze(std::string_view expr, Options opt) {
        return run(expr, opt, [](Analyzer& a, const syntax::NodeRef& node, Expectation e) {
            return analyze_expr(a, node, e);
        });
    }

    // Runs `f` on the expression node of `constant c : T := expr;` with the Analyzer set up as
    // `analyze` does.
    template <class F>
    Result run(std::string_view expr, Options opt, F&& f) {
        // Without an expected type the declaration says integer just to be valid syntax; the
        // expectation passed to `f` then stays empty.
        std::string decl = fmt::format("constant c : {} := {};",
                                       opt.type.empty() ? "integer" : opt.type, expr);
        // The wrapper is itself the format string: its {} takes the whole declaration, and any
        // literal brace in it must be doubled.
        std::string text = opt.wrapper.empty()
                               ? fmt::format("package q is {} end package;\n", decl)
                               : fmt::vformat(opt.wrapper, fmt::make_format_args(decl));
        FileId file = register_file(design_, "expr.vhd", text, false);
        // The record holds the text and the tree together and is shared with the Analyzer, so
        // nodes passed to `f` keep their source.
        auto record = std::make_shared<SourceRecord>();
        record->text = design_.files.text(file);
        auto parsed = syntax::parse_design_file(*record->text, version_, {}, false);
        record->tree = std::move(parsed.tree);
        record->file = file;
        record->version = version_;
        Result out;
        for (const auto& d : parsed.diagnostics) out.messages.push_back("parse: " + d.message);

        LibraryId lib = library_id(db(), intern(db(), opt.library));
        Analyzer a(db(), {}, file, lib, version_);
        a.file_tree = record;
        RegionId region;
        // An explicit region wins over in_package. Otherwise a fresh region is made for each call,
        // where STANDARD and `p` are visible only through use entries, as in a separate unit.
        if (opt.region) {
            region = *opt.region;
        } else if (opt.in_package) {
            region = package_region();
        } else {
            region = new_region(db(), RegionKind::Root, kRootRegion);
            add_use_entry(db(), region, UseEntry::of_region(*db().standard_types.standard_region));
            add_use_entry(db(), region, UseEntry::of_region(package_region()));
        }
        a.region = region;

        std::optional<syntax::NodeRef> node;
        // Takes the constant with the lowest node index, so a wrapper should not put another
        // constant ahead of the inserted one.
        for (uint32_t i = 0; i < record->tree.nodes.size(); ++i)
            if (record->tree.nodes[i].kind == syntax::NodeKind::ConstantDecl) {
                node = record->node(i);
                break;
            }
        if (!node) return out;
        std::vector<syntax::NodeRef> children;
        for (auto c : node->children()) children.push_back(c);
        // The first child is the subtype indication and the last the initial value; with fewer
        // than two there is no expression to analyse.
        if (children.size() < 2) return out;
        Expectation expected;
        // Errors in the expected type land in the same diagnostics and so appear in the messages
        // too.
        if (!opt.type.empty()) expected.type = analyze_subtype_indication(a, children[0]);
        out.expr = f(a, children.back(), expected);
        for (const auto& [f, d] : a.diagnostics) {
            std::string line = fmt::format("{}: {}", syntax::rule_info(d.rule).name, d.message);
            if (d.help) line += fmt::format(" ({})", *d.help);
            if (d.level == syntax::DiagLevel::Warning) line = "warning " + line;
            out.messages.push_back(line);
        }
        return out;
    }
    Result analyze(std::string_view expr, std::string_view type = "") {
        return analyze(expr, Options::expecting(type));
    }

    // The display name of a type (universal types by their names).
    std::string type_name(TypeId t) {
        // Types without a display name give an empty string, so the universal types are told apart
        // by their base kind.
        std::string s = type_display_name(db(), t);
        if (!s.empty()) return s;
        TypeKind k = base_kind(db(), t);
        if (k == TypeKind::UniversalInteger) return "universal_integer";
        if (k == TypeKind::UniversalReal) return "universal_real";
        return "anonymous";
    }

private:
    Design design_;
    VhdlVersion version_;
    std::vector<std::string> declaration_lines_;
};

}  // namespace vexa::sema::testing
