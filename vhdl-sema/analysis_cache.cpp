// The analysis cache writer and reader: one description per record, run by a writing and a
// reading archive, so that the two cannot drift apart.

#include "vhdl-sema/analysis_cache.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/process.h"
#include "vhdl-sema/config_records.h"
#include "vhdl-sema/db_fields.h"
#include "vhdl-sema/generic_records.h"
#include "vhdl-sema/name_references.h"
#include "vhdl-sema/psl_records.h"
#include "vhdl-syntax/design_file.h"

#ifndef VEXA_BUILD_COMMIT
#define VEXA_BUILD_COMMIT "unknown"
#endif

namespace vexa::sema {

// Reaches the expression store's tables: an explicit instantiation may name private members,
// and hands their member pointers to a friend function of the tag.
template <class Tag, auto Member>
struct PrivateMember {
    friend constexpr auto member_of(Tag) { return Member; }
};
#define VEXA_CACHE_STORE_TABLE(name)                                 \
    struct StoreTable_##name {                                       \
        friend constexpr auto member_of(StoreTable_##name);          \
    };                                                               \
    template struct PrivateMember<StoreTable_##name, &ExprStore::name>;
VEXA_CACHE_STORE_TABLE(nodes_)
VEXA_CACHE_STORE_TABLE(ranges_)
VEXA_CACHE_STORE_TABLE(lists_)
VEXA_CACHE_STORE_TABLE(words_)
VEXA_CACHE_STORE_TABLE(elements_)
VEXA_CACHE_STORE_TABLE(choices_)
VEXA_CACHE_STORE_TABLE(arms_)
#undef VEXA_CACHE_STORE_TABLE

// The large form of a region's name map (an IdMap of lists), so that it is stored slot by slot.
using NameMap = IdListMap<Symbol, DeclId>;
struct NamesBig {
    friend constexpr auto member_of(NamesBig);
};
template struct PrivateMember<NamesBig, &NameMap::big>;
using NamesTable = std::remove_pointer_t<decltype((std::declval<const NameMap&>().*
                                                    member_of(NamesBig{}))())>;
#define VEXA_CACHE_NAMES_MEMBER(name)                           \
    struct NamesTable_##name {                                  \
        friend constexpr auto member_of(NamesTable_##name);     \
    };                                                          \
    template struct PrivateMember<NamesTable_##name, &NamesTable::name>;
VEXA_CACHE_NAMES_MEMBER(keys_)
VEXA_CACHE_NAMES_MEMBER(vals_)
VEXA_CACHE_NAMES_MEMBER(cap_)
VEXA_CACHE_NAMES_MEMBER(size_)
VEXA_CACHE_NAMES_MEMBER(rehash)
#undef VEXA_CACHE_NAMES_MEMBER
// The list type of a slot.
using NamesList = std::remove_reference_t<decltype(*std::declval<NamesTable&>().find(Symbol{}))>;

struct ExprStoreAccess {
    static auto tables(ExprStore& s) {
        return std::tie(s.*member_of(StoreTable_nodes_{}), s.*member_of(StoreTable_ranges_{}),
                        s.*member_of(StoreTable_lists_{}), s.*member_of(StoreTable_words_{}),
                        s.*member_of(StoreTable_elements_{}),
                        s.*member_of(StoreTable_choices_{}), s.*member_of(StoreTable_arms_{}));
    }
};

namespace {

// ---------------------------------------------------------------------------------------------
// Records: each stored by its fields in declared order. The count is checked by the compiler
// (a structured binding takes exactly as many names as the record has fields), so a new field
// is a changed number here.

#define VEXA_CACHE_RECORDS(X)                                                                  \
    X(Span, 2)                                                                                 \
    X(TypeDef, 2)                                                                              \
    X(EnumerationDef, 1)                                                                       \
    X(IntegerDef, 2)                                                                           \
    X(FloatingDef, 2)                                                                          \
    X(PhysicalDef, 3)                                                                          \
    X(ArrayDef, 2)                                                                             \
    X(RecordDef, 1)                                                                            \
    X(AccessDef, 1)                                                                            \
    X(FileDef, 1)                                                                              \
    X(ProtectedDef, 2)                                                                         \
    X(IncompleteDef, 0)                                                                        \
    X(GenericDef, 0)                                                                           \
    X(UniversalIntegerDef, 0)                                                                  \
    X(UniversalRealDef, 0)                                                                     \
    X(SubtypeDef, 3)                                                                           \
    X(Constraint, 5)                                                                           \
    X(RecordElementConstraint, 2)                                                              \
    X(SubtypeResolution, 2)                                                                    \
    X(PhysicalUnit, 2)                                                                         \
    X(RecordElement, 2)                                                                        \
    X(Decl, 4)                                                                                 \
    X(LibraryData, 0)                                                                          \
    X(PackageData, 2)                                                                          \
    X(EntityData, 5)                                                                           \
    X(ArchitectureData, 3)                                                                     \
    X(ComponentData, 3)                                                                        \
    X(ContextData, 1)                                                                          \
    X(ConfigurationData, 2)                                                                    \
    X(TypeDeclData, 1)                                                                         \
    X(SubtypeData, 1)                                                                          \
    X(EnumerationLiteralData, 2)                                                               \
    X(UnitData, 2)                                                                             \
    X(ObjectData, 5)                                                                           \
    X(ObjectAliasData, 1)                                                                      \
    X(AliasData, 1)                                                                            \
    X(ViewData, 3)                                                                             \
    X(SubprogramData, 5)                                                                       \
    X(AttributeData, 1)                                                                        \
    X(GroupTemplateData, 2)                                                                    \
    X(GroupData, 2)                                                                            \
    X(LabelData, 0)                                                                            \
    X(LoopParameterData, 1)                                                                    \
    X(SubprogramImpl, 3)                                                                       \
    X(ViewElement, 5)                                                                          \
    X(DeclFileRun, 2)                                                                          \
    X(UseEntry, 4)                                                                             \
    X(RegionClauses, 2)                                                                        \
    X(DesignLibrary, 6)                                                                        \
    X(StandardTypes, 14)                                                                       \
    X(AttributeSpecKey, 5)                                                                     \
    X(DisconnectAll, 3)                                                                        \
    X(FileOpenInfo, 2)                                                                         \
    X(PendingInstance, 3)                                                                      \
    X(FormalPackage, 2)                                                                        \
    X(DeferredBody, 5)                                                                         \
    X(ComponentInstance, 4)                                                                    \
    X(VunitSource, 3)                                                                          \
    X(VunitBinding, 5)                                                                         \
    X(JoinedVunit, 3)                                                                          \
    X(ArchitectureVunits, 2)                                                                   \
    X(PslDirectiveSite, 2)                                                                     \
    X(NameReference, 3)                                                                        \
    X(StmtBody, 5)                                                                             \
    X(SeqStmt, 2)                                                                              \
    X(WaveformElement, 2)                                                                      \
    X(IfArm, 2)                                                                                \
    X(CaseAlternative, 2)                                                                      \
    X(LoopScheme, 4)                                                                           \
    X(WaitStmt, 3)                                                                             \
    X(AssertStmt, 3)                                                                           \
    X(ReportStmt, 2)                                                                           \
    X(SignalAssignStmt, 4)                                                                     \
    X(VariableAssignStmt, 2)                                                                   \
    X(ForceStmt, 2)                                                                            \
    X(IfStmt, 2)                                                                               \
    X(CaseStmt, 3)                                                                             \
    X(LoopStmt, 3)                                                                             \
    X(NextStmt, 2)                                                                             \
    X(ExitStmt, 2)                                                                             \
    X(ReturnStmt, 1)                                                                           \
    X(NullStmt, 0)                                                                             \
    X(ProcedureCallStmt, 3)                                                                    \
    X(BlockStmt, 2)                                                                            \
    X(PslStmt, 1)                                                                              \
    X(Choice, 2)                                                                               \
    X(ChoiceList, 2)                                                                           \
    X(AggregateElement, 2)                                                                     \
    X(ConditionalArm, 2)                                                                       \
    X(AnalyzedExpr, 9)                                                                         \
    X(AnalyzedRange, 5)                                                                        \
    X(MapAssociation, 8)                                                                       \
    X(ConcProcess, 7)                                                                          \
    X(ConcStmt, 1)                                                                             \
    X(ConcurrentPart, 2)                                                                       \
    X(InstantiatedUnit, 3)                                                                     \
    X(ConcInstance, 6)                                                                         \
    X(BlockHeader, 4)                                                                          \
    X(BlockGuard, 2)                                                                           \
    X(ConcBlock, 5)                                                                            \
    X(ForGenerate, 5)                                                                          \
    X(IfGenerateAlternative, 2)                                                                \
    X(IfGenerate, 5)                                                                           \
    X(CaseGenerateAlternative, 2)                                                              \
    X(CaseGenerate, 5)                                                                         \
    X(InstanceList, 2)                                                                         \
    X(EntityBinding, 4)                                                                        \
    X(ConfigurationBinding, 3)                                                                 \
    X(OpenBinding, 0)                                                                          \
    X(BindingNode, 2)                                                                          \
    X(InstanceBinding, 7)                                                                      \
    X(ConfigurationItem, 1)                                                                    \
    X(BlockConfiguration, 6)                                                                   \
    X(GenericInstanceBinding, 4)                                                               \
    X(FormalSubprogramDefault, 2)                                                              \
    X(GenericPackageTemplate, 10)                                                              \
    X(GenericEntityArchitecture, 4)                                                            \
    X(GenericEntityRecord, 6)                                                                  \
    X(GenericSubprogramTemplate, 9)                                                            \
    X(GenericProtectedType, 10)                                                                \
    X(PslChoice, 2)                                                                            \
    X(PslCall, 7)                                                                              \
    X(SeqBoolean, 1)                                                                           \
    X(SeqConcat, 2)                                                                            \
    X(SeqFusion, 2)                                                                            \
    X(SeqOr, 2)                                                                                \
    X(SeqAnd, 3)                                                                               \
    X(SeqWithin, 2)                                                                            \
    X(SeqRepeat, 4)                                                                            \
    X(SeqClocked, 2)                                                                           \
    X(AnalyzedSequence, 1)                                                                     \
    X(PropBoolean, 1)                                                                          \
    X(PropSequence, 2)                                                                         \
    X(PropAlways, 1)                                                                           \
    X(PropNever, 1)                                                                            \
    X(PropEventually, 1)                                                                       \
    X(PropNext, 5)                                                                             \
    X(PropImplies, 2)                                                                          \
    X(PropIff, 2)                                                                              \
    X(PropUntil, 4)                                                                            \
    X(PropBefore, 4)                                                                           \
    X(PropSuffix, 3)                                                                           \
    X(PropAbort, 3)                                                                            \
    X(PropAnd, 2)                                                                              \
    X(PropOr, 2)                                                                               \
    X(PropClocked, 2)                                                                          \
    X(AnalyzedProperty, 1)                                                                     \
    X(PslDirective, 12)

template <class T>
inline constexpr int kFields = -1;
#define VEXA_CACHE_FIELD_COUNT(T, N) \
    template <>                      \
    inline constexpr int kFields<T> = N;
VEXA_CACHE_RECORDS(VEXA_CACHE_FIELD_COUNT)
#undef VEXA_CACHE_FIELD_COUNT

// Enumerations: how many values each has (all numbered from 0 without gaps, but for
// GenericTypeClass, whose None is 255).
template <class E>
inline constexpr uint32_t kEnumCount = 0;
#define VEXA_CACHE_ENUMS(X)                                                                    \
    X(VhdlVersion, 4)                                                                          \
    X(syntax::Rule, syntax::kRuleCount)                                                                \
    X(syntax::RuleAction, 3)                                                                   \
    X(syntax::DiagLevel, 2)                                                                    \
    X(InterfaceKind, 4)                                                                        \
    X(Mode, 5)                                                                                 \
    X(SignalKind, 2)                                                                           \
    X(RegionKind, 13)                                                                          \
    X(GenericTypeClass, 6)                                                                     \
    X(PredefOp, kPredefOpCount)                                                                \
    X(ConstraintKind, 4)                                                                       \
    X(Purity, 3)                                                                               \
    X(SubprogramImplKind, 3)                                                                   \
    X(ViewElementKind, 2)                                                                      \
    X(UseKind, 3)                                                                              \
    X(AttributeEntryKind, 3)                                                                   \
    X(ObjectClass, 5)                                                                          \
    X(DelayMechanism, 3)                                                                       \
    X(LoopSchemeKind, 3)                                                                       \
    X(AnalyzedExprKind, kAnalyzedExprKindCount)                                                \
    X(ChoiceKind, 4)                                                                           \
    X(RangeKind, 4)                                                                            \
    X(InstantiatedUnitKind, 3)                                                                 \
    X(InstanceListKind, 3)                                                                     \
    X(FormalDefaultKind, 3)                                                                    \
    X(PslVerb, 4)                                                                              \
    X(PslBuiltin, 9)                                                                           \
    X(RepeatKind, 3)
#define VEXA_CACHE_ENUM_COUNT(E, N) \
    template <>                     \
    inline constexpr uint32_t kEnumCount<E> = N;
VEXA_CACHE_ENUMS(VEXA_CACHE_ENUM_COUNT)
#undef VEXA_CACHE_ENUM_COUNT

template <class E>
bool enum_value_valid(uint32_t v) {
    if constexpr (std::is_same_v<E, GenericTypeClass>)
        if (v == static_cast<uint32_t>(GenericTypeClass::None)) return true;
    return v < kEnumCount<E>;
}

// The fields of a record as a tuple of references.
template <int N, class T>
auto tie_fields(T& t) {
    // clang-format off
    if constexpr (N == 0) { return std::tie(); }
    else if constexpr (N == 1) { auto& [a] = t; return std::tie(a); }
    else if constexpr (N == 2) { auto& [a, b] = t; return std::tie(a, b); }
    else if constexpr (N == 3) { auto& [a, b, c] = t; return std::tie(a, b, c); }
    else if constexpr (N == 4) { auto& [a, b, c, d] = t; return std::tie(a, b, c, d); }
    else if constexpr (N == 5) { auto& [a, b, c, d, e] = t; return std::tie(a, b, c, d, e); }
    else if constexpr (N == 6) { auto& [a, b, c, d, e, f] = t; return std::tie(a, b, c, d, e, f); }
    else if constexpr (N == 7) {
        auto& [a, b, c, d, e, f, g] = t; return std::tie(a, b, c, d, e, f, g);
    } else if constexpr (N == 8) {
        auto& [a, b, c, d, e, f, g, h] = t; return std::tie(a, b, c, d, e, f, g, h);
    } else if constexpr (N == 9) {
        auto& [a, b, c, d, e, f, g, h, i] = t; return std::tie(a, b, c, d, e, f, g, h, i);
    } else if constexpr (N == 10) {
        auto& [a, b, c, d, e, f, g, h, i, j] = t;
        return std::tie(a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (N == 11) {
        auto& [a, b, c, d, e, f, g, h, i, j, k] = t;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (N == 12) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l] = t;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l);
    } else if constexpr (N == 14) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n] = t;
        return std::tie(a, b, c, d, e, f, g, h, i, j, k, l, m, n);
    } else {
        static_assert(N < 0, "add the record's field count to tie_fields");
    }
    // clang-format on
}

