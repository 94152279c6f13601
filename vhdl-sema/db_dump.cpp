// The text dump of a database, field by field.

#include <type_traits>
#include <fmt/format.h>

#include "vhdl-sema/db_fields.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/psl_text.h"

namespace vexa::sema {

namespace {

class Dumper {
public:
    std::string out;
    const Db* db = nullptr;

    template <class Tag>
    void value(Id32<Tag> id) {
        if (id.valid())
            fmt::format_to(std::back_inserter(out), "{}", id.value);
        else
            out += "none";
    }
    void value(bool b) { out += b ? "true" : "false"; }
    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    void value(T v) {
        if constexpr (std::is_enum_v<T>)
            fmt::format_to(std::back_inserter(out), "{}", static_cast<int64_t>(v));
        else
            fmt::format_to(std::back_inserter(out), "{}", v);
    }
    void value(double d) { fmt::format_to(std::back_inserter(out), "{}", d); }
    void value(std::string_view s) { fmt::format_to(std::back_inserter(out), "\"{}\"", s); }
    void value(const std::string& s) { value(std::string_view(s)); }
    void value(const Span& s) { fmt::format_to(std::back_inserter(out), "{}..{}", s.start, s.end); }

    template <class T>
    void value(const std::optional<T>& o) {
        if (o)
            value(*o);
        else
            out += "-";
    }
    template <class T>
    void value(const OptionalId<T>& o) {
        if (o)
            value(*o);
        else
            out += "-";
    }
    template <class T>
    void value(const std::shared_ptr<T>& p) {
        out += p ? "<set>" : "<null>";
    }
    template <class A, class B>
    void value(const std::pair<A, B>& p) {
        out += '(';
        value(p.first);
        out += ", ";
        value(p.second);
        out += ')';
    }
    template <class T>
    void list(const T& items) {
        out += '[';
        bool first = true;
        for (const auto& x : items) {
            if (!first) out += ", ";
            first = false;
            value(x);
        }
        out += ']';
    }
    template <class T>
    void value(const std::vector<T>& v) {
        list(v);
    }
    void value(const NameReferences& v) { list(v); }
    template <class T, uint32_t N>
    void value(const SmallVec<T, N>& v) {
        list(v);
    }
    template <class K, class V, uint32_t L>
    void value(const HashMap<K, V, L>& m) {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : m) {
            if (!first) out += ", ";
            first = false;
            value(k);
            out += ": ";
            value(v);
        }
        out += '}';
    }
    template <class K>
    void value(const HashSet<K>& s) {
        list(s);
    }
    template <class K, class V>
    void value(const IdMap<K, V>& m) {
        out += '{';
        bool first = true;
        m.for_each([&](K k, const V& v) {
            if (!first) out += ", ";
            first = false;
            value(k);
            out += ": ";
            value(v);
        });
        out += '}';
    }
    template <class K, class V>
    void value(const IdListMap<K, V>& m) {
        out += '{';
        bool first = true;
        m.for_each([&](K k, std::span<const V> v) {
            if (!first) out += ", ";
            first = false;
            value(k);
            out += ": ";
            list(v);
        });
        out += '}';
    }
    template <class T, class IdT, uint32_t S>
    void value(const StableVector<T, IdT, S>& table) {
        for (uint32_t i = 0; i < table.size(); ++i) {
            fmt::format_to(std::back_inserter(out), "\n  {}: ", i);
            value(table[IdT(i)]);
        }
    }

