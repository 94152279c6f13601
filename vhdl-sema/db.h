#pragma once
// The semantic database: interned names, types, declarations, declarative regions, design
// libraries and the side tables that analyses keep. Tables only grow; records refer to each
// other by 32-bit ids. The order of the fields of `Db` and of its records, and the numbers of
// every enumeration, are the analysis cache's encoding order: do not reorder them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/containers.h"
#include "vhdl-sema/ids.h"
#include "vhdl-sema/predef_op.h"
#include "vhdl-sema/static_value.h"
#include "vhdl-syntax/design_file.h"

namespace vexa::sema {

// Records of other analyses that the database keeps (defined by the modules that build them;
// the database only owns them).
struct SourceRecord;               // one parsed file, shared by everything that keeps syntax
struct StmtBody;                   // the analysed body of a subprogram
struct BlockConfiguration;         // the block configuration of a configuration declaration
struct GenericSubprogramTemplate;  // what instantiating a generic subprogram needs
struct GenericProtectedType;       // what instantiating a generic protected type needs
struct GenericEntityRecord;        // what instantiating an entity with generic types needs
struct GenericPackageTemplate;     // what instantiating a generic package needs
struct InstanceBinding;            // a configuration specification or component configuration
struct GenericInstanceBinding;     // a component instance bound to an entity with generic types

// ---------------------------------------------------------------------------------------------
// Small enumerations

enum class InterfaceKind : uint8_t { None = 0, Generic = 1, Port = 2, Parameter = 3 };

enum class Mode : uint8_t { In = 0, Out = 1, Inout = 2, Buffer = 3, Linkage = 4 };

// The signal kind of a guarded signal.
enum class SignalKind : uint8_t { Bus = 0, Register = 1 };

enum class RegionKind : uint8_t {
    Root = 0,
    Library = 1,
    Package = 2,
    PackageBody = 3,
    Entity = 4,
    Architecture = 5,
    Subprogram = 6,
    Process = 7,
    Block = 8,
    Loop = 9,
    Record = 10,
    Protected = 11,
    Component = 12,
};

// The class of a formal generic type (by the form of its incomplete type definition).
enum class GenericTypeClass : uint8_t {
    Private = 0,   // private
    Scalar = 1,    // <>
    Discrete = 2,  // (<>)
    Integer = 3,   // range <>
    Physical = 4,  // units <>
    Floating = 5,  // range <> . <>
    None = 255,    // none recorded
};


// ---------------------------------------------------------------------------------------------
// Types

// The constraint of a subtype.
enum class ConstraintKind : uint8_t { None = 0, Range = 1, Index = 2, Record = 3 };

struct Constraint;

// One constrained element of a record constraint.
struct RecordElementConstraint {
    uint32_t position = 0;
    Box<Constraint> constraint;
    friend bool operator==(const RecordElementConstraint&,
                           const RecordElementConstraint&) = default;
};

struct Constraint {
    ConstraintKind kind = ConstraintKind::None;
    RangeId range;                                  // Range
    std::vector<std::optional<RangeId>> indexes;    // Index: one per dimension, none when open
    Box<Constraint> element;                        // Index: the element subtype's, when given
    std::vector<RecordElementConstraint> elements;  // Record