// The layouts the cache depends on, for the build id: each record's name, field count and size.
std::string layout_signature() {
    std::string s;
#define VEXA_CACHE_LAYOUT_ROW(T, N) s += fmt::format("{}:{}:{};", #T, N, sizeof(T));
    VEXA_CACHE_RECORDS(VEXA_CACHE_LAYOUT_ROW)
#undef VEXA_CACHE_LAYOUT_ROW
#define VEXA_CACHE_ENUM_ROW(E, N) s += fmt::format("{}={};", #E, N);
    VEXA_CACHE_ENUMS(VEXA_CACHE_ENUM_ROW)
#undef VEXA_CACHE_ENUM_ROW
    std::apply(
        [&](const auto&... field) {
            ((s += fmt::format("{}:{}:{};", field.name,
                               sizeof(std::remove_reference_t<decltype(std::declval<Db&>().*
                                                                       (field.member))>),
                               field.stored)),
             ...);
        },
        kDbFields);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Archives

template <class T>
struct TypeKey {
    static inline const char key = 0;
};

// Nesting deeper than this is refused on reading: a crafted file cannot overflow the stack.
constexpr uint32_t kMaxNesting = 4096;

// The identifier tables whose sizes bound the decoded ids.
enum IdTable : int { kSym, kType, kDecl, kRegion, kLib, kFile, kExpr, kRange, kPart, kClauses,
                     kIdTables };
template <class Tag>
constexpr int id_table() {
    if constexpr (std::is_same_v<Tag, SymbolTag>) return kSym;
    else if constexpr (std::is_same_v<Tag, TypeTag>) return kType;
    else if constexpr (std::is_same_v<Tag, DeclTag>) return kDecl;
    else if constexpr (std::is_same_v<Tag, RegionTag>) return kRegion;
    else if constexpr (std::is_same_v<Tag, LibraryTag>) return kLib;
    else if constexpr (std::is_same_v<Tag, FileTag>) return kFile;
    else if constexpr (std::is_same_v<Tag, ExprTag>) return kExpr;
    else if constexpr (std::is_same_v<Tag, RangeTag>) return kRange;
    else if constexpr (std::is_same_v<Tag, PartTag>) return kPart;
    else if constexpr (std::is_same_v<Tag, ClausesTag>) return kClauses;
    else static_assert(sizeof(Tag) == 0, "an id of a table the cache does not know");
}

struct SourceKey {
    uint32_t file;
    VhdlVersion version;
    bool psl;
    std::string_view text;
    syntax::UserIdentifiers defines;
    friend bool operator<(const SourceKey& a, const SourceKey& b) {
        return std::tie(a.file, a.version, a.psl, a.text, a.defines) <
               std::tie(b.file, b.version, b.psl, b.text, b.defines);
    }
};

struct Writer {
    static constexpr bool kReading = false;
    CacheWriter out;
    const FileTable* files = nullptr;
    const Db* db = nullptr;
    std::unordered_map<const void*, uint32_t> shared;  // object to its number, in writing order
    uint32_t shared_count = 0;
};

struct Reader {
    static constexpr bool kReading = true;
    CacheReader in;
    FileTable* files = nullptr;
    const Db* db = nullptr;
    std::vector<std::pair<const char*, std::shared_ptr<void>>> shared;
    std::map<SourceKey, std::shared_ptr<const SourceRecord>> parses;
    uint32_t depth = 0;
    uint32_t id_bound[kIdTables] = {};  // one past the largest id read, per table

    explicit Reader(std::string_view bytes) : in(bytes) {}
    bool failed() const { return in.failed(); }
    void invalid() { in.fail(DecodeError::InvalidValue); }
};

// Counts one level of nesting while it lives.
struct Nest {
    Reader* r = nullptr;
    explicit Nest(Writer&) {}
    explicit Nest(Reader& reader) : r(&reader) {
        if (++r->depth > kMaxNesting) r->invalid();
    }
    ~Nest() {
        if (r) --r->depth;
    }
};

template <class T>
struct Codec;

template <class Ar, class T>
void io_value(Ar& ar, T& v) {
    Codec<std::remove_const_t<T>>::io(ar, const_cast<std::remove_const_t<T>&>(v));
}

// A value read into a fresh object.
template <class T>
T read_value(Reader& r) {
    T v{};
    io_value(r, v);
    return v;
}

template <class T>
    requires std::is_arithmetic_v<T>
struct Codec<T> {
    template <class Ar>
    static void io(Ar& ar, T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if constexpr (Ar::kReading) v = ar.in.boolean();
            else ar.out.boolean(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            if constexpr (Ar::kReading) v = static_cast<T>(ar.in.f64());
            else ar.out.f64(v);
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) <= 4) {
            if constexpr (Ar::kReading) {
                uint32_t x = ar.in.u32();
                if (x > std::numeric_limits<T>::max()) ar.invalid();
                v = static_cast<T>(x);
            } else {
                ar.out.u32(v);
            }
        } else if constexpr (std::is_unsigned_v<T>) {
            if constexpr (Ar::kReading) v = ar.in.u64();
            else ar.out.u64(v);
        } else {
            if constexpr (Ar::kReading) {
                int64_t x = ar.in.i64();
                if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
                    ar.invalid();
                v = static_cast<T>(x);
            } else {
                ar.out.i64(v);
            }
        }
    }
};

