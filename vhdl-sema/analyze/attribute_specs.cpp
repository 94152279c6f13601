#include "vhdl-sema/analyze/attribute_specs.h"

#include <array>
#include <fmt/format.h>

#include "vhdl-sema/analyze/aliases.h"
#include "vhdl-sema/analyze/declare.h"
#include "vhdl-sema/analyze/decl_support.h"
#include "vhdl-sema/analyze/diagnostics.h"
#include "vhdl-sema/analyze/incomplete_types.h"
#include "vhdl-sema/analyze/expr/expressions.h"
#include "vhdl-sema/analyze/visibility.h"
#include "vhdl-sema/tree_views.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sema {

namespace {

constexpr std::array<std::string_view, 19> kClassWords = {
    "entity",   "architecture", "configuration", "package", "procedure", "function", "type",
    "subtype",  "constant",     "signal",        "variable", "file",     "component", "label",
    "literal",  "units",        "view",          "group",   ""};
constexpr std::array<std::string_view, 19> kClassNames = {
    "Entity",   "Architecture", "Configuration", "Package", "Procedure", "Function", "Type",
    "Subtype",  "Constant",     "Signal",        "Variable", "File",     "Component", "Label",
    "Literal",  "Units",        "View",          "Group",   "Other"};

bool is_unit_class(EntityClass c) {
    return c == EntityClass::Entity || c == EntityClass::Architecture ||
           c == EntityClass::Configuration || c == EntityClass::Package;
}
// The classes whose names are not checked against the declarations of the region.
bool unchecked_class(EntityClass c) {
    return is_unit_class(c) || c == EntityClass::Label || c == EntityClass::Other;
}

bool is_class_word(TokenKind k) {
    return static_cast<int>(k) >= static_cast<int>(TokenKind::KwAbs) &&
           static_cast<int>(k) <= static_cast<int>(TokenKind::KwXor);
}

// Whether the current region is the own region of a design unit named `name`.
bool is_own_unit_region(Analyzer& a, Symbol name) {
    const Db& db = a.db;
    auto region_of = [&](DeclId d) -> std::optional<RegionId> {
        const Decl& decl = db.decls[d];
        if (const PackageData* p = decl.get_if<PackageData>()) return p->region;
        if (const EntityData* e = decl.get_if<EntityData>()) return e->region;
        if (const ArchitectureData* ar = decl.get_if<ArchitectureData>()) return ar->region;
        return std::nullopt;
    };
    if (const DeclId* unit = db.libraries[a.library].units.get(name))
        if (region_of(*unit) == a.region) return true;
    if (auto parent = db.regions[a.region].parent)
        for (DeclId d : db.regions[*parent].lookup(name))
            if (region_of(d) == a.region) return true;
    return false;
}

}  // namespace

EntityClass entity_class_code(std::string_view word) {
    std::string lower = ascii_lower(word);
    for (size_t i = 0; i + 1 < kClassWords.size(); ++i)
        if (kClassWords[i] == lower) return static_cast<EntityClass>(i);
    return EntityClass::Other;
}

std::string_view entity_class_name(EntityClass c) { return kClassNames[static_cast<size_t>(c)]; }

std::optional<EntityClass> decl_entity_class(const Db& db, DeclId d) {
    const Decl& decl = db.decls[resolve_aliases(db, d)];
    switch (decl.kind()) {
    case DeclKind::Package:
        return EntityClass::Package;
    case DeclKind::Entity:
        return EntityClass::Entity;
    case DeclKind::Architecture:
        return EntityClass::Architecture;
    case DeclKind::Component:
        return EntityClass::Component;
    case DeclKind::Configuration:
        return EntityClass::Configuration;
    case DeclKind::Type:
        return EntityClass::Type;
    case DeclKind::Subtype:
        return EntityClass::Subtype;
    case DeclKind::EnumerationLiteral:
        return EntityClass::Literal;
    case DeclKind::Unit:
        return EntityClass::Units;
    case DeclKind::View:
        return EntityClass::View;
    case DeclKind::Group:
        return EntityClass::Group;
    case DeclKind::Label:
        return EntityClass::Label;
    case DeclKind::Subprogram:
        return decl.as<SubprogramData>().is_function() ? EntityClass::Function
                                                       : EntityClass::Procedure;
    case DeclKind::Object:
        switch (decl.as<ObjectData>().cls) {
        case ObjectClass::Constant:
            return EntityClass::Constant;
        case ObjectClass::Signal:
            return EntityClass::Signal;
        case ObjectClass::File:
            return EntityClass::File;
        default:
            return EntityClass::Variable;
        }
    default:
        return std::nullopt;
    }
}