    static Constraint none() { return {}; }
    static Constraint of_range(RangeId r);
    static Constraint of_index(std::vector<std::optional<RangeId>> indexes,
                               std::optional<Constraint> element = std::nullopt);
    static Constraint of_record(std::vector<RecordElementConstraint> elements);
    // Record: the constraint of the element at `position`, when constrained.
    const Constraint* record_element(uint32_t position) const;
    friend bool operator==(const Constraint&, const Constraint&) = default;
};

// The resolution indication of a subtype: a function, wrapped in `depth` element levels (one per
// pair of parentheses in the source). Variant 0 Function is depth 0, variant 1 Element is depth >0
// (its boxed resolution being the same with depth - 1).
struct SubtypeResolution {
    uint32_t depth = 0;
    DeclId function;
    bool is_element() const { return depth > 0; }
    friend bool operator==(const SubtypeResolution&, const SubtypeResolution&) = default;
};

struct PhysicalUnit {
    Symbol name;
    int64_t value = 0;  // in primary units
    friend bool operator==(const PhysicalUnit&, const PhysicalUnit&) = default;
};

struct RecordElement {
    Symbol name;
    TypeId type;
    friend bool operator==(const RecordElement&, const RecordElement&) = default;
};

enum class TypeKind : uint8_t {
    Enumeration = 0,
    Integer = 1,
    Floating = 2,
    Physical = 3,
    Array = 4,
    Record = 5,
    Access = 6,
    File = 7,
    Protected = 8,
    Incomplete = 9,
    Generic = 10,
    UniversalInteger = 11,
    UniversalReal = 12,
    Subtype = 13,
};

struct EnumerationDef {
    std::vector<Symbol> literals;  // position order; a character literal keeps its quotes
};
struct IntegerDef {
    int64_t low = 0, high = 0;  // the smaller bound first
};
struct FloatingDef {
    double low = 0, high = 0;
};
struct PhysicalDef {
    int64_t low = 0, high = 0;        // in primary units
    std::vector<PhysicalUnit> units;  // source order, the primary unit first with value 1
};
struct ArrayDef {
    SmallVec<TypeId, 2> indexes;  // one per dimension
    TypeId element;
};
struct RecordDef {
    std::vector<RecordElement> elements;  // declaration order
};
struct AccessDef {
    TypeId designated;
};
struct FileDef {
    TypeId designated;
};
struct ProtectedDef {
    RegionId region;               // the declaration's region
    std::optional<RegionId> body;  // the body's region, once analysed
};
struct IncompleteDef {};
struct GenericDef {};  // a formal generic type; its class is in `generic_type_classes`
struct UniversalIntegerDef {};
struct UniversalRealDef {};
struct SubtypeDef {
    TypeId parent;
    Constraint constraint;
    std::optional<SubtypeResolution> resolution;
};

// The alternative `T` of a variant; a broken invariant when `data` holds another one.
template <class T, class Variant>
auto& checked_alternative(Variant& data, const char* what) {
    auto* p = std::get_if<T>(&data);
    VEXA_CHECK(p != nullptr, what);
    return *p;
}

// Alternatives in `TypeKind` order.
using TypeData = std::variant<EnumerationDef, IntegerDef, FloatingDef, PhysicalDef, ArrayDef,
                              RecordDef, AccessDef, FileDef, ProtectedDef, IncompleteDef,
                              GenericDef, UniversalIntegerDef, UniversalRealDef, SubtypeDef>;

// One type. The kind with its data, then the simple name (the empty text when anonymous).
struct TypeDef {
    TypeData data;
    Symbol name;

    TypeKind kind() const { return static_cast<TypeKind>(data.index()); }
    template <class T>
    const T& as() const {
        return checked_alternative<T>(data, "type is not of the expected kind");
    }
    template <class T>
    T& as() {
        return checked_alternative<T>(data, "type is not of the expected kind");
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
};

// ---------------------------------------------------------------------------------------------
// Declarations

enum class DeclKind : uint8_t {
    Library = 0,
    Package = 1,
    Entity = 2,
    Architecture = 3,
    Component = 4,
    Context = 5,
    Configuration = 6,
    Type = 7,
    Subtype = 8,
    EnumerationLiteral = 9,
    Unit = 10,
    Object = 11,
    ObjectAlias = 12,
    Alias = 13,
    View = 14,
    Subprogram = 15,
    Attribute = 16,
    GroupTemplate = 17,
    Group = 18,
    Label = 19,
    LoopParameter = 20,
};
inline constexpr int kDeclKindCount = 21;

// 0 impure function, 1 pure function, 2 procedure.
enum class Purity : uint8_t { Impure = 0, Pure = 1, Procedure = 2 };

// How a subprogram is implemented.
enum class SubprogramImplKind : uint8_t { None = 0, Body = 1, Predefined = 2 };
struct SubprogramImpl {
    SubprogramImplKind kind = SubprogramImplKind::None;
    PredefOp op = PredefOp::Eq;      // Predefined
    std::shared_ptr<StmtBody> body;  // Body