template <class E>
    requires std::is_enum_v<E>
struct Codec<E> {
    static_assert(kEnumCount<E> > 0, "add the enumeration to VEXA_CACHE_ENUMS");
    template <class Ar>
    static void io(Ar& ar, E& v) {
        if constexpr (Ar::kReading) {
            uint32_t x = ar.in.u32();
            if (!enum_value_valid<E>(x)) ar.invalid();
            else v = static_cast<E>(x);
        } else {
            ar.out.u32(static_cast<uint32_t>(v));
        }
    }
};

// An id as its value plus one, 0 being none.
template <class Tag>
struct Codec<Id32<Tag>> {
    template <class Ar>
    static void io(Ar& ar, Id32<Tag>& v) {
        if constexpr (Ar::kReading) {
            uint32_t raw = ar.in.u32();
            v = Id32<Tag>(raw - 1);
            if (raw != 0) {
                uint32_t& bound = ar.id_bound[id_table<Tag>()];
                bound = std::max(bound, raw);
            }
        } else {
            ar.out.u32(v.value + 1);
        }
    }
};

template <class IdT>
struct Codec<OptionalId<IdT>> {
    template <class Ar>
    static void io(Ar& ar, OptionalId<IdT>& v) {
        IdT id = v ? *v : IdT::none();
        io_value(ar, id);
        if constexpr (Ar::kReading) v = id.valid() ? OptionalId<IdT>(id) : OptionalId<IdT>();
    }
};

template <>
struct Codec<std::string> {
    template <class Ar>
    static void io(Ar& ar, std::string& v) {
        if constexpr (Ar::kReading) v = std::string(ar.in.bytes());
        else ar.out.text(v);
    }
};

template <class T>
struct Codec<std::optional<T>> {
    template <class Ar>
    static void io(Ar& ar, std::optional<T>& v) {
        if constexpr (Ar::kReading) {
            if (ar.in.option_tag()) io_value(ar, v.emplace());
        } else {
            ar.out.boolean(v.has_value());
            if (v) io_value(ar, *v);
        }
    }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
    template <class Ar>
    static void io(Ar& ar, std::pair<A, B>& v) {
        io_value(ar, v.first);
        io_value(ar, v.second);
    }
};

// A list: its count, then the items; reading reserves at most 1 MiB before the items arrive.
template <class Ar, class List, class Item, class Add>
void list_io(Ar& ar, List& list, uint64_t size, Add&& add) {
    if constexpr (Ar::kReading) {
        uint64_t n = ar.in.count();
        if constexpr (requires { list.reserve(uint32_t{}); })
            list.reserve(static_cast<uint32_t>(reservation_count(n, sizeof(Item))));
        for (uint64_t i = 0; i < n && !ar.failed(); ++i) {
            Item item{};
            io_value(ar, item);
            add(std::move(item));
        }
    } else {
        ar.out.u64(size);
        for (const auto& item : list) io_value(ar, item);
    }
}

