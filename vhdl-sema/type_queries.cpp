#include "vhdl-sema/type_queries.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {

namespace {

// Entity class codes of attribute specifications.
enum : uint8_t {
    kClassEntity = 0,
    kClassArchitecture = 1,
    kClassConfiguration = 2,
    kClassPackage = 3,
    kClassProcedure = 4,
    kClassFunction = 5,
    kClassType = 6,
    kClassSubtype = 7,
    kClassConstant = 8,
    kClassSignal = 9,
    kClassVariable = 10,
    kClassFile = 11,
    kClassComponent = 12,
    kClassLabel = 13,
    kClassLiteral = 14,
    kClassUnits = 15,
    kClassView = 16,
    kClassGroup = 17,
};


bool is_generic_of_class(const Db& db, TypeId base, std::initializer_list<GenericTypeClass> set) {
    if (db.types[base].kind() != TypeKind::Generic) return false;
    GenericTypeClass c = generic_type_class(db, base);
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Follows Alias declarations to what they denote.
DeclId follow_aliases(const Db& db, DeclId d) {
    for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
        const AliasData* a = db.decls[d].get_if<AliasData>();
        if (!a) return d;
        d = a->target;
    }
    VEXA_CHECK(false, "alias chain does not end");
    return d;
}

bool region_within(const Db& db, RegionId r, RegionId outer,
                   std::unordered_map<uint32_t, bool>& memo) {
    std::vector<uint32_t> walked;
    bool answer = false;
    std::optional<RegionId> cur = r;
    while (cur) {
        if (*cur == outer) {
            answer = true;
            break;
        }
        auto it = memo.find(cur->value);
        if (it != memo.end()) {
            answer = it->second;
            break;
        }
        walked.push_back(cur->value);
        if (walked.size() > db.regions.size()) break;  // a parent cycle: not nested
        cur = db.regions[*cur].parent;
    }
    for (uint32_t w : walked) memo[w] = answer;
    return answer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Base types and names

TypeId base_type(const Db& db, TypeId t) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return t;
        t = s->parent;
    }
    VEXA_CHECK(false, "subtype chain does not end");
    return t;
}

TypeKind base_kind(const Db& db, TypeId t) {
    return db.types[base_type(db, t)].kind();
}

bool is_integer_class_type(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind k = db.types[b].kind();
    return k == TypeKind::Integer || k == TypeKind::UniversalInteger ||
           is_generic_of_class(db, b, {GenericTypeClass::Integer});
}

const Constraint* first_index_constraint(const Db& db, TypeId t) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) return nullptr;
        if (s->constraint.kind == ConstraintKind::Index) return &s->constraint;
        t = s->parent;
    }
    return nullptr;
}

bool is_discrete_type(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind k = db.types[b].kind();
    return k == TypeKind::Enumeration || k == TypeKind::Integer ||
           k == TypeKind::UniversalInteger ||
           is_generic_of_class(db, b, {GenericTypeClass::Discrete, GenericTypeClass::Integer});
}

bool is_floating_class_type(const Db& db, TypeId t) {
    TypeId b = base_type(db, t);
    TypeKind k = db.types[b].kind();
    return k == TypeKind::Floating || k == TypeKind::UniversalReal ||
           is_generic_of_class(db, b, {GenericTypeClass::Floating});
}

std::string type_display_name(const Db& db, TypeId t) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const TypeDef& def = db.types[t];
        const SubtypeDef* s = def.get_if<SubtypeDef>();
        if (!s || !db.text(def.name).empty()) break;
        t = s->parent;
    }
    std::string out(db.text(db.types[t].name));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Formal generic types

GenericTypeClass generic_type_class(const Db& db, TypeId t) {
    if (db.generic_type_classes.empty()) return GenericTypeClass::None;
    auto it = db.generic_type_classes.find(base_type(db, t));
    return it == db.generic_type_classes.end() ? GenericTypeClass::None : it->second;
}