    static SubprogramImpl none() { return {}; }
    static SubprogramImpl predefined(PredefOp op) {
        return {SubprogramImplKind::Predefined, op, {}};
    }
    static SubprogramImpl with_body(std::shared_ptr<StmtBody> body) {
        return {SubprogramImplKind::Body, PredefOp::Eq, std::move(body)};
    }
};

// One element of a mode view: a mode (variant 0) or a nested view (variant 1).
enum class ViewElementKind : uint8_t { Mode = 0, View = 1 };
struct ViewElement {
    Symbol name;
    ViewElementKind kind = ViewElementKind::Mode;
    Mode mode = Mode::In;   // Mode
    DeclId view;            // View
    bool converse = false;  // View
    friend bool operator==(const ViewElement&, const ViewElement&) = default;
};

struct LibraryData {};
struct PackageData {
    RegionId region;  // its own region (for a package body: the body's region)
    OptionalId<PartId> part;  // its declarations, for a nested or instantiated package
};
struct EntityData {
    RegionId region;
    OptionalId<PartId> part;  // none when it has no declarations and no statements
    IdVec<DeclId> generics;
    IdVec<DeclId> ports;
    // The library's architectures of this entity's name, one per name, the one analysed last
    // at the back; an entity analysed again takes over those of the one it replaces.
    IdVec<DeclId> architectures{};
};
static_assert(sizeof(EntityData) <= 32, "an entity's box stays in the 32-byte size class");
struct ArchitectureData {
    RegionId region;  // completes the entity's region
    DeclId entity;
    OptionalId<PartId> part;
};
struct ComponentData {
    RegionId region;
    IdVec<DeclId> generics;
    IdVec<DeclId> ports;
};
struct ContextData {
    RegionId region;
};
struct ConfigurationData {
    DeclId entity;
    std::shared_ptr<BlockConfiguration> block;
};
struct TypeDeclData {
    TypeId type;
};
struct SubtypeData {
    TypeId type;
};
struct EnumerationLiteralData {
    TypeId type;
    uint32_t position = 0;
};
struct UnitData {
    TypeId type;
    int64_t value = 0;  // in primary units
};
// The ids first and the three one-byte fields after them, so that the record takes 12 bytes;
// made with the class first.
struct ObjectData {
    TypeId type;
    OptionalId<ExprId> default_value;  // initial value or interface default
    ObjectClass cls = ObjectClass::Constant;
    InterfaceKind interface = InterfaceKind::None;
    Mode mode = Mode::In;

    ObjectData() = default;
    ObjectData(ObjectClass cls, TypeId type, OptionalId<ExprId> default_value = {},
               InterfaceKind interface = InterfaceKind::None, Mode mode = Mode::In)
        : type(type), default_value(default_value), cls(cls), interface(interface), mode(mode) {}
};
struct ObjectAliasData {
    ExprId target;  // the aliased object name; its type is the alias's subtype
};
struct AliasData {
    DeclId target;  // the aliased non-object declaration
};
struct ViewData {
    TypeId record_type;
    std::vector<ViewElement> elements;
    bool converse = false;
};
// The parameters of a subprogram: most have one or two.
using ParamList = SmallVec<DeclId, 2>;

struct SubprogramData {
    Purity purity = Purity::Pure;
    ParamList params;                     // parameter Objects, in order
    OptionalId<TypeId> return_type;       // present exactly for functions
    OptionalId<RegionId> scope;           // the subprogram's own region
    SubprogramImpl body;

    bool is_function() const { return purity != Purity::Procedure; }
    bool is_predefined() const { return body.kind == SubprogramImplKind::Predefined; }
};
struct AttributeData {
    TypeId type;
};
struct GroupTemplateData {
    std::vector<uint8_t> classes;  // entity class codes 0-18
    bool open_ended = false;       // the template ends in `<>`
};
struct GroupData {
    DeclId group_template;
    std::vector<DeclId> members;
};
struct LabelData {};
struct LoopParameterData {
    TypeId type;
};

// The data of a declaration kind held out of line; made from the data itself. Its pointer is in
// two 4-byte words, so that the boxed kinds, like the others, are 4-byte aligned and the data
// takes 16 bytes with its index.
template <class T>
struct DeclBox : PackedBox<T> {
    DeclBox() = default;
    DeclBox(T v) : PackedBox<T>(std::move(v)) {}
};

// Which kinds' data is boxed: those larger than the common small kinds (objects, types,
// literals, architectures: 12 bytes at most), so that these set the record's size. Subprograms
// pay one box each, their parameters (objects) gain more.
template <class T>
inline constexpr bool kBoxedDecl =
    std::is_same_v<T, EntityData> || std::is_same_v<T, ComponentData> ||
    std::is_same_v<T, ConfigurationData> || std::is_same_v<T, UnitData> ||
    std::is_same_v<T, ViewData> || std::is_same_v<T, SubprogramData> ||
    std::is_same_v<T, GroupTemplateData> || std::is_same_v<T, GroupData>;
template <class T>
using StoredDecl = std::conditional_t<kBoxedDecl<T>, DeclBox<T>, T>;

// Alternatives in `DeclKind` order.
using DeclData =
    std::variant<LibraryData, PackageData, StoredDecl<EntityData>, ArchitectureData,
                 StoredDecl<ComponentData>, ContextData, StoredDecl<ConfigurationData>,
                 TypeDeclData, SubtypeData, EnumerationLiteralData, StoredDecl<UnitData>,
                 ObjectData, ObjectAliasData, AliasData, StoredDecl<ViewData>,
                 StoredDecl<SubprogramData>, AttributeData, StoredDecl<GroupTemplateData>,
                 StoredDecl<GroupData>, LabelData, LoopParameterData>;

// One declaration: name, kind with its data, enclosing region and span (its file is kept by the
// database: `decl_file`). `as` and `get_if` reach boxed data like the others.
struct Decl {
    Symbol name;
    DeclData data;
    RegionId region;
    Span span;