template <class T>
struct Codec<std::vector<T>> {
    template <class Ar>
    static void io(Ar& ar, std::vector<T>& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if constexpr (Ar::kReading) {
                uint64_t n = ar.in.count();
                v.reserve(reservation_count(n, 1));
                for (uint64_t i = 0; i < n && !ar.failed(); ++i) v.push_back(ar.in.boolean());
            } else {
                ar.out.u64(v.size());
                for (bool b : v) ar.out.boolean(b);
            }
        } else {
            list_io<Ar, std::vector<T>, T>(ar, v, v.size(),
                                           [&](T&& x) { v.push_back(std::move(x)); });
        }
    }
};
template <class T, uint32_t N>
struct Codec<SmallVec<T, N>> {
    template <class Ar>
    static void io(Ar& ar, SmallVec<T, N>& v) {
        list_io<Ar, SmallVec<T, N>, T>(ar, v, v.size(), [&](T&& x) { v.push_back(x); });
    }
};
template <class T>
struct Codec<ThinVec<T>> {
    template <class Ar>
    static void io(Ar& ar, ThinVec<T>& v) {
        list_io<Ar, ThinVec<T>, T>(ar, v, v.size(), [&](T&& x) { v.push_back(std::move(x)); });
    }
};
template <class T>
struct Codec<IdVec<T>> {
    template <class Ar>
    static void io(Ar& ar, IdVec<T>& v) {
        list_io<Ar, IdVec<T>, T>(ar, v, v.size(), [&](T&& x) { v.push_back(x); });
    }
};
template <class T, class IdT, uint32_t S>
struct Codec<StableVector<T, IdT, S>> {
    template <class Ar>
    static void io(Ar& ar, StableVector<T, IdT, S>& v) {
        if constexpr (Ar::kReading && std::is_trivially_copyable_v<T>) {
            // In one run, so that every run the stored table held lies in one block again.
            std::vector<T> items;
            list_io<Ar, std::vector<T>, T>(ar, items, 0,
                                           [&](T&& x) { items.push_back(x); });
            if (!ar.failed()) v.append_run(items);
        } else if constexpr (Ar::kReading) {
            uint64_t n = ar.in.count();
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) {
                T item{};
                io_value(ar, item);
                v.push_back(std::move(item));
            }
        } else {
            ar.out.u64(v.size());
            for (uint32_t i = 0; i < v.size(); ++i) io_value(ar, v[IdT(i)]);
        }
    }
};

template <class... Ts>
struct Codec<std::variant<Ts...>> {
    using V = std::variant<Ts...>;
    template <class Ar, size_t I>
    static void read_alternative(Ar& ar, V& v) {
        io_value(ar, v.template emplace<I>());
    }
    template <class Ar, size_t... I>
    static void read_index(Ar& ar, V& v, uint32_t i, std::index_sequence<I...>) {
        using Fn = void (*)(Ar&, V&);
        static constexpr Fn kRead[] = {&read_alternative<Ar, I>...};
        kRead[i](ar, v);
    }
    template <class Ar>
    static void io(Ar& ar, V& v) {
        Nest nest(ar);
        if constexpr (Ar::kReading) {
            uint32_t i = ar.in.index(sizeof...(Ts));
            if (ar.failed()) return;
            read_index(ar, v, i, std::index_sequence_for<Ts...>{});
        } else {
            ar.out.u32(static_cast<uint32_t>(v.index()));
            std::visit([&](auto& x) { io_value(ar, x); }, v);
        }
    }
};
// Boxes: a presence byte, then the value.
template <class Ar, class T, class Box, class Make>
void box_io(Ar& ar, Box& b, Make&& make) {
    Nest nest(ar);
    if constexpr (Ar::kReading) {
        if (!ar.in.option_tag()) return;
        T value{};
        io_value(ar, value);
        make(std::move(value));
    } else {
        ar.out.boolean(static_cast<bool>(b));
        if (b) io_value(ar, *b);
    }
}
template <class T>
struct Codec<Box<T>> {
    template <class Ar>
    static void io(Ar& ar, Box<T>& b) {
        box_io<Ar, T>(ar, b, [&](T&& v) { b = Box<T>(std::move(v)); });
    }
};
template <class T>
struct Codec<DeclBox<T>> {
    template <class Ar>
    static void io(Ar& ar, DeclBox<T>& b) {
        box_io<Ar, T>(ar, b, [&](T&& v) { b = DeclBox<T>(std::move(v)); });
    }
};

// Shared records: 0 none, 1 a new record (numbered once written), 2 + n the record numbered n.
template <class T>
void shared_content(Writer& w, const T& v);
template <class T>
std::shared_ptr<T> shared_content(Reader& r);

template <class T>
struct Codec<std::shared_ptr<T>> {
    using U = std::remove_const_t<T>;
    template <class Ar>
    static void io(Ar& ar, std::shared_ptr<T>& p) {
        Nest nest(ar);
        if constexpr (Ar::kReading) {
            uint32_t tag = ar.in.u32();
            if (tag == 0 || ar.failed()) return;
            if (tag == 1) {
                std::shared_ptr<U> made = shared_content<U>(ar);
                if (ar.failed()) return;
                ar.shared.emplace_back(&TypeKey<U>::key, made);
                p = std::move(made);
                return;
            }
            uint32_t n = tag - 2;
            if (n >= ar.shared.size() || ar.shared[n].first != &TypeKey<U>::key) {
                ar.invalid();
                return;
            }
            p = std::static_pointer_cast<U>(ar.shared[n].second);
        } else {
            if (!p) {
                ar.out.u32(0);
                return;
            }
            if (auto it = ar.shared.find(p.get()); it != ar.shared.end()) {
                ar.out.u32(it->second + 2);
                return;
            }
            ar.out.u32(1);
            shared_content<U>(ar, *p);
            ar.shared.emplace(p.get(), ar.shared_count++);
        }
    }
};

template <class T>
void shared_content(Writer& w, const T& v) {
    io_value(w, v);
}
template <class T>
std::shared_ptr<T> shared_content(Reader& r) {
    auto p = std::make_shared<T>();
    io_value(r, *p);
    return p;
}

// A parsed source: its file, version, PSL flag, defines and text (the file table's when it is
// the same), parsed again on reading; equal sources share one parse.
template <>
void shared_content<SourceRecord>(Writer& w, const SourceRecord& s) {
    io_value(w, s.file);
    io_value(w, s.version);
    io_value(w, s.psl_comments);
    io_value(w, s.defines);
    const bool same = s.file.value < w.files->size() && w.files->text(s.file) == s.text;
    w.out.boolean(same);
    if (!same) w.out.text(s.text ? std::string_view(*s.text) : std::string_view());
}
template <>
std::shared_ptr<SourceRecord> shared_content<SourceRecord>(Reader& r) {
    FileId file = read_value<FileId>(r);
    auto version = read_value<VhdlVersion>(r);
    bool psl = read_value<bool>(r);
    auto defines = read_value<syntax::UserIdentifiers>(r);
    bool same = r.in.boolean();
    std::shared_ptr<const std::string> text;
    if (same) {
        if (file.value >= r.files->size()) r.invalid();
        else text = r.files->text(file);
    } else {
        text = std::make_shared<const std::string>(r.in.bytes());
    }
    if (r.failed()) return nullptr;
    SourceKey key{file.value, version, psl, *text, defines};
    if (auto it = r.parses.find(key); it != r.parses.end())
        return std::const_pointer_cast<SourceRecord>(it->second);
    auto record = std::make_shared<SourceRecord>();
    syntax::ParsedFile parsed = syntax::parse_design_file(*text, version, defines, psl);
    record->text = text;
    record->defines = std::move(defines);
    record->tree = std::move(parsed.tree);
    record->file = file;
    record->psl_comments = psl;
    record->version = version;
    key.text = *record->text;
    r.parses.emplace(std::move(key), record);
    return record;
}