bool generic_type_accepts(const Db& db, TypeId formal, TypeId actual) {
    using G = GenericTypeClass;
    TypeId ba = base_type(db, actual);
    TypeKind k = db.types[ba].kind();
    G actual_class = k == TypeKind::Generic ? generic_type_class(db, ba) : G::None;
    switch (generic_type_class(db, formal)) {
        case G::Scalar:
            if (k == TypeKind::Generic)
                return actual_class == G::Scalar || actual_class == G::Discrete ||
                       actual_class == G::Integer || actual_class == G::Physical ||
                       actual_class == G::Floating;
            return k == TypeKind::Enumeration || k == TypeKind::Integer ||
                   k == TypeKind::Floating || k == TypeKind::Physical ||
                   k == TypeKind::UniversalInteger || k == TypeKind::UniversalReal;
        case G::Discrete:
            if (k == TypeKind::Generic)
                return actual_class == G::Discrete || actual_class == G::Integer;
            return k == TypeKind::Enumeration || k == TypeKind::Integer ||
                   k == TypeKind::UniversalInteger;
        case G::Integer:
            if (k == TypeKind::Generic) return actual_class == G::Integer;
            return k == TypeKind::Integer || k == TypeKind::UniversalInteger;
        case G::Physical:
            return k == TypeKind::Physical;
        case G::Floating:
            if (k == TypeKind::Generic) return actual_class == G::Floating;
            return k == TypeKind::Floating || k == TypeKind::UniversalReal;
        case G::Private:
        case G::None:
            break;
    }
    return k != TypeKind::File && k != TypeKind::Protected && k != TypeKind::Incomplete;
}

bool types_match_generic(const Db& db, TypeId formal, TypeId actual) {
    if (!type_mentions_generic(db, formal)) return false;
    for (;;) {
        TypeId bf = base_type(db, formal);
        TypeId ba = base_type(db, actual);
        const TypeDef& f = db.types[bf];
        const TypeDef& a = db.types[ba];
        TypeId fe, ae;  // the element (or designated) pair to continue with
        switch (f.kind()) {
            case TypeKind::Array: {
                const ArrayDef* fa = f.get_if<ArrayDef>();
                const ArrayDef* aa = a.get_if<ArrayDef>();
                if (!aa || aa->indexes.size() != fa->indexes.size()) return false;
                for (uint32_t i = 0; i < fa->indexes.size(); ++i) {
                    if (base_type(db, fa->indexes[i]) == base_type(db, aa->indexes[i])) continue;
                    if (!types_match_generic(db, fa->indexes[i], aa->indexes[i])) return false;
                }
                fe = fa->element;
                ae = aa->element;
                break;
            }
            case TypeKind::Access:
                if (a.kind() != TypeKind::Access) return false;
                fe = f.as<AccessDef>().designated;
                ae = a.as<AccessDef>().designated;
                break;
            case TypeKind::File:
                if (a.kind() != TypeKind::File) return false;
                fe = f.as<FileDef>().designated;
                ae = a.as<FileDef>().designated;
                break;
            case TypeKind::Generic:
                return generic_type_accepts(db, bf, actual);
            default:
                return false;
        }
        if (base_type(db, fe) == base_type(db, ae)) return true;
        if (!type_mentions_generic(db, fe)) return false;
        formal = fe;
        actual = ae;
    }
}

bool type_mentions_generic(const Db& db, TypeId t) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const TypeDef& b = db.types[base_type(db, t)];
        if (!db.text(b.name).empty()) return false;
        switch (b.kind()) {
            case TypeKind::Access:
                t = b.as<AccessDef>().designated;
                break;
            case TypeKind::File:
                t = b.as<FileDef>().designated;
                break;
            case TypeKind::Array: {
                const ArrayDef& a = b.as<ArrayDef>();
                for (TypeId index : a.indexes)
                    if (type_mentions_generic(db, index)) return true;
                t = a.element;
                break;
            }
            case TypeKind::Generic:
                return true;
            default:
                return false;
        }
    }
    return false;
}