    DeclKind kind() const { return static_cast<DeclKind>(data.index()); }
    template <class T>
    const T& as() const {
        const T* p = get_if<T>();
        VEXA_CHECK(p != nullptr, "declaration is not of the expected kind");
        return *p;
    }
    template <class T>
    T& as() {
        return const_cast<T&>(std::as_const(*this).as<T>());
    }
    template <class T>
    const T* get_if() const {
        return boxed_get_if<T, StoredDecl<T>>(data);
    }
    template <class T>
    T* get_if() {
        return const_cast<T*>(std::as_const(*this).get_if<T>());
    }
};
static_assert(sizeof(Decl) == 32, "declarations are 32-byte records");

// The declarations of one file that follow each other: from `first` to the next run's first.
struct DeclFileRun {
    DeclId first;
    FileId file;
};

// ---------------------------------------------------------------------------------------------
// Regions and libraries

// A region's names, each with its declarations there in declaration order (overloads share
// a name).
using NameMap = IdListMap<Symbol, DeclId>;

// Visibility added by a use clause: all of a region (0), listed declarations (1), or every
// primary unit of a library (2).
enum class UseKind : uint8_t { Region = 0, Decls = 1, Library = 2 };
struct UseEntry {
    UseKind kind = UseKind::Region;
    RegionId region;            // Region
    std::vector<DeclId> decls;  // Decls
    LibraryId library;          // Library

    static UseEntry of_region(RegionId r) { return {UseKind::Region, r, {}, {}}; }
    static UseEntry of_decls(std::vector<DeclId> d) {
        return {UseKind::Decls, {}, std::move(d), {}};
    }
    static UseEntry of_library(LibraryId l) { return {UseKind::Library, {}, {}, l}; }
    friend bool operator==(const UseEntry&, const UseEntry&) = default;
};

// The use and library clauses of a region, apart from it: most regions have none.
struct RegionClauses {
    ThinVec<UseEntry> uses;        // in analysis order
    ThinVec<LibraryId> libraries;  // made visible by library clauses here
    friend bool operator==(const RegionClauses&, const RegionClauses&) = default;
};

// Every field 4-byte aligned, so that the record takes 32 bytes.
struct Region {
    RegionKind kind = RegionKind::Root;
    OptionalId<RegionId> parent;
    OptionalId<RegionId> completes;   // the region this one continues (entity, package, ...)
    IdVec<DeclId> decls;              // in declaration order
    NameMap names;                    // name to its declarations here
    OptionalId<ClausesId> clauses;    // in `Db::region_clauses`; none until it has a clause