// Hash tables: the capacity, then the entries from the first free slot on, round the table;
// put back into a table of that capacity in that order, they take the same places, so the
// table iterates as the stored one did.
template <class Table>
uint32_t first_free_slot(const Table& t) {
    uint32_t expect = 0;
    for (auto it = t.begin(); it != t.end(); ++it, ++expect)
        if (it.index() != expect) return expect;
    return expect;
}
template <class Table, class F>
void for_each_round(const Table& t, F&& f) {
    const uint32_t free = first_free_slot(t);
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it.index() >= free) f(*it);
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it.index() < free) f(*it);
}
// Room for n entries that gives exactly `capacity`, when it is one the table can have and not
// far beyond what n entries need.
template <class Table>
bool reserve_capacity(Table& t, uint32_t capacity, uint64_t n, uint32_t load) {
    if (capacity == 0) return n == 0;
    if (n * 8 > uint64_t(capacity) * load) return false;
    const uint64_t want = uint64_t(capacity) * load / 8;
    if (want > n * 4 + 64) return false;
    t.reserve(static_cast<uint32_t>(want));
    return t.capacity() == capacity;
}

template <class K, class V, uint32_t L>
struct Codec<HashMap<K, V, L>> {
    template <class Ar>
    static void io(Ar& ar, HashMap<K, V, L>& m) {
        if constexpr (Ar::kReading) {
            uint32_t capacity = ar.in.u32();
            uint64_t n = ar.in.count();
            std::vector<std::pair<K, V>> entries;
            entries.reserve(reservation_count(n, sizeof(std::pair<K, V>)));
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) {
                entries.emplace_back();
                io_value(ar, entries.back().first);
                io_value(ar, entries.back().second);
            }
            if (ar.failed()) return;
            if (!reserve_capacity(m, capacity, n, L)) return ar.invalid();
            for (auto& [k, v] : entries)
                if (!m.try_emplace(std::move(k), std::move(v)).second) return ar.invalid();
            if (m.capacity() != capacity) ar.invalid();
        } else {
            ar.out.u32(m.capacity());
            ar.out.u64(m.size());
            for_each_round(m, [&](const auto& kv) {
                io_value(ar, kv.first);
                io_value(ar, kv.second);
            });
        }
    }
};
template <class K>
struct Codec<HashSet<K>> {
    template <class Ar>
    static void io(Ar& ar, HashSet<K>& s) {
        if constexpr (Ar::kReading) {
            uint32_t capacity = ar.in.u32();
            uint64_t n = ar.in.count();
            std::vector<K> keys;
            keys.reserve(reservation_count(n, sizeof(K)));
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) keys.push_back(read_value<K>(ar));
            if (ar.failed()) return;
            if (!reserve_capacity(s, capacity, n, platform::kUsualLoad)) return ar.invalid();
            for (K& k : keys)
                if (!s.insert(std::move(k)).second) return ar.invalid();
            if (s.capacity() != capacity) ar.invalid();
        } else {
            ar.out.u32(s.capacity());
            ar.out.u64(s.size());
            for_each_round(s, [&](const K& k) { io_value(ar, k); });
        }
    }
};

// A region's name map: each name with its declarations, in the map's order.
template <class K, class V>
struct Codec<IdListMap<K, V>> {
    template <class Ar>
    static void io(Ar& ar, IdListMap<K, V>& m) {
        if constexpr (Ar::kReading) {
            uint64_t n = ar.in.count();
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) {
                K key = read_value<K>(ar);
                std::vector<V> values = read_value<std::vector<V>>(ar);
                if (ar.failed()) return;
                if (!key.valid() || values.empty() || m.contains(key)) return ar.invalid();
                for (V v : values) m.add(key, v);
            }
        } else {
            uint64_t n = 0;
            m.for_each([&](K, std::span<const V>) { ++n; });
            ar.out.u64(n);
            m.for_each([&](K k, std::span<const V> values) {
                io_value(ar, k);
                ar.out.u64(values.size());
                for (V v : values) io_value(ar, v);
            });
        }
    }
};

// A region. Its name map is, as a rule, its declarations added in order under their names, less
// some hidden since: then only the positions of those left out are stored, and adding the rest
// in order gives the map its layout again. Another map is stored as the (name, declaration)
// pairs in the order that builds it again: by declaration when that does, else its own order.
template <>
struct Codec<Region> {
    using Names = IdListMap<Symbol, DeclId>;
    using Pairs = std::vector<std::pair<Symbol, DeclId>>;
    static Pairs entries(const Names& m) {
        Pairs out;
        m.for_each([&](Symbol k, std::span<const DeclId> v) {
            for (DeclId d : v) out.emplace_back(k, d);
        });
        return out;
    }
    static Names from_decls(const Db& db, const Region& r, std::span<const uint32_t> skipped) {
        Names m;
        size_t next_skip = 0;
        for (uint32_t i = 0; i < r.decls.size(); ++i) {
            if (next_skip < skipped.size() && skipped[next_skip] == i) {
                ++next_skip;
                continue;
            }
            m.add(db.decls[r.decls[i]].name, r.decls[i]);
        }
        return m;
    }
    static Names from_pairs(const Pairs& pairs) {
        Names m;
        for (const auto& [k, d] : pairs) m.add(k, d);
        return m;
    }
    // A table of `cap` slots filled as stored; each name must then be found where it lies.
    static void read_table(Reader& ar, Names& names) {
        const uint32_t cap = ar.in.u32();
        const uint32_t size = ar.in.u32();
        if (ar.failed()) return;
        if (cap < 8 || (cap & (cap - 1)) != 0 || uint64_t(size) * 8 > uint64_t(cap) * 7 ||
            cap > 4 * uint64_t(size) + 64 || size > ar.in.left())
            return ar.invalid();
        // The large form, emptied and given the stored capacity.
        for (uint32_t i = 0; i <= NameMap::kSmall; ++i) names.add(Symbol(i), DeclId(0));
        NamesTable& t = *(names.*member_of(NamesBig{}))();
        t = NamesTable();
        (t.*member_of(NamesTable_rehash{}))(cap);
        Symbol* keys = t.*member_of(NamesTable_keys_{});
        auto* lists = reinterpret_cast<NamesList*>(t.*member_of(NamesTable_vals_{}));
        std::vector<std::pair<Symbol, uint32_t>> placed;
        placed.reserve(size);
        for (uint32_t n = 0; n < size && !ar.failed(); ++n) {
            const uint32_t slot = ar.in.u32();
            const Symbol key = read_value<Symbol>(ar);
            const uint64_t count = ar.in.count();
            if (ar.failed()) return;
            if (slot >= cap || keys[slot].valid() || !key.valid() || count == 0)
                return ar.invalid();
            keys[slot] = key;
            ::new (static_cast<void*>(&lists[slot])) NamesList();
            t.*member_of(NamesTable_size_{}) += 1;
            for (uint64_t i = 0; i < count && !ar.failed(); ++i)
                lists[slot].push_back(read_value<DeclId>(ar));
            placed.emplace_back(key, slot);
        }
        for (const auto& [key, slot] : placed)
            if (names.find(key).data() != lists[slot].span().data()) return ar.invalid();
    }