void analyze_attribute_specification(Analyzer& a, const NodeRef& spec) {
    Db& db = a.db;
    auto designator = own_identifier_token(spec);
    if (!designator) return;
    Symbol attribute = intern_identifier(db, spec.token_text(*designator));
    std::optional<TypeId> type;
    for (DeclId d : visible_decls(a, attribute))
        if (const AttributeData* ad = db.decls[d].get_if<AttributeData>()) {
            type = ad->type;
            break;
        }
    if (!type) {
        diag_at_node(a, spec, Rule::Undeclared,
                     fmt::format("no attribute `{}` is declared", db.text(attribute)), std::nullopt,
                     "7.2");
        return;
    }
    std::optional<NodeRef> entities, value_node;
    for (NodeRef c : spec.children()) {
        if (entities && !value_node) value_node = c;
        if (c.kind() == NodeKind::EntitySpecification && !entities) entities = c;
    }
    if (!entities || !value_node) return;
    std::optional<ExprId> value = analyze_expr(a, *value_node, Expectation{*type});
    if (!value) return;

    std::vector<uint32_t> tokens = node_own_tokens(*entities);
    const auto& toks = entities->tree().tokens;
    size_t colon = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i)
        if (toks[tokens[i]].kind == TokenKind::Colon) {
            colon = i;
            break;
        }
    if (tokens.empty() || colon == tokens.size()) return;
    if (colon == 0 || colon + 1 >= tokens.size() || !is_class_word(toks[tokens[colon + 1]].kind)) {
        diag_at_node(a, *entities, Rule::Syntax,
                     "an attribute specification names entities and their class: `of names : "
                     "class is`",
                     std::nullopt, "7.2");
        return;
    }
    EntityClass cls = entity_class_code(entities->token_text(tokens[colon + 1]));
    uint8_t code = static_cast<uint8_t>(cls);
    RegionId here = a.region;
    auto report = [&](Rule rule, std::string message, std::optional<std::string> help,
                      const char* lrm) { diag_at_node(a, *entities, rule, std::move(message), std::move(help), lrm); };

    uint32_t depth = 0;
    for (size_t i = 0; i < colon; ++i) {
        TokenKind k = toks[tokens[i]].kind;
        if (k == TokenKind::LBracket) ++depth;
        if (k == TokenKind::RBracket && depth > 0) --depth;
        if (depth > 0 || k == TokenKind::RBracket) continue;
        if (k == TokenKind::KwOthers || k == TokenKind::KwAll) {
            db.attribute_specs.insert_or_assign(AttributeSpecKey::by_class(attribute, code, here), *value);
            continue;
        }
        if (k != TokenKind::Identifier && k != TokenKind::ExtendedIdentifier &&
            k != TokenKind::CharacterLiteral && k != TokenKind::StringLiteral)
            continue;
        std::string_view text = entities->token_text(tokens[i]);
        Symbol name = intern_identifier(db, text);

        // A signature picks one subprogram or literal.
        std::optional<DeclId> by_signature;
        if (i + 1 < colon && toks[tokens[i + 1]].kind == TokenKind::LBracket) {
            size_t j = i + 2;
            std::vector<OwnLexeme> marks;
            for (; j < colon && toks[tokens[j]].kind != TokenKind::RBracket; ++j)
                marks.emplace_back(toks[tokens[j]].kind, std::string(entities->token_text(tokens[j])));
            if (j < colon) by_signature = pick_by_signature(a, visible_decls(a, name), marks);
            if (by_signature)
                db.attribute_specs.insert_or_assign(AttributeSpecKey::by_decl(attribute, *by_signature),
                                                    *value);
        }

        const Region& region = db.regions[here];
        auto local = region.lookup(name);
        RegionId entry_region = here;
        if (!unchecked_class(cls) && local.empty()) {
            bool port = false;
            if (region.kind == RegionKind::Architecture && region.completes &&
                !db.regions[*region.completes].lookup(name).empty()) {
                port = true;
                entry_region = *region.completes;
            }
            bool elsewhere = !visible_decls(a, name).empty();
            std::string message =
                elsewhere ? fmt::format("an attribute specification for `{}` belongs in the "
                                        "declarative part that declares it",
                                        text)
                          : fmt::format("an attribute specification for `{}` must follow its "
                                        "declaration",
                                        text);
            if (port)
                report(Rule::PortAttributeInArchitecture, std::move(message),
                       fmt::format("move the attribute specification for `{}` into the entity "
                                   "declaration, after its port clause",
                                   text),
                       "7.2");
            else
                report(Rule::Misplaced, std::move(message), std::nullopt, "7.1");
        }
        bool class_ok = !is_unit_class(cls);
        for (DeclId d : local)
            if (decl_entity_class(db, d) == cls) class_ok = true;
        if (!class_ok && is_own_unit_region(a, name)) class_ok = true;
        if (!class_ok) {
            report(Rule::Misplaced,
                   fmt::format("the attribute of design unit `{}` is specified in its own "
                               "declarative part",
                               text),
                   std::nullopt, "7.2");
        } else if (!unchecked_class(cls) && !local.empty()) {
            bool any = false;
            for (DeclId d : local)
                if (db.decls[d].kind() == DeclKind::ObjectAlias || decl_entity_class(db, d) == cls)
                    any = true;
            if (!any)
                report(Rule::WrongKind,
                       fmt::format("`{}` is not of the entity class the specification names", text),
                       std::nullopt, "7.2");
        }
        if (db.attribute_specs.count(AttributeSpecKey::by_class(attribute, code, here)))
            report(Rule::Misplaced, fmt::format("`{}` comes after `others` or `all` of its class", text),
                   std::nullopt, "7.2");
        if (!by_signature)
            db.attribute_specs.insert_or_assign(
                AttributeSpecKey::by_name(attribute, code, entry_region, name), *value);
    }
}

}  // namespace vexa::sema