    // The declarations of `name` in this region alone (empty when none).
    std::span<const DeclId> lookup(Symbol name) const;
};

// A library's unit tables: one entry per design unit, so filled densely.
template <class K, class V>
using UnitTable = HashMap<K, V, platform::kDenseLoad>;

struct DesignLibrary {
    Symbol name;                               // lower case
    DeclId decl;                               // its Library declaration
    UnitTable<Symbol, DeclId> units;           // primary units by name
    UnitTable<Symbol, DeclId> package_bodies;  // package name to body Decl
    // The last entity of a name whose unit is now of another kind: it keeps the architectures
    // for the next entity of that name.
    UnitTable<Symbol, DeclId> replaced_entities;
    // (entity, architecture) to the architecture, for the entities whose list is longer than
    // kShortArchitectureList (a shorter one is searched).
    UnitTable<std::pair<Symbol, Symbol>, DeclId> architecture_index;
};
inline constexpr uint32_t kShortArchitectureList = 8;

// ---------------------------------------------------------------------------------------------
// Records of side tables

// The predefined types of package STANDARD (and std_ulogic), with the universal types.
struct StandardTypes {
    TypeId universal_integer = kUniversalInteger;
    TypeId universal_real = kUniversalReal;
    std::optional<TypeId> boolean;
    std::optional<TypeId> bit;
    std::optional<TypeId> character;
    std::optional<TypeId> integer;
    std::optional<TypeId> real;
    std::optional<TypeId> time;
    std::optional<TypeId> string;
    std::optional<TypeId> severity_level;
    std::optional<TypeId> natural;
    std::optional<TypeId> bit_vector;
    std::optional<TypeId> std_ulogic;
    std::optional<RegionId> standard_region;  // package STANDARD's region
};

// The key of an attribute specification: by declaration (2), by name (0), or by class for
// `others`/`all` (1). Fields a kind does not use are zero.
enum class AttributeEntryKind : uint8_t { Named = 0, OthersOrAll = 1, ByDecl = 2 };
struct AttributeSpecKey {
    Symbol attribute;
    AttributeEntryKind kind = AttributeEntryKind::Named;
    uint8_t entity_class = 0;
    uint32_t target = 0;  // RegionId for Named and OthersOrAll, DeclId for ByDecl
    Symbol name;          // Named

    static AttributeSpecKey by_decl(Symbol attribute, DeclId d);
    static AttributeSpecKey by_name(Symbol attribute, uint8_t entity_class, RegionId r,
                                    Symbol name);
    static AttributeSpecKey by_class(Symbol attribute, uint8_t entity_class, RegionId r);
    friend bool operator==(const AttributeSpecKey&, const AttributeSpecKey&) = default;
    uint64_t hash() const;
};

struct DisconnectAll {
    RegionId region;
    TypeId type;
    ExprId time;
};

// A file object's open information: the open kind (optional) and the logical name.
struct FileOpenInfo {
    std::optional<ExprId> open_kind;
    ExprId logical_name;
};

// An instance of a generic subprogram declared before the generic body.
struct PendingInstance {
    DeclId generic;
    RegionId region;
    Symbol name;
};

// A formal generic package: the uninstantiated package and its actuals (absent, or the
// generics named with their analysed values).
struct FormalPackage {
    DeclId package;
    std::optional<std::vector<std::pair<Symbol, ExprId>>> actuals;
};

// A subprogram body analysed again for each actual of the formal generic types it mentions.
struct DeferredBody {
    std::shared_ptr<const SourceRecord> tree;
    uint32_t node = 0;
    RegionId enclosing;
    LibraryId library;
    bool is_body = true;  // false: a declaration, kept until its body is seen
};

// A component instance as its statement part recorded it: its label (lower case), the
// component, the region whose statement part holds it, and the region its maps are analysed in.
struct ComponentInstance {
    std::string label;
    DeclId component;
    RegionId region;
    RegionId maps_region;
};

struct FailedUnit {
    FileId file;
    std::string kind_word;  // "context", "entity", "package" or "configuration"
};

// A verification unit as its declaration left it: its file, its node there and the region of
// its context clause.
struct VunitSource {
    std::shared_ptr<const SourceRecord> file;
    uint32_t node = 0;
    RegionId context;
};

// The items of a verification unit bound to one instance path (`/top/u1/g(2)/u2`), with the unit
// and the architecture they were analysed in.
struct VunitBinding {
    std::string path;
    std::shared_ptr<const ConcurrentPart> part;
    LibraryId library;
    Symbol unit;
    DeclId architecture;
};

// An architecture's own statement part and the verification units joined to it, in binding
// order; its part is the own part followed by theirs.
struct JoinedVunit {
    LibraryId library;
    Symbol unit;
    std::shared_ptr<const ConcurrentPart> part;
};
struct ArchitectureVunits {
    OptionalId<PartId> own;
    std::vector<JoinedVunit> units;
};

// One row of the compiled-library records.
struct LibraryRecordRow {
    std::string library;
    std::string path;
    std::vector<std::string> defines;  // unit names the file defines
    std::vector<std::string> needs;    // unit names the file needs
    bool compat = false;
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

// ---------------------------------------------------------------------------------------------
// Symbols

// The string table: texts by Symbol, stored once, and the lookup from text to Symbol.
class SymbolTable {
public:
    SymbolTable();
    SymbolTable(SymbolTable&&) noexcept;
    SymbolTable& operator=(SymbolTable&&) noexcept;
    ~SymbolTable();