    template <class Ar>
    static void io(Ar& ar, Region& r) {
        io_value(ar, r.kind);
        io_value(ar, r.parent);
        io_value(ar, r.completes);
        io_value(ar, r.decls);
        io_value(ar, r.clauses);
        if constexpr (Ar::kReading) {
            const uint32_t form = ar.in.index(3);
            if (form == 2) return read_table(ar, r.names);
            if (form == 1) {
                auto pairs = read_value<Pairs>(ar);
                if (ar.failed()) return;
                for (const auto& [k, d] : pairs)
                    if (!k.valid()) return ar.invalid();
                r.names = from_pairs(pairs);
                return;
            }
            auto skipped = read_value<std::vector<uint32_t>>(ar);
            if (ar.failed()) return;
            for (size_t i = 0; i < skipped.size(); ++i)
                if (skipped[i] >= r.decls.size() || (i > 0 && skipped[i] <= skipped[i - 1]))
                    return ar.invalid();
            for (DeclId d : r.decls)
                if (d.value >= ar.db->decls.size() || !ar.db->decls[d].name.valid())
                    return ar.invalid();
            r.names = from_decls(*ar.db, r, skipped);
        } else {
            std::vector<uint32_t> skipped;
            for (uint32_t i = 0; i < r.decls.size(); ++i) {
                const DeclId d = r.decls[i];
                std::span<const DeclId> under = r.names.find(ar.db->decls[d].name);
                if (std::find(under.begin(), under.end(), d) == under.end()) skipped.push_back(i);
            }
            const Pairs own = entries(r.names);
            const bool derived = entries(from_decls(*ar.db, r, skipped)) == own;
            if (derived) {
                ar.out.byte(0);
                io_value(ar, skipped);
                return;
            }
            if (!r.names.is_small()) {
                // The table slot by slot: its layout comes from its history.
                ar.out.byte(2);
                const NamesTable& t = *(r.names.*member_of(NamesBig{}))();
                const uint32_t cap = t.*member_of(NamesTable_cap_{});
                const Symbol* keys = t.*member_of(NamesTable_keys_{});
                const auto* lists =
                    reinterpret_cast<const NamesList*>(t.*member_of(NamesTable_vals_{}));
                ar.out.u32(cap);
                ar.out.u32(t.*member_of(NamesTable_size_{}));
                for (uint32_t i = 0; i < cap; ++i) {
                    if (!keys[i].valid()) continue;
                    ar.out.u32(i);
                    io_value(ar, keys[i]);
                    std::span<const DeclId> values = lists[i].span();
                    ar.out.u64(values.size());
                    for (DeclId d : values) io_value(ar, d);
                }
                return;
            }
            ar.out.byte(1);
            io_value(ar, own);
        }
    }
};

template <>
struct Codec<SymbolTable> {
    template <class Ar>
    static void io(Ar& ar, SymbolTable& t) {
        if constexpr (Ar::kReading) {
            uint64_t n = ar.in.count();
            std::vector<std::string_view> texts;
            texts.reserve(reservation_count(n, sizeof(std::string_view)));
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) texts.push_back(ar.in.bytes());
            if (ar.failed()) return;
            for (std::string_view s : texts) t.append_unmapped(s);
            for (uint32_t i = 0; i < texts.size(); ++i) t.map_insert(texts[i], Symbol(i));
        } else {
            ar.out.u64(t.size());
            for (uint32_t i = 0; i < t.size(); ++i) ar.out.text(t.text(Symbol(i)));
        }
    }
};

template <>
struct Codec<NameReferences> {
    template <class Ar>
    static void io(Ar& ar, NameReferences& refs) {
        if constexpr (Ar::kReading) {
            uint64_t n = ar.in.count();
            for (uint64_t i = 0; i < n && !ar.failed(); ++i) {
                NameReference r = read_value<NameReference>(ar);
                if (ar.failed()) return;
                if (!refs.fits_after(r.start) || r.end < r.start) return ar.invalid();
                refs.push_back(r);
            }
        } else {
            ar.out.u64(refs.size());
            for (const NameReference& r : refs) io_value(ar, r);
        }
    }
};

template <>
struct Codec<ExprStore> {
    template <class Ar>
    static void io(Ar& ar, ExprStore& s) {
        std::apply([&](auto&... table) { (io_value(ar, table), ...); },
                   ExprStoreAccess::tables(s));
    }
};

template <class T>
    requires(kFields<T> >= 0)
struct Codec<T> {
    template <class Ar>
    static void io(Ar& ar, T& v) {
        std::apply([&](auto&... field) { (io_value(ar, field), ...); },
                   tie_fields<kFields<T>>(v));
    }
};

// ---------------------------------------------------------------------------------------------
// The file

// The texts of the LRM sections of restored diagnostics, kept for the life of the process.
const char* lasting_section(std::string_view text) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> texts;
    std::lock_guard guard(lock);
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.emplace(text).first;
    return it->c_str();
}

template <class Ar>
void diagnostics_io(Ar& ar, std::vector<RecordedDiagnostic>& list) {
    auto one = [&](RecordedDiagnostic& d) {
        io_value(ar, d.file);
        io_value(ar, d.diagnostic.level);
        io_value(ar, d.diagnostic.rule);
        io_value(ar, d.diagnostic.span);
        io_value(ar, d.diagnostic.message);
        io_value(ar, d.diagnostic.help);
        if constexpr (Ar::kReading) {
            if (ar.in.option_tag()) d.diagnostic.lrm = lasting_section(ar.in.bytes());
        } else {
            ar.out.boolean(d.diagnostic.lrm != nullptr);
            if (d.diagnostic.lrm) ar.out.text(d.diagnostic.lrm);
        }
    };
    if constexpr (Ar::kReading) {
        uint64_t n = ar.in.count();
        list.reserve(reservation_count(n, sizeof(RecordedDiagnostic)));
        for (uint64_t i = 0; i < n && !ar.failed(); ++i) one(list.emplace_back());
    } else {
        ar.out.u64(list.size());
        for (RecordedDiagnostic& d : list) one(d);
    }
}

template <size_t I, class Ar>
void db_field_io(Ar& ar, Db& db) {
    constexpr auto field = std::get<I>(kDbFields);
    if constexpr (field.stored) io_value(ar, db.*(field.member));
}
template <class Ar, size_t... I>
void db_fields_io(Ar& ar, Db& db, std::index_sequence<I...>) {
    (db_field_io<I>(ar, db), ...);
}
template <class Ar>
void db_io(Ar& ar, Db& db) {
    db_fields_io(ar, db, std::make_index_sequence<std::tuple_size_v<decltype(kDbFields)>>{});
}

// Whether every id read lies in its table.
bool ids_in_range(const Reader& r, const Design& d) {
    const Db& db = d.db;
    const uint32_t sizes[kIdTables] = {
        db.symbols.size(),       db.types.size(),           db.decls.size(),
        db.regions.size(),       db.libraries.size(),       d.files.size(),
        db.exprs.node_count(),   db.exprs.range_count(),    db.statement_parts.size(),
        db.region_clauses.size()};
    for (int i = 0; i < kIdTables; ++i)
        if (r.id_bound[i] > sizes[i]) return false;
    return db.file_paths.size() == d.files.size();
}