bool is_character_array(const Db& db, TypeId t) {
    const ArrayDef* a = db.types[base_type(db, t)].get_if<ArrayDef>();
    if (!a || a->indexes.size() != 1) return false;
    const EnumerationDef* e = db.types[base_type(db, a->element)].get_if<EnumerationDef>();
    if (!e) return false;
    for (Symbol lit : e->literals) {
        std::string_view text = db.text(lit);
        if (!text.empty() && text[0] == '\'') return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Record elements and containment

std::optional<TypeId> record_element_subtype(Db& db, TypeId record, uint32_t position) {
    const RecordDef* r = db.types[base_type(db, record)].get_if<RecordDef>();
    if (!r || position >= r->elements.size()) return std::nullopt;
    TypeId element = r->elements[position].type;

    const Constraint* applies = nullptr;
    TypeId t = record;
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const SubtypeDef* s = db.types[t].get_if<SubtypeDef>();
        if (!s) break;
        if (s->constraint.kind == ConstraintKind::Record) {
            applies = s->constraint.record_element(position);
            if (applies) break;
        }
        t = s->parent;
    }
    if (!applies) return element;

    auto key = std::make_pair(record, position);
    if (auto it = db.element_subtypes.find(key); it != db.element_subtypes.end()) return it->second;
    SubtypeDef sub{element, *applies, std::nullopt};
    TypeId made = add_type(db, TypeDef{std::move(sub), empty_symbol(db)});
    db.element_subtypes[key] = made;
    return made;
}

std::optional<std::string_view> forbidden_type_class(const Db& db, TypeId t) {
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const TypeDef& b = db.types[base_type(db, t)];
        switch (b.kind()) {
            case TypeKind::Access:
                return "an access";
            case TypeKind::File:
                return "a file";
            case TypeKind::Protected:
                return "a protected";
            case TypeKind::Array:
                t = b.as<ArrayDef>().element;
                continue;
            case TypeKind::Record:
                for (const RecordElement& e : b.as<RecordDef>().elements)
                    if (auto found = forbidden_type_class(db, e.type)) return found;
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {
bool type_contains_kind(const Db& db, TypeId t, TypeKind wanted, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return false;
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        const TypeDef& b = db.types[base_type(db, t)];
        if (b.kind() == wanted) return true;
        switch (b.kind()) {
            case TypeKind::Array:
                t = b.as<ArrayDef>().element;
                continue;
            case TypeKind::Record:
                for (const RecordElement& e : b.as<RecordDef>().elements)
                    if (type_contains_kind(db, e.type, wanted, budget)) return true;
                return false;
            default:
                return false;
        }
    }
    return false;
}
}  // namespace

bool type_contains_protected(const Db& db, TypeId t, DepthBudget& budget) {
    return type_contains_kind(db, t, TypeKind::Protected, budget);
}
bool type_contains_file(const Db& db, TypeId t, DepthBudget& budget) {
    return type_contains_kind(db, t, TypeKind::File, budget);
}
bool type_contains_protected(const Db& db, TypeId t) {
    DepthBudget budget;
    return type_contains_protected(db, t, budget);
}
bool type_contains_file(const Db& db, TypeId t) {
    DepthBudget budget;
    return type_contains_file(db, t, budget);
}

bool type_contains_type(const Db& db, TypeId outer, TypeId inner, DepthBudget& budget) {
    DepthGuard guard(budget);
    if (!guard) return false;
    // Arrays of arrays are followed in a loop; record elements recursively.
    for (uint32_t steps = 0; steps <= db.types.size(); ++steps) {
        TypeId b = base_type(db, outer);
        if (inner == outer || inner == b) return true;
        const TypeDef& def = db.types[b];
        if (const ArrayDef* a = def.get_if<ArrayDef>()) {
            outer = a->element;
            continue;
        }
        if (const RecordDef* r = def.get_if<RecordDef>()) {
            for (const RecordElement& e : r->elements)
                if (type_contains_type(db, e.type, inner, budget)) return true;
        }
        return false;
    }
    return false;
}

bool type_contains_type(const Db& db, TypeId outer, TypeId inner) {
    DepthBudget budget;
    return type_contains_type(db, outer, inner, budget);
}

// ---------------------------------------------------------------------------------------------
// Attribute values, disconnections, protected instances

std::optional<ExprId> find_attribute_value(const Db& db, Symbol attribute, DeclId d) {
    for (uint32_t steps = 0; steps <= db.decls.size(); ++steps) {
        const Decl& decl = db.decls[d];
        if (const AliasData* a = decl.get_if<AliasData>()) {
            d = a->target;
            continue;
        }
        if (const ObjectAliasData* oa = decl.get_if<ObjectAliasData>()) {
            const AnalyzedExpr& target = db.exprs[oa->target];
            if (target.kind == AnalyzedExprKind::Name) {
                d = target.decl();
                continue;
            }
        }
        break;
    }
    const Decl& decl = db.decls[d];
    uint8_t cls = 0;
    RegionId region = decl.region;
    switch (decl.kind()) {
        case DeclKind::Package:
            cls = kClassPackage;
            region = decl.as<PackageData>().region;
            break;
        case DeclKind::Entity:
            cls = kClassEntity;
            region = decl.as<EntityData>().region;
            break;
        case DeclKind::Architecture:
            cls = kClassArchitecture;
            region = decl.as<ArchitectureData>().region;
            break;
        case DeclKind::Component:
            cls = kClassComponent;
            break;
        case DeclKind::Configuration:
            cls = kClassConfiguration;
            break;
        case DeclKind::Type:
            cls = kClassType;
            break;
        case DeclKind::Subtype:
            cls = kClassSubtype;
            break;
        case DeclKind::EnumerationLiteral:
            cls = kClassLiteral;
            break;
        case DeclKind::Unit:
            cls = kClassUnits;
            break;
        case DeclKind::Object:
            switch (decl.as<ObjectData>().cls) {
                case ObjectClass::Constant:
                    cls = kClassConstant;
                    break;
                case ObjectClass::Signal:
                    cls = kClassSignal;
                    break;
                case ObjectClass::Variable:
                case ObjectClass::SharedVariable:
                    cls = kClassVariable;
                    break;
                case ObjectClass::File:
                    cls = kClassFile;
                    break;
            }
            break;
        case DeclKind::View:
            cls = kClassView;
            break;
        case DeclKind::Subprogram:
            cls = decl.as<SubprogramData>().return_type ? kClassFunction : kClassProcedure;
            break;
        case DeclKind::Group:
            cls = kClassGroup;
            break;
        case DeclKind::Label:
            cls = kClassLabel;
            break;
        default:
            return std::nullopt;
    }
    const AttributeSpecKey keys[3] = {
        AttributeSpecKey::by_decl(attribute, d),
        AttributeSpecKey::by_name(attribute, cls, region, decl.name),
        AttributeSpecKey::by_class(attribute, cls, region),
    };
    for (const AttributeSpecKey& key : keys)
        if (auto it = db.attribute_specs.find(key); it != db.attribute_specs.end())
            return it->second;
    return std::nullopt;
}

std::optional<ExprId> disconnection_time(const Db& db, DeclId signal) {
    if (auto it = db.disconnections.find(signal); it != db.disconnections.end()) return it->second;
    const Decl& decl = db.decls[signal];
    const ObjectData* obj = decl.get_if<ObjectData>();
    if (!obj) return std::nullopt;
    TypeId b = base_type(db, obj->type);
    for (const DisconnectAll& d : db.disconnect_all)
        if (d.region == decl.region && base_type(db, d.type) == b) return d.time;
    return std::nullopt;
}

DeclId instance_method_decl(const Db& db, TypeId object_type, DeclId method) {
    if (db.protected_instance_origins.empty()) return method;
    auto it = db.protected_instance_origins.find(object_type);
    if (it == db.protected_instance_origins.end()) return method;
    const TypeDeclData* g = db.decls[it->second].get_if<TypeDeclData>();
    if (!g) return method;
    const ProtectedDef* generic = db.types[base_type(db, g->type)].get_if<ProtectedDef>();
    const ProtectedDef* instance = db.types[base_type(db, object_type)].get_if<ProtectedDef>();
    if (!generic || !instance) return method;
    const Decl& m = db.decls[method];
    if (m.region != generic->region) return method;

    uint32_t n = 0;
    for (DeclId d : db.regions[generic->region].decls) {
        if (d == method) break;
        const Decl& other = db.decls[d];
        if (other.kind() == DeclKind::Subprogram && other.name == m.name) ++n;
    }
    for (DeclId d : db.regions[instance->region].decls) {
        const Decl& other = db.decls[d];
        if (other.kind() != DeclKind::Subprogram || other.name != m.name) continue;
        if (n == 0) return d;
        --n;
    }
    return method;
}

// ---------------------------------------------------------------------------------------------
// Profiles and denotations

SubprogramProfile subprogram_profile(const Db& db, const SubprogramData& subprogram) {
    SubprogramProfile p;
    p.params.reserve(subprogram.params.size());
    for (DeclId param : subprogram.params) {
        const ObjectData* obj = db.decls[param].get_if<ObjectData>();
        p.params.push_back(obj ? base_type(db, obj->type) : TypeId::none());
    }
    if (subprogram.return_type) p.return_type = base_type(db, *subprogram.return_type);
    p.is_procedure = subprogram.purity == Purity::Procedure;
    return p;
}

Denotation decl_denotation(const Db& db, DeclId d) {
    d = follow_aliases(db, d);
    const Decl& decl = db.decls[d];
    Denotation out;
    if (const EnumerationLiteralData* lit = decl.get_if<EnumerationLiteralData>()) {
        out.kind = DenotationKind::Type;
        out.type = base_type(db, lit->type);
    } else if (const SubprogramData* s = decl.get_if<SubprogramData>()) {
        out.kind = DenotationKind::Profile;
        out.profile = subprogram_profile(db, *s);
    } else {
        out.kind = DenotationKind::Decl;
        out.decl = d;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Name references and obsolete units

void record_name_references(Db& db, FileId file, NameReferenceCollector refs) {
    db.name_references[file] = refs.take();
}

void record_name_references(Db& db, FileId file, const std::vector<NameReference>& refs) {
    NameReferenceCollector collector;
    collector.add(refs);
    record_name_references(db, file, std::move(collector));
}

std::optional<DeclId> reference_at(const Db& db, FileId file, uint32_t offset) {
    const NameReferences* refs = db.name_references.get(file);
    if (!refs) return std::nullopt;
    std::optional<NameReference> r = refs->find(offset);
    if (!r) return std::nullopt;
    return r->decl;
}

void record_element_references(Db& db, FileId file, std::vector<ElementReference> refs) {
    if (refs.empty()) {
        db.element_references.erase(file);
        return;
    }
    std::stable_sort(refs.begin(), refs.end(),
                     [](const ElementReference& x, const ElementReference& y) { return x.start < y.start; });
    std::vector<ElementReference> kept;
    for (const ElementReference& r : refs) {
        if (!kept.empty() && kept.back().start == r.start) kept.back() = r;
        else kept.push_back(r);
    }
    db.element_references[file] = std::move(kept);
}

std::optional<ElementReference> element_reference_at(const Db& db, FileId file, uint32_t offset) {
    const std::vector<ElementReference>* refs = db.element_references.get(file);
    if (!refs) return std::nullopt;
    auto after = std::upper_bound(refs->begin(), refs->end(), offset,
                                  [](uint32_t o, const ElementReference& r) { return o < r.start; });
    if (after == refs->begin()) return std::nullopt;
    const ElementReference& r = *std::prev(after);
    if (offset < r.end) return r;
    return std::nullopt;
}

void mark_dependents_obsolete(Db& db, DeclId unit) {
    const Decl& u = db.decls[unit];
    const FileId unit_file = decl_file(db, unit);
    std::optional<RegionId> region;
    if (const PackageData* p = u.get_if<PackageData>()) region = p->region;
    if (const EntityData* e = u.get_if<EntityData>()) region = e->region;

    std::unordered_set<uint32_t> files;
    std::unordered_map<uint32_t, bool> within;  // region -> lies in the unit's region
    for (const auto& [file, refs] : db.name_references) {
        if (file == unit_file) continue;
        for (const NameReference& ref : refs) {
            bool hit = ref.decl == unit;
            if (!hit && region && ref.decl.value < db.decls.size())
                hit = region_within(db, db.decls[ref.decl].region, *region, within);
            if (hit) {
                files.insert(file.value);
                break;
            }
        }
    }
    if (files.empty()) return;

    std::string name(db.text(u.name));
    std::vector<DeclId> dependents;
    auto consider = [&](DeclId d) {
        if (files.count(decl_file(db, d).value)) dependents.push_back(d);
    };
    for (const DesignLibrary& lib : db.libraries) {
        for (const auto& [sym, d] : lib.units) consider(d);
        for_each_library_architecture(db, lib, [&](Symbol, DeclId d) { consider(d); });
        for (const auto& [sym, d] : lib.package_bodies) consider(d);
    }
    for (DeclId d : dependents) db.obsolete_units[d] = name;
}

}  // namespace vexa::sema