    uint32_t size() const { return static_cast<uint32_t>(views_.size()); }
    std::string_view text(Symbol s) const {
        VEXA_CHECK(s.value < views_.size(), "symbol index out of range");
        return view(views_[s.value]);
    }
    // The Symbol of exactly this text, added when new.
    Symbol intern(std::string_view text);
    // The Symbol of this text when it was interned (no change).
    std::optional<Symbol> lookup(std::string_view text) const;
    // Appends a text without looking it up (the cache reader rebuilds the map afterwards).
    Symbol append_unmapped(std::string_view text);
    // Map insertion: a text already present takes the new Symbol.
    void map_insert(std::string_view text, Symbol s);
    size_t text_bytes() const { return bytes_; }

private:
    // Where a symbol's text lies: its chunk and offset there (a text longer than a chunk has a
    // chunk of its own, at offset 0), and its length.
    struct TextRef {
        uint32_t place = 0;  // chunk << kOffsetBits | offset
        uint32_t size = 0;
    };
    static constexpr uint32_t kOffsetBits = 16;
    std::string_view view(TextRef t) const {
        if (t.size == 0) return {};
        return {chunks_[t.place >> kOffsetBits].get() + (t.place & ((1u << kOffsetBits) - 1)),
                t.size};
    }
    TextRef store(std::string_view text);
    void grow();
    uint32_t find_slot(std::string_view text, uint64_t h) const;

    struct Slot {
        uint32_t tag = 0;              // high hash bits
        uint32_t symbol = UINT32_MAX;  // empty when all ones
    };
    std::vector<TextRef> views_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* cursor_ = nullptr;
    size_t left_ = 0;
    size_t bytes_ = 0;
    std::vector<Slot> slots_;
    uint32_t used_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The database

// The sizes of the tables a trial analysis can fill (expressions and ranges, types,
// declarations, regions): `Db::cut_back` removes what was added after it.
struct TrialMark {
    ExprStoreMark exprs;
    uint32_t types = 0;
    uint32_t decls = 0;
    uint32_t regions = 0;
};

// Which lookups a change may have altered. `declare` alters only the lookups of its name; every
// other bump of `change_counter` (use clauses, hiding, cut backs, unit tables, ...) counts as
// altering all of them. Memos of lookups by name test `unchanged_since`.
struct LookupChanges {
    uint64_t after_declare = 0;  // change_counter right after the latest `declare`
    uint64_t other = 0;          // change_counter of the latest other change seen by `declare`
    std::vector<uint64_t> by_name;  // by Symbol: change_counter after its latest declaration

    // Whether no change since `counter` (a past change_counter) can alter a lookup of `name`.
    bool unchanged_since(uint64_t now, Symbol name, uint64_t counter) const {
        if (now != after_declare) return now <= counter;
        if (other > counter) return false;
        return name.value >= by_name.size() || by_name[name.value] <= counter;
    }
};

// A position in a source: its file and byte offset.
struct PslDirectiveSite {
    FileId file;
    uint32_t offset = 0;
    friend bool operator==(const PslDirectiveSite&, const PslDirectiveSite&) = default;
};

struct Db {
    // The order of the fields is the analysis cache's order; db_fields.h lists them for the
    // cache writer (a test checks the two agree).
    VhdlVersion version = VhdlVersion::Vhdl2008;
    SymbolTable symbols;  // `strings` and `symbol_map`
    StableVector<TypeDef, TypeId> types;
    StableVector<Decl, DeclId> decls;
    std::vector<DeclFileRun> decl_files;  // a run where the file differs from the one before
    StableVector<Region, RegionId> regions;
    StableVector<RegionClauses, ClausesId, 6> region_clauses;  // named by `Region::clauses`
    StableVector<DesignLibrary, LibraryId, 4> libraries;
    std::vector<std::string> file_paths;  // by FileId
    std::vector<FileId> native_package_files;
    std::vector<FileId> builtin_files;
    HashSet<DeclId> since_2008_decls;
    HashSet<DeclId> since_2019_decls;
    // universal_integer, universal_real, the predefined type slots, standard_region
    StandardTypes standard_types;
    HashMap<DeclId, RegionId> label_regions;  // statement label to the region it opens
    HashMap<DeclId, std::shared_ptr<GenericSubprogramTemplate>> generic_subprograms;
    HashMap<AttributeSpecKey, ExprId> attribute_specs;
    HashMap<std::pair<TypeId, uint32_t>, TypeId> element_subtypes;
    HashMap<TypeId, TypeId> range_record_types;  // scalar base type to its range record type
    uint64_t change_counter = 0;
    HashMap<FileId, NameReferences> name_references;  // sorted by start
    HashMap<FileId, std::vector<ElementReference>> element_references;  // sorted by start
    std::vector<FileId> protected_files;
    HashMap<DeclId, ExprId> disconnections;
    std::vector<DisconnectAll> disconnect_all;
    syntax::UserIdentifiers defines;
    bool psl_comments = false;
    bool loading_builtins = false;
    std::vector<std::pair<FileId, LibraryId>> record_files;
    HashMap<TypeId, DeclId> protected_instance_origins;
    HashSet<DeclId> formal_subprograms;
    HashMap<DeclId, std::string> obsolete_units;
    HashMap<std::pair<LibraryId, Symbol>, FailedUnit> failed_units;  // not stored
    HashMap<TypeId, GenericTypeClass> generic_type_classes;
    std::shared_ptr<const std::vector<LibraryRecordRow>> library_records;  // not stored
    HashMap<DeclId, SignalKind> guarded_signals;  // signals declared `bus` or `register`
    HashSet<DeclId> implicit_guard_signals;       // the GUARD signals of guarded blocks
    HashSet<DeclId> deferred_constants;  // constants of a package declared without a value
    HashMap<DeclId, DeclId> method_alias_objects;  // alias of a protected method to its object