// Whether every operand of the expression store lies in its table, each node's operands were
// made before it (so that no expression contains itself), and every run lies in its table.
bool expr_store_valid(const Db& db) {
    auto [nodes, ranges, lists, words, elements, choices, arms] =
        ExprStoreAccess::tables(const_cast<ExprStore&>(db.exprs));
    const uint32_t n_types = db.types.size(), n_decls = db.decls.size();
    auto type_ok = [&](uint32_t t) { return t == UINT32_MAX || t < n_types; };
    auto run_ok = [](uint32_t first, uint32_t count, uint32_t size) {
        return uint64_t(first) + count <= size;
    };
    for (uint32_t i = 0; i < ranges.size(); ++i) {
        const AnalyzedRange& r = ranges[RangeId(i)];
        if (!type_ok(r.ty.value)) return false;
        bool ok = true;
        switch (r.kind) {
            case RangeKind::Explicit: ok = r.a < nodes.size() && r.b < nodes.size(); break;
            case RangeKind::ArrayAttribute:
            case RangeKind::RangeRecord: ok = r.a < nodes.size(); break;
            case RangeKind::TypeRange: ok = r.a < n_types; break;
        }
        if (!ok) return false;
    }
    // The expressions a range names, all below `bound`.
    auto range_below = [&](uint32_t r, uint32_t bound) {
        if (r >= ranges.size()) return false;
        const AnalyzedRange& x = ranges[RangeId(r)];
        switch (x.kind) {
            case RangeKind::Explicit: return x.a < bound && x.b < bound;
            case RangeKind::ArrayAttribute:
            case RangeKind::RangeRecord: return x.a < bound;
            case RangeKind::TypeRange: return true;
        }
        return false;
    };
    auto list_below = [&](uint32_t first, uint32_t count, uint32_t bound) {
        if (!run_ok(first, count, lists.size())) return false;
        for (ExprId e : lists.run(first, count))
            if (e.valid() && e.value >= bound) return false;
        return true;
    };
    auto choices_below = [&](ChoiceList c, uint32_t bound) {
        if (!run_ok(c.first, c.count, choices.size())) return false;
        for (const Choice& x : choices.run(c.first, c.count)) {
            if (x.kind == ChoiceKind::Expr && x.raw >= bound) return false;
            if (x.kind == ChoiceKind::Range && !range_below(x.raw, bound)) return false;
        }
        return true;
    };
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        const AnalyzedExpr& e = nodes[ExprId(i)];
        if (!type_ok(e.ty.value)) return false;
        auto below = [&](uint32_t x) { return x < i; };
        auto below_or_none = [&](uint32_t x) { return x == UINT32_MAX || x < i; };
        bool ok = true;
        switch (e.kind) {
            case AnalyzedExprKind::Literal:
                if (e.sub > static_cast<uint8_t>(LiteralKind::Null)) return false;
                if (static_cast<LiteralKind>(e.sub) == LiteralKind::String)
                    ok = run_ok(e.a, e.b, words.size());
                break;
            case AnalyzedExprKind::Name: ok = e.a < n_decls; break;
            case AnalyzedExprKind::Call:
                ok = e.a < n_decls && list_below(e.b, e.c, i) && below_or_none(e.d);
                break;
            case AnalyzedExprKind::Index:
                ok = below(e.a) && list_below(e.b, e.c, i);
                break;
            case AnalyzedExprKind::Slice: ok = below(e.a) && range_below(e.b, i); break;
            case AnalyzedExprKind::Field:
            case AnalyzedExprKind::Deref:
            case AnalyzedExprKind::Qualified:
            case AnalyzedExprKind::Convert: ok = below(e.a); break;
            case AnalyzedExprKind::Aggregate:
                ok = run_ok(e.a, e.b, elements.size());
                for (uint32_t k = 0; ok && k < e.b; ++k) {
                    const AggregateElement& x = elements[e.a + k];
                    ok = below(x.value.value) && choices_below(x.choices, i);
                }
                break;
            case AnalyzedExprKind::Attr:
                if (e.sub >= kAttrKindCount) return false;
                switch (static_cast<AttrPrefixKind>(e.sub2)) {
                    case AttrPrefixKind::Type: ok = e.a < n_types; break;
                    case AttrPrefixKind::Value: ok = below(e.a); break;
                    case AttrPrefixKind::Entity: ok = e.a < n_decls; break;
                    default: return false;
                }
                ok = ok && below_or_none(e.b);
                break;
            case AnalyzedExprKind::Allocator:
                ok = below_or_none(e.a) && type_ok(e.b);
                break;
            case AnalyzedExprKind::Conditional:
                ok = run_ok(e.a, e.b, arms.size()) && below(e.c);
                for (uint32_t k = 0; ok && k < e.b; ++k)
                    ok = below(arms[e.a + k].condition.value) && below(arms[e.a + k].value.value);
                break;
            case AnalyzedExprKind::External:
                if (e.sub > static_cast<uint8_t>(ObjectClass::File)) return false;
                ok = e.a < db.symbols.size() && list_below(e.b, e.c, i);
                break;
            case AnalyzedExprKind::ParamConversion:
                ok = below(e.a) && below(e.b) && below(e.c);
                break;
            case AnalyzedExprKind::FormalValue: break;
        }
        if (!ok) return false;
    }
    return true;
}

// Whether every syntax node a record names lies in the tree parsed again for it.
bool syntax_nodes_valid(const Db& db) {
    auto in = [](const std::shared_ptr<const SourceRecord>& tree, uint32_t node) {
        return !tree || node < tree->tree.nodes.size();
    };
    auto defaults_in = [&](const std::shared_ptr<const SourceRecord>& tree,
                           const FormalSubprogramDefaults& defaults) {
        for (const auto& [formal, d] : defaults)
            if (d.kind == FormalDefaultKind::Named && !in(tree, d.node)) return false;
        return true;
    };
    for (const auto& [decl, t] : db.generic_subprograms)
        if (t && (!in(t->decl_tree, t->decl_node) || !in(t->body_tree, t->body_node) ||
                  !defaults_in(t->decl_tree, t->defaults)))
            return false;
    for (const auto& [decl, t] : db.generic_protected_types)
        if (t && (!in(t->decl_tree, t->decl_node) || !in(t->body_tree, t->body_node) ||
                  !defaults_in(t->decl_tree, t->defaults)))
            return false;
    for (const auto& [decl, t] : db.generic_packages)
        if (t && (!in(t->tree, t->decl_node) || !in(t->body_tree, t->body_node) ||
                  !defaults_in(t->tree, t->defaults)))
            return false;
    for (const auto* table : {&db.generic_entities, &db.generic_components})
        for (const auto& [decl, t] : *table) {
            if (!t) continue;
            if (!in(t->tree, t->node) || !defaults_in(t->tree, t->defaults)) return false;
            for (const GenericEntityArchitecture& a : t->architectures)
                if (!in(a.tree, a.node)) return false;
        }
    for (const auto& [decl, b] : db.deferred_bodies)
        if (!in(b.tree, b.node)) return false;
    for (const auto& [key, v] : db.vunit_sources)
        if (!in(v.file, v.node)) return false;
    return true;
}

uint64_t checksum(std::string_view bytes) { return platform::hash_bytes(bytes.data(), bytes.size()); }

}  // namespace

bool valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const uint8_t b = *p++;
        if (b < 0x80) continue;
        int more;
        uint32_t cp, min;
        if ((b & 0xE0) == 0xC0) more = 1, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) more = 2, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) more = 3, cp = b & 0x07, min = 0x10000;
        else return false;
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        p += more;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

std::string program_fingerprint() {
    static const std::string fingerprint = [] {
        uint64_t ns = 0;
        if (std::optional<std::string> exe = platform::executable_path())
            if (auto t = platform::modification_time_ns(*exe)) ns = *t;
        const std::string layouts = layout_signature();
        return fmt::format("0.8.0 {} {}-{:016x}", ns, VEXA_BUILD_COMMIT,
                           platform::hash_bytes(layouts.data(), layouts.size()));
    }();
    return fingerprint;
}

std::string cache_temporary_path(std::string_view target, uint64_t pid, uint64_t counter) {
    const std::string name = fmt::format("{}-{}.tmp", pid, counter);
    const size_t slash = target.rfind('/');
    const std::string_view last =
        slash == std::string_view::npos ? target : target.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return std::string(target);
    const size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return fmt::format("{}.{}", target, name);
    return fmt::format("{}{}", target.substr(0, target.size() - last.size() + dot + 1), name);
}

std::string encode_analysis(const Design& design, std::span<const RecordedDiagnostic> shown,
                            std::string_view fingerprint) {
    Writer w;
    w.files = &design.files;
    w.db = &design.db;
    Design& d = const_cast<Design&>(design);  // the writer only reads
    // The fingerprint, room for the checksum, then the rest, in the one buffer (the whole is
    // some times the sources' size: room for that saves the copies of growing it).
    size_t text_bytes = 0;
    for (uint32_t i = 0; i < design.files.size(); ++i) text_bytes += design.files.entry(FileId(i)).text->size();
    w.out.bytes.reserve(text_bytes * 4 + (size_t{1} << 16));
    w.out.text(fingerprint);
    const size_t sum_at = w.out.bytes.size();
    w.out.bytes.append(8, '\0');
    io_value(w, d.default_version);
    io_value(w, d.overrides.entries);
    io_value(w, d.overrides.compat);
    {
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        w.out.text(ec ? std::string() : here.string());
    }
    w.out.u64(d.files.size());
    for (uint32_t i = 0; i < d.files.size(); ++i) {
        SourceFile f = d.files.entry(FileId(i));
        w.out.text(f.path);
        w.out.text(*f.text);
        w.out.boolean(f.psl_comments);
    }
    io_value(w, d.file_order);
    std::vector<std::pair<FileId, VhdlVersion>> versions(d.file_versions.begin(),
                                                         d.file_versions.end());
    io_value(w, versions);
    std::vector<RecordedDiagnostic> rows(shown.begin(), shown.end());
    diagnostics_io(w, rows);
    diagnostics_io(w, d.diagnostics);
    db_io(w, d.db);

    const uint64_t sum = checksum(std::string_view(w.out.bytes).substr(sum_at + 8));
    for (int i = 0; i < 8; ++i) w.out.bytes[sum_at + i] = static_cast<char>(sum >> (8 * i));
    return std::move(w.out.bytes);
}