    // Records.
    void value(const LookupChanges& c) { value(std::pair{c.after_declare, c.other}); }
    void value(const StaticValue& v) { value(std::pair{static_cast<uint32_t>(v.tag), v.payload}); }
    void value(const SymbolTable& t) {
        for (uint32_t i = 0; i < t.size(); ++i) {
            fmt::format_to(std::back_inserter(out), "\n  {}: ", i);
            value(t.text(Symbol(i)));
        }
    }
    void value(const Constraint& c) {
        fmt::format_to(std::back_inserter(out), "constraint {} ", static_cast<int>(c.kind));
        value(c.range);
        list(c.indexes);
        if (c.element) value(*c.element);
        for (const RecordElementConstraint& e : c.elements) {
            value(e.position);
            out += ':';
            if (e.constraint) value(*e.constraint);
        }
    }
    void value(const SubtypeResolution& r) {
        value(r.depth);
        out += '/';
        value(r.function);
    }
    void value(const PhysicalUnit& u) { value(std::pair(u.name, u.value)); }
    void value(const RecordElement& e) { value(std::pair(e.name, e.type)); }
    void value(const ViewElement& e) {
        fmt::format_to(std::back_inserter(out), "{} {} {} {} {}", e.name.value,
                       static_cast<int>(e.kind), static_cast<int>(e.mode), e.view.value,
                       e.converse);
    }
    void value(const TypeDef& t) {
        fmt::format_to(std::back_inserter(out), "type {} name {} ", static_cast<int>(t.kind()),
                       t.name.value);
        std::visit([&](const auto& d) { fields(d); }, t.data);
    }
    void value(const Decl& d) {
        fmt::format_to(std::back_inserter(out), "decl {} name {} region {} span ",
                       static_cast<int>(d.kind()), d.name.value, d.region.value);
        value(d.span);
        out += ' ';
        std::visit([&](const auto& x) { fields(x); }, d.data);
    }
    void value(const DeclFileRun& r) { value(std::pair(r.first, r.file)); }
    void value(const UseEntry& u) {
        fmt::format_to(std::back_inserter(out), "use {} {} ", static_cast<int>(u.kind),
                       u.region.value);
        list(u.decls);
        out += ' ';
        value(u.library);
    }
    void value(const Region& r) {
        fmt::format_to(std::back_inserter(out), "region {} parent ", static_cast<int>(r.kind));
        value(r.parent);
        out += " decls ";
        list(r.decls);
        out += " names ";
        value(r.names);
        out += " clauses ";
        value(r.clauses);
        out += " completes ";
        value(r.completes);
    }
    void value(const RegionClauses& c) {
        out += "uses ";
        list(c.uses);
        out += " libraries ";
        list(c.libraries);
    }
    void value(const DesignLibrary& l) {
        fmt::format_to(std::back_inserter(out), "library {} decl {} units ", l.name.value,
                       l.decl.value);
        value(l.units);
        out += " bodies ";
        value(l.package_bodies);
        out += " replaced entities ";
        value(l.replaced_entities);
        out += " architecture index ";
        value(l.architecture_index);
    }
    void value(const StandardTypes& s) {
        list(std::vector<std::optional<TypeId>>{
            s.universal_integer, s.universal_real, s.boolean, s.bit, s.character, s.integer,
            s.real, s.time, s.string, s.severity_level, s.natural, s.bit_vector, s.std_ulogic});
        out += ' ';
        value(s.standard_region);
    }
    void value(const AttributeSpecKey& k) {
        fmt::format_to(std::back_inserter(out), "({} {} {} {} {})", k.attribute.value,
                       static_cast<int>(k.kind), k.entity_class, k.target, k.name.value);
    }
    void value(const NameReference& r) {
        fmt::format_to(std::back_inserter(out), "{}..{}->{}", r.start, r.end, r.decl.value);
    }
    void value(const ElementReference& r) {
        fmt::format_to(std::back_inserter(out), "{}..{}->{}.{}", r.start, r.end, r.record.value, r.element);
    }
    void value(const DisconnectAll& d) {
        fmt::format_to(std::back_inserter(out), "({} {} {})", d.region.value, d.type.value,
                       d.time.value);
    }
    void value(const FailedUnit& f) { value(std::pair(f.file, f.kind_word)); }
    void value(const std::shared_ptr<const std::vector<LibraryRecordRow>>& rows) {
        out += rows ? fmt::format("<{} rows>", rows->size()) : "<null>";
    }
    void value(const ConcurrentPart& p) {
        list(p.declarations);
        out += " statements";
        for (const ConcStmt& s : p.statements) {
            out += ' ';
            value(s.kind());
            // PSL directives are written out whole.
            const ConcProcess* proc = s.get_if<ConcProcess>();
            if (!proc || !proc->body) continue;
            for (const SeqStmt& st : proc->body->statements)
                if (const PslStmt* psl = st.get_if<PslStmt>(); psl && psl->directive)
                    out += fmt::format("{{{}}}", psl_directive_text(*db, *psl->directive));
        }
    }
    void value(const ExprStore& s) {
        for (uint32_t i = 0; i < s.node_count(); ++i) {
            const AnalyzedExpr& e = s[ExprId(i)];
            fmt::format_to(std::back_inserter(out), "\n  e{}: {} {} {} {}..{} {} {} {} {} {}", i,
                           static_cast<int>(e.kind), e.sub, e.sub2, e.span.start, e.span.end,
                           e.ty.value, e.a, e.b, e.c, e.d);
        }
        for (uint32_t i = 0; i < s.range_count(); ++i) {
            const AnalyzedRange& r = s[RangeId(i)];
            fmt::format_to(std::back_inserter(out), "\n  r{}: {} {} {} {} {}", i,
                           static_cast<int>(r.kind), r.direction_flag, r.ty.value, r.a, r.b);
        }
    }

private:
    // Variant data.
    void fields(const EnumerationDef& d) { list(d.literals); }
    void fields(const IntegerDef& d) { value(std::pair(d.low, d.high)); }
    void fields(const FloatingDef& d) { value(std::pair(d.low, d.high)); }
    void fields(const PhysicalDef& d) {
        value(std::pair(d.low, d.high));
        list(d.units);
    }
    void fields(const ArrayDef& d) {
        list(d.indexes);
        value(d.element);
    }
    void fields(const RecordDef& d) { list(d.elements); }
    void fields(const AccessDef& d) { value(d.designated); }
    void fields(const FileDef& d) { value(d.designated); }
    void fields(const ProtectedDef& d) { value(std::pair(d.region, d.body)); }
    void fields(const SubtypeDef& d) {
        value(d.parent);
        out += ' ';
        value(d.constraint);
        out += ' ';
        value(d.resolution);
    }
    void fields(const PackageData& d) { value(std::pair(d.region, d.part)); }
    void fields(const EntityData& d) {
        value(std::pair(d.region, d.part));
        list(d.generics);
        list(d.ports);
        list(d.architectures);
    }
    void fields(const ArchitectureData& d) {
        value(std::pair(d.region, d.entity));
        value(d.part);
    }
    void fields(const ComponentData& d) {
        value(d.region);
        list(d.generics);
        list(d.ports);
    }
    void fields(const ContextData& d) { value(d.region); }
    void fields(const ConfigurationData& d) {
        value(d.entity);
        value(d.block);
    }
    void fields(const TypeDeclData& d) { value(d.type); }
    void fields(const SubtypeData& d) { value(d.type); }
    void fields(const EnumerationLiteralData& d) { value(std::pair(d.type, d.position)); }
    void fields(const UnitData& d) { value(std::pair(d.type, d.value)); }
    void fields(const ObjectData& d) {
        fmt::format_to(std::back_inserter(out), "{} {} ", static_cast<int>(d.cls), d.type.value);
        value(d.default_value);
        fmt::format_to(std::back_inserter(out), " {} {}", static_cast<int>(d.interface),
                       static_cast<int>(d.mode));
    }
    void fields(const ObjectAliasData& d) { value(d.target); }
    void fields(const AliasData& d) { value(d.target); }
    void fields(const ViewData& d) {
        value(d.record_type);
        list(d.elements);
        value(d.converse);
    }
    void fields(const SubprogramData& d) {
        fmt::format_to(std::back_inserter(out), "{} ", static_cast<int>(d.purity));
        list(d.params);
        value(std::optional<TypeId>(d.return_type));
        fmt::format_to(std::back_inserter(out), " impl {} {} ", static_cast<int>(d.body.kind),
                       static_cast<int>(d.body.op));
        value(std::optional<RegionId>(d.scope));
    }
    void fields(const AttributeData& d) { value(d.type); }
    void fields(const GroupTemplateData& d) {
        list(d.classes);
        value(d.open_ended);
    }
    void fields(const GroupData& d) {
        value(d.group_template);
        list(d.members);
    }
    void fields(const LoopParameterData& d) { value(d.type); }
    void value(const FileOpenInfo& f) {
        value(std::pair{f.open_kind, f.logical_name});
    }
    void value(const PendingInstance& p) {
        value(std::pair{p.generic, std::pair{p.region, p.name}});
    }
    void value(const FormalPackage& f) { value(std::pair{f.package, f.actuals}); }
    void value(const ComponentInstance& c) {
        value(std::pair{c.label, std::pair{c.component, std::pair{c.region, c.maps_region}}});
    }
    void value(const DeferredBody& b) {
        out += b.tree ? "<set> " : "<null> ";
        value(std::pair{b.node, std::pair{b.enclosing, std::pair{b.library, b.is_body}}});
    }
    void value(const VunitSource& v) {
        out += v.file ? "<set> " : "<null> ";
        value(std::pair{v.node, v.context});
    }
    void value(const VunitBinding& b) {
        value(std::pair{b.path, std::pair{b.part, std::pair{b.library, std::pair{b.unit, b.architecture}}}});
    }
    void value(const JoinedVunit& j) { value(std::pair{j.library, std::pair{j.unit, j.part}}); }
    void value(const ArchitectureVunits& v) { value(std::pair{v.own, v.units}); }
    void value(const PslDirectiveSite& s) { value(std::pair{s.file, s.offset}); }
    template <class T>
        requires std::is_empty_v<T>
    void fields(const T&) {}
    template <class T>
    void fields(const DeclBox<T>& b) {
        if (b) fields(*b);
    }
};

}  // namespace

std::string dump_db(const Db& db) {
    Dumper d;
    d.db = &db;
    for_each_db_field(db, [&](std::string_view name, const auto& field, bool) {
        // Pointers into analysis state are no content.
        if constexpr (std::is_pointer_v<std::decay_t<decltype(field)>>) return;
        d.out += name;
        d.out += ": ";
        d.value(field);
        d.out += '\n';
    });
    return std::move(d.out);
}

}  // namespace vexa::sema