    // Declarations, subprograms and interface lists.
    HashMap<DeclId, std::vector<std::string>> spec_tokens;  // conformance lexemes
    HashMap<DeclId, FileOpenInfo> file_open_info;
    HashMap<DeclId, ExprId> object_subtype_sources;
    HashSet<DeclId> object_element_subtypes;  // of `x'element`: the source's element subtype
    HashMap<DeclId, std::shared_ptr<GenericProtectedType>> generic_protected_types;
    HashMap<DeclId, std::vector<RegionId>> pending_protected_instances;
    HashMap<TypeId, DeclId> return_subtypes;  // named return subtype to its function
    std::vector<PendingInstance> pending_instances;
    HashMap<DeclId, DeferredBody> deferred_bodies;
    HashMap<DeclId, std::pair<DeclId, bool>> port_views;  // port to (view, converse)
    HashMap<DeclId, FormalPackage> formal_packages;
    HashSet<TypeId> unconstrained_generic_arrays;

    // The analysed statement parts of entities, architectures and packages, named by the `part`
    // of their data; parts never change once stored, so units may share one (the empty part).
    StableVector<ConcurrentPart, PartId> statement_parts;
    HashSet<DeclId> read_out_ports;          // out and buffer ports that a statement part reads
    HashMap<DeclId, std::shared_ptr<GenericEntityRecord>> generic_entities;
    // Generic packages to their templates, and package instance regions to the generic package.
    HashMap<DeclId, std::shared_ptr<GenericPackageTemplate>> generic_packages;
    HashMap<RegionId, DeclId> package_instances;
    HashMap<DeclId, DeclId> instance_architectures;  // entity copy to its architecture copy

    // Signal attributes: whether `'last_value` or `'last_event` is used anywhere (signals keep
    // their history then); whether some port or signal parameter is named through an element,
    // index or slice by such an attribute; the other signals named that way.
    bool signal_history_used = false;
    bool interface_signal_subelement = false;
    HashSet<DeclId> subelement_signals;

    // Configurations and bindings: the configuration specifications of each region in order;
    // the instances of components with generic types, subprograms or packages; those
    // components; every component by name (declaration order); the binding of each instance of
    // such a component to an entity with such generics, by (component, instance key).
    HashMap<RegionId, std::vector<std::shared_ptr<const InstanceBinding>>> region_config_specs;
    std::vector<ComponentInstance> component_instances;
    HashMap<DeclId, std::shared_ptr<GenericEntityRecord>> generic_components;
    HashMap<Symbol, std::vector<DeclId>> component_names;
    HashMap<std::pair<DeclId, uint64_t>, std::shared_ptr<const GenericInstanceBinding>>
        generic_instance_bindings;