std::expected<LoadedAnalysis, DecodeError> decode_analysis(std::string_view bytes,
                                                           std::string_view fingerprint) {
    {
        CacheReader head(bytes);
        std::string_view stored = head.bytes();
        if (head.failed()) return std::unexpected(*head.error());
        if (stored != fingerprint) return std::unexpected(DecodeError::InvalidValue);
        uint64_t sum = 0;
        for (int i = 0; i < 8; ++i) sum |= uint64_t(head.byte()) << (8 * i);
        if (head.failed()) return std::unexpected(*head.error());
        bytes = bytes.substr(bytes.size() - head.left());
        if (checksum(bytes) != sum) return std::unexpected(DecodeError::InvalidValue);
    }
    Reader r(bytes);
    LoadedAnalysis loaded;
    loaded.design = std::make_unique<Design>();
    Design& d = *loaded.design;
    r.files = &d.files;
    r.db = &d.db;
    io_value(r, d.default_version);
    io_value(r, d.overrides.entries);
    io_value(r, d.overrides.compat);
    loaded.folder = std::string(r.in.bytes());
    const uint64_t nfiles = r.in.count();
    for (uint64_t i = 0; i < nfiles && !r.failed(); ++i) {
        std::string_view path = r.in.bytes();
        std::string_view text = r.in.bytes();
        bool psl = r.in.boolean();
        if (!r.failed()) d.files.add(std::string(path), std::string(text), psl);
    }
    io_value(r, d.file_order);
    auto versions = read_value<std::vector<std::pair<FileId, VhdlVersion>>>(r);
    for (const auto& [file, version] : versions)
        if (!d.file_versions.emplace(file, version).second) r.invalid();
    diagnostics_io(r, loaded.shown);
    diagnostics_io(r, d.diagnostics);
    db_io(r, d.db);
    if (!r.failed() && (!r.in.at_end() || !ids_in_range(r, d) || !expr_store_valid(d.db) ||
                           !syntax_nodes_valid(d.db)))
        r.invalid();
    if (r.failed()) return std::unexpected(*r.in.error());
    return loaded;
}

std::string with_fresh_checksum(std::string bytes) {
    CacheReader head(bytes);
    head.bytes();
    if (head.failed() || head.left() < 8) return bytes;
    const size_t at = bytes.size() - head.left();
    const uint64_t sum = checksum(std::string_view(bytes).substr(at + 8));
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(sum >> (8 * i));
    return bytes;
}

namespace {

bool same_library_name(std::string_view stored, std::string_view requested) {
    return stored.size() == requested.size() &&
           std::equal(stored.begin(), stored.end(), requested.begin(), [](char a, char b) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(a) == lower(b);
           });
}

}  // namespace

bool analysis_matches(const LoadedAnalysis& loaded, const CacheRequest& request) {
    const Design& d = *loaded.design;
    if (d.default_version != request.default_version) return false;
    if (d.overrides.compat != request.overrides.compat) return false;
    if (d.overrides.entries != request.overrides.entries) return false;
    if (d.file_order.size() != request.sources.size()) return false;
    for (size_t i = 0; i < request.sources.size(); ++i) {
        const CacheSource& s = request.sources[i];
        const auto [file, library] = d.file_order[i];
        SourceFile f = d.files.entry(file);
        if (f.path != s.path || *f.text != s.text) return false;
        auto v = d.file_versions.find(file);
        if ((v == d.file_versions.end() ? d.default_version : v->second) != s.version)
            return false;
        if (!same_library_name(d.db.text(d.db.libraries[library].name), s.library)) return false;
    }
    for (const auto& [file, library] : d.db.record_files) {
        (void)library;
        if (file.value >= d.files.size()) return false;
        SourceFile f = d.files.entry(file);
        auto bytes = platform::read_file(f.path);
        if (!bytes || *bytes != *f.text) return false;
    }
    return true;
}

namespace {

// Whether the files the design loaded from compiled libraries still hold the bytes it read.
bool record_files_unchanged(const Design& d) {
    for (const auto& [file, library] : d.db.record_files) {
        (void)library;
        if (file.value >= d.files.size()) return false;
        SourceFile f = d.files.entry(file);
        auto bytes = platform::read_file(f.path);
        if (!bytes || *bytes != *f.text) return false;
    }
    return true;
}

}  // namespace

std::optional<AnalysisBase> load_analysis_base(const std::string& path, const CacheRequest& request) {
    auto bytes = platform::read_file(path);
    if (!bytes) return std::nullopt;
    auto loaded = decode_analysis(*bytes, program_fingerprint());
    if (!loaded) return std::nullopt;
    const Design& d = *loaded->design;
    if (d.default_version != request.default_version) return std::nullopt;
    if (!request.any_rules && (d.overrides.compat != request.overrides.compat ||
                               d.overrides.entries != request.overrides.entries))
        return std::nullopt;
    if (d.file_order.size() > request.sources.size()) return std::nullopt;
    AnalysisBase base;
    // A relative path names the same file when both folders lead to one place.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    const std::filesystem::path there(loaded->folder);
    const bool moved = !ec && !loaded->folder.empty() && here != there;
    std::vector<std::pair<FileId, std::string>> renamed;
    for (size_t i = 0; i < d.file_order.size(); ++i) {
        const CacheSource& s = request.sources[i];
        const auto [file, library] = d.file_order[i];
        SourceFile f = d.files.entry(file);
        if (f.path != s.path || (moved && std::filesystem::path(s.path).is_relative())) {
            if (!moved) return std::nullopt;
            if ((there / f.path).lexically_normal() != (here / s.path).lexically_normal()) return std::nullopt;
            renamed.emplace_back(file, s.path);
        }
        auto v = d.file_versions.find(file);
        if ((v == d.file_versions.end() ? d.default_version : v->second) != s.version) return std::nullopt;
        if (!same_library_name(d.db.text(d.db.libraries[library].name), s.library)) return std::nullopt;
        if (*f.text != s.text) base.changed.push_back(i);
    }
    if (!record_files_unchanged(d)) return std::nullopt;
    for (auto& [file, path] : renamed) loaded->design->files.replace_path(file, std::move(path));
    base.covered = d.file_order.size();
    base.loaded = std::move(*loaded);
    return base;
}

std::expected<CacheSave, std::string> save_analysis_cache(
    const Design& design, std::span<const RecordedDiagnostic> shown, const std::string& target) {
    for (const RecordedDiagnostic& d : design.diagnostics)
        if (d.diagnostic.level == syntax::DiagLevel::Error) return CacheSave::Skipped;
    for (const RecordedDiagnostic& d : shown)
        if (d.diagnostic.level == syntax::DiagLevel::Error) return CacheSave::Skipped;
    if (!design.db.protected_files.empty()) return CacheSave::Skipped;
    std::string bytes = encode_analysis(design, shown, program_fingerprint());
    static std::atomic<uint64_t> counter{0};
    const std::string tmp =
        cache_temporary_path(target, platform::process_id(), counter.fetch_add(1));
    if (auto written = platform::write_file_replacing(target, tmp, bytes); !written)
        return std::unexpected(fmt::format("cannot access {}: {}", target, written.error().message));
    return CacheSave::Written;
}

std::optional<LoadedAnalysis> load_analysis_cache(const std::string& path,
                                                  const CacheRequest& request) {
    auto bytes = platform::read_file(path);
    if (!bytes) return std::nullopt;
    auto loaded = decode_analysis(*bytes, program_fingerprint());
    if (!loaded || !analysis_matches(*loaded, request)) return std::nullopt;
    return std::move(*loaded);
}

}  // namespace vexa::sema