    // Verification units by (library, name); the parts bound to instance paths; the architectures
    // that units are joined to.
    HashMap<std::pair<LibraryId, Symbol>, VunitSource> vunit_sources;
    std::vector<VunitBinding> vunit_bindings;
    HashMap<DeclId, ArchitectureVunits> architecture_vunits;
    // The hidden objects of labelled PSL directives: label to status signal, status signal to its
    // "now" variable, label to event variable.
    HashMap<DeclId, DeclId> psl_signal_objects;
    HashMap<DeclId, DeclId> psl_signal_now_objects;
    HashMap<DeclId, DeclId> psl_event_objects;
    // Where analysis met its first PSL directive: a run that asks for PSL refuses such a design
    // until directives are checked during a run.
    std::optional<PslDirectiveSite> psl_directive_site;
    // The default clock declared in a region; the signals that the directive behind an event
    // object (a label's `'event`, an `ended` call, a declaration's `'event`) is sensitive to.
    HashMap<RegionId, ExprId> psl_default_clocks;
    HashMap<DeclId, std::vector<ExprId>> psl_event_signals;
    LookupChanges lookup_changes;  // not stored
    // The static value (None included) of each constant whose initial value is an expression
    // other than a literal, taken when it is declared, so that static evaluation takes one step
    // per constant of a chain; not stored (evaluation follows the value instead).
    HashMap<DeclId, StaticValue> constant_values;

    // The nodes of every analysed expression and range held by the fields above.
    ExprStore exprs;

    Db();
    ~Db();
    Db(Db&&) noexcept;
    Db& operator=(Db&&) noexcept;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    std::string_view text(Symbol s) const { return symbols.text(s); }

    // Trial analysis: analyse one way, keep it or cut back to the mark. A declaration added
    // since the mark leaves its region's lists (it must be the last there); use entries, library
    // clauses, hidden declarations and side tables are not undone, so a trial must not change
    // them. Interned texts stay.
    TrialMark trial_mark() const;
    void cut_back(const TrialMark& mark);
};

// A new database with its fixed contents: Symbols 0 "universal_integer" and 1 "universal_real",
// the two universal types, the Root and Library regions; version VHDL-2008.
Db new_db();

// The Symbol of exactly these bytes.
Symbol intern(Db& db, std::string_view text);
// The Symbol of an identifier, label, designator or character literal as written in the source
// (ISO 8859-1 bytes): character literals and extended identifiers exactly, others with every
// letter lowered (A-Z and the Latin-1 capitals), as UTF-8 text.
Symbol intern_identifier(Db& db, std::string_view source_text);
// The interned empty text: the name of anonymous types and subtypes.
Symbol empty_symbol(Db& db);

// Enters a declaration of `file` in a region (no homograph or visibility check); the Decl's
// region is set.
DeclId declare(Db& db, RegionId region, Decl decl, FileId file);
// The file a declaration was declared in.
FileId decl_file(const Db& db, DeclId decl);

// The library of that (lower-case) name; created with its Library declaration when new.
LibraryId library_id(Db& db, Symbol name);
// The library of that name, without creating it.
std::optional<LibraryId> find_library(const Db& db, Symbol name);

// Appends a type and gives its id.
TypeId add_type(Db& db, TypeDef type);
// Appends an empty region.
RegionId new_region(Db& db, RegionKind kind, std::optional<RegionId> parent);

// The statement part of an entity, architecture or package: its id (none for other
// declarations and for units without one) and the part itself (null when none).
OptionalId<PartId> statement_part_id(const Db& db, DeclId unit);
const ConcurrentPart* statement_part(const Db& db, DeclId unit);
// Stores a new part for the unit (an empty one shares `kEmptyPart`) and gives its id.
PartId store_statement_part(Db& db, DeclId unit, ConcurrentPart part);
// Names an already stored part (or none) as the unit's.
void set_statement_part(Db& db, DeclId unit, OptionalId<PartId> part);

// Visibility changes of a region; each increases the change counter.
void add_use_entry(Db& db, RegionId region, UseEntry entry);
void add_library_clause(Db& db, RegionId region, LibraryId library);
// A region's use entries and the libraries its library clauses name (empty when none).
inline std::span<const UseEntry> region_uses(const Db& db, const Region& r) {
    if (!r.clauses) return {};
    return db.region_clauses[*r.clauses].uses;
}
inline std::span<const LibraryId> region_libraries(const Db& db, const Region& r) {
    if (!r.clauses) return {};
    return db.region_clauses[*r.clauses].libraries;
}
// A region's clauses, made on first use.
RegionClauses& own_clauses(Db& db, RegionId region);
void set_completes(Db& db, RegionId region, RegionId completed);
// Removes one declaration from a region's name map (it stays in `decls`); false when absent.
bool hide_decl(Db& db, RegionId region, DeclId decl);

}  // namespace vexa::sema
