#include "vhdl-sema/db.h"

#include <algorithm>

#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

// ---------------------------------------------------------------------------------------------
// SymbolTable

namespace {
constexpr size_t kTextChunk = 64 * 1024;  // one offset's range
}

static_assert(sizeof(DeclData) <= 16, "declaration data takes 16 bytes with its index");
static_assert(sizeof(Region) <= 32, "regions are 32-byte records");

SymbolTable::SymbolTable() = default;
SymbolTable::~SymbolTable() = default;

SymbolTable::SymbolTable(SymbolTable&& o) noexcept
    : views_(std::move(o.views_)),
      chunks_(std::move(o.chunks_)),
      cursor_(o.cursor_),
      left_(o.left_),
      bytes_(o.bytes_),
      slots_(std::move(o.slots_)),
      used_(o.used_) {
    o.views_.clear();
    o.chunks_.clear();
    o.slots_.clear();
    o.cursor_ = nullptr;
    o.left_ = o.bytes_ = 0;
    o.used_ = 0;
}

SymbolTable& SymbolTable::operator=(SymbolTable&& o) noexcept {
    if (this != &o) {
        this->~SymbolTable();
        ::new (this) SymbolTable(std::move(o));
    }
    return *this;
}

SymbolTable::TextRef SymbolTable::store(std::string_view text) {
    if (text.empty()) return {};
    static_assert(kTextChunk == size_t(1) << kOffsetBits);
    VEXA_CHECK(text.size() <= UINT32_MAX, "a symbol's text is longer than 4 GB");
    if (text.size() > left_) {
        VEXA_CHECK(chunks_.size() < (size_t(1) << (32 - kOffsetBits)), "string table is full");
        size_t size = std::max(kTextChunk, text.size());
        chunks_.push_back(std::make_unique<char[]>(size));
        cursor_ = chunks_.back().get();
        left_ = size;
    }
    std::memcpy(cursor_, text.data(), text.size());
    const auto offset = static_cast<uint32_t>(cursor_ - chunks_.back().get());
    TextRef stored{static_cast<uint32_t>(chunks_.size() - 1) << kOffsetBits | offset,
                   static_cast<uint32_t>(text.size())};
    cursor_ += text.size();
    left_ -= text.size();
    bytes_ += text.size();
    return stored;
}

uint32_t SymbolTable::find_slot(std::string_view text, uint64_t h) const {
    const auto cap = static_cast<uint32_t>(slots_.size());
    uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (uint32_t i = platform::scaled_slot(tag, cap);; i = i + 1 == cap ? 0 : i + 1) {
        const Slot& s = slots_[i];
        if (s.symbol == UINT32_MAX) return i;
        if (s.tag == tag && view(views_[s.symbol]) == text) return i;
    }
}

void SymbolTable::grow() {
    // A slot's tag gives its home, so entries move without rehashing their texts. The capacity
    // grows as a dense table's (1024, 1536, 2048, 3072, ...).
    const size_t cap = slots_.empty() ? 1024 : platform::dense_capacity_after(slots_.size());
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(cap, Slot{});
    for (const Slot& s : old) {
        if (s.symbol == UINT32_MAX) continue;
        uint32_t i = platform::scaled_slot(s.tag, cap);
        while (slots_[i].symbol != UINT32_MAX) i = i + 1 == cap ? 0 : i + 1;
        slots_[i] = s;
    }
}

Symbol SymbolTable::intern(std::string_view text) {
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    uint64_t h = hash_bytes(text.data(), text.size());
    uint32_t i = find_slot(text, h);
    if (slots_[i].symbol != UINT32_MAX) return Symbol(slots_[i].symbol);
    VEXA_CHECK(views_.size() < UINT32_MAX - 1, "string table is full");
    Symbol s(static_cast<uint32_t>(views_.size()));
    views_.push_back(store(text));
    slots_[i] = Slot{static_cast<uint32_t>(h >> 32), s.value};
    ++used_;
    return s;
}

std::optional<Symbol> SymbolTable::lookup(std::string_view text) const {
    if (slots_.empty()) return std::nullopt;
    uint64_t h = hash_bytes(text.data(), text.size());
    uint32_t i = find_slot(text, h);
    if (slots_[i].symbol == UINT32_MAX) return std::nullopt;
    return Symbol(slots_[i].symbol);
}

Symbol SymbolTable::append_unmapped(std::string_view text) {
    VEXA_CHECK(views_.size() < UINT32_MAX - 1, "string table is full");
    Symbol s(static_cast<uint32_t>(views_.size()));
    views_.push_back(store(text));
    return s;
}

void SymbolTable::map_insert(std::string_view text, Symbol s) {
    VEXA_CHECK(s.value < views_.size(), "symbol index out of range");
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    uint64_t h = hash_bytes(text.data(), text.size());
    uint32_t i = find_slot(text, h);
    if (slots_[i].symbol == UINT32_MAX) ++used_;
    slots_[i] = Slot{static_cast<uint32_t>(h >> 32), s.value};
}

// ---------------------------------------------------------------------------------------------
// Records

Constraint Constraint::of_range(RangeId r) {
    Constraint c;
    c.kind = ConstraintKind::Range;
    c.range = r;
    return c;
}

Constraint Constraint::of_index(std::vector<std::optional<RangeId>> indexes,
                                std::optional<Constraint> element) {
    Constraint c;
    c.kind = ConstraintKind::Index;
    c.indexes = std::move(indexes);
    if (element) c.element = Box<Constraint>(std::move(*element));
    return c;
}

Constraint Constraint::of_record(std::vector<RecordElementConstraint> elements) {
    Constraint c;
    c.kind = ConstraintKind::Record;
    c.elements = std::move(elements);
    return c;
}

const Constraint* Constraint::record_element(uint32_t position) const {
    if (kind != ConstraintKind::Record) return nullptr;
    for (const RecordElementConstraint& e : elements)
        if (e.position == position && e.constraint) return e.constraint.get();
    return nullptr;
}

std::span<const DeclId> Region::lookup(Symbol name) const {
    return names.find(name);
}

AttributeSpecKey AttributeSpecKey::by_decl(Symbol attribute, DeclId d) {
    return {attribute, AttributeEntryKind::ByDecl, 0, d.value, Symbol(0)};
}
AttributeSpecKey AttributeSpecKey::by_name(Symbol attribute, uint8_t entity_class, RegionId r,
                                           Symbol name) {
    return {attribute, AttributeEntryKind::Named, entity_class, r.value, name};
}
AttributeSpecKey AttributeSpecKey::by_class(Symbol attribute, uint8_t entity_class, RegionId r) {
    return {attribute, AttributeEntryKind::OthersOrAll, entity_class, r.value, Symbol(0)};
}

uint64_t AttributeSpecKey::hash() const {
    uint64_t w0 = uint64_t(attribute.value) << 32 | uint64_t(kind) << 8 | entity_class;
    uint64_t w1 = uint64_t(target) << 32 | name.value;
    return platform::hash_combine(platform::hash_word(w0), w1);
}

// ---------------------------------------------------------------------------------------------
// Database operations

// Out of line: destroying or moving the whole database instantiates every table's members, a
// large part of the compile time of each file that holds a Db.
Db::Db() = default;
Db::~Db() = default;
Db::Db(Db&&) noexcept = default;
Db& Db::operator=(Db&&) noexcept = default;

Db new_db() {
    Db db;
    db.version = VhdlVersion::Vhdl2008;
    Symbol ui = db.symbols.intern("universal_integer");
    Symbol ur = db.symbols.intern("universal_real");
    VEXA_CHECK(ui == kUniversalIntegerName && ur == kUniversalRealName, "fixed symbols moved");
    TypeId ti = db.types.push_back(TypeDef{UniversalIntegerDef{}, ui});
    TypeId tr = db.types.push_back(TypeDef{UniversalRealDef{}, ur});
    VEXA_CHECK(ti == kUniversalInteger && tr == kUniversalReal, "fixed types moved");
    db.standard_types.universal_integer = ti;
    db.standard_types.universal_real = tr;
    Region root;
    root.kind = RegionKind::Root;
    Region libs;
    libs.kind = RegionKind::Library;
    db.regions.push_back(std::move(root));
    db.regions.push_back(std::move(libs));
    PartId empty = db.statement_parts.emplace_back();
    VEXA_CHECK(empty == kEmptyPart, "fixed part moved");
    return db;
}

Symbol intern(Db& db, std::string_view text) {
    return db.symbols.intern(text);
}

namespace {
// The lower-case form of a basic identifier's byte read as ISO 8859-1: A-Z and the Latin-1
// capitals (0xC0-0xDE but 0xD7, the multiplication sign) move up by 0x20; 0xDF and 0xFF have
// no upper-case form.
char fold_latin1(char c) {
    auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<char>(b + 0x20);
    return c;
}
}  // namespace

Symbol intern_identifier(Db& db, std::string_view source_text) {
    if (source_text.empty() || source_text.front() == '\'' || source_text.front() == '\\')
        return db.symbols.intern(latin1_text(source_text).view());
    // Basic identifiers: every letter lowered, then the bytes read as Latin-1.
    char small[64];
    std::string big;
    char* out = small;
    if (source_text.size() > sizeof small) {
        big.resize(source_text.size());
        out = big.data();
    }
    unsigned char high = 0;
    for (size_t i = 0; i < source_text.size(); ++i) {
        out[i] = fold_latin1(source_text[i]);
        high |= static_cast<unsigned char>(out[i]);
    }
    std::string_view folded(out, source_text.size());
    if (high < 0x80) return db.symbols.intern(folded);  // ASCII reads the same as Latin-1
    return db.symbols.intern(latin1_text(folded).view());
}

Symbol empty_symbol(Db& db) {
    return db.symbols.intern(std::string_view());
}

namespace {
// Design units are found through their library's unit table: the library region lists only the
// libraries.
bool listed_in_region(RegionId region, const Decl& d) {
    return region != kLibraryRegion || d.kind() == DeclKind::Library;
}
}  // namespace

DeclId declare(Db& db, RegionId region, Decl decl, FileId file) {
    Region& r = db.regions[region];
    Symbol name = decl.name;
    LookupChanges& changes = db.lookup_changes;
    if (db.change_counter != changes.after_declare) changes.other = db.change_counter;
    ++db.change_counter;
    changes.after_declare = db.change_counter;
    if (name.value >= changes.by_name.size()) {
        // Reserved first: resize alone could double the capacity past the size asked for.
        const size_t size = name.value + 1 + name.value / 2;
        changes.by_name.reserve(size);
        changes.by_name.resize(size);
    }
    changes.by_name[name.value] = db.change_counter;
    decl.region = region;
    const bool listed = listed_in_region(region, decl);
    DeclId id = db.decls.push_back(std::move(decl));
    if (db.decl_files.empty() || db.decl_files.back().file != file)
        db.decl_files.push_back({id, file});
    if (!listed) return id;
    r.decls.push_back(id);
    r.names.add(name, id);
    return id;
}

FileId decl_file(const Db& db, DeclId decl) {
    VEXA_CHECK(decl.value < db.decls.size(), "the file of a declaration that does not exist");
    auto after = std::upper_bound(
        db.decl_files.begin(), db.decl_files.end(), decl,
        [](DeclId d, const DeclFileRun& run) { return d.value < run.first.value; });
    return std::prev(after)->file;
}

std::optional<LibraryId> find_library(const Db& db, Symbol name) {
    for (uint32_t i = 0; i < db.libraries.size(); ++i)
        if (db.libraries[LibraryId(i)].name == name) return LibraryId(i);
    return std::nullopt;
}

LibraryId library_id(Db& db, Symbol name) {
    if (auto found = find_library(db, name)) return *found;
    DeclId decl = declare(db, kLibraryRegion, Decl{name, LibraryData{}, kLibraryRegion, Span{}},
                          kBuiltinFile);
    DesignLibrary lib;
    lib.name = name;
    lib.decl = decl;
    return db.libraries.push_back(std::move(lib));
}

TrialMark Db::trial_mark() const {
    return {exprs.mark(), types.size(), decls.size(), regions.size()};
}

void Db::cut_back(const TrialMark& mark) {
    VEXA_CHECK(mark.types <= types.size() && mark.decls <= decls.size() &&
                   mark.regions <= regions.size(),
               "cut back to a mark that was already cut");
    bool changed = decls.size() > mark.decls || regions.size() > mark.regions;
    for (uint32_t i = decls.size(); i-- > mark.decls;) {
        constant_values.erase(DeclId(i));
        const Decl& d = decls[DeclId(i)];
        if (d.region.value >= mark.regions) continue;  // its region goes too
        if (!listed_in_region(d.region, d)) continue;
        Region& r = regions[d.region];
        VEXA_CHECK(!r.decls.empty() && r.decls.back() == DeclId(i),
                   "a trial's declaration is not the last of its region");
        r.decls.pop_back();
        std::span<const DeclId> list = r.names.find(d.name);
        VEXA_CHECK(!list.empty() && list.back() == DeclId(i),
                   "a trial's declaration is not the last of its name");
        r.names.pop(d.name);
    }
    decls.truncate(mark.decls);
    while (!decl_files.empty() && decl_files.back().first.value >= mark.decls)
        decl_files.pop_back();
    regions.truncate(mark.regions);
    types.truncate(mark.types);
    exprs.cut_back(mark.exprs);
    if (changed) ++change_counter;
}

TypeId add_type(Db& db, TypeDef type) {
    return db.types.push_back(std::move(type));
}

namespace {
template <class D>
auto* part_slot(D& decl) {
    decltype(&decl.template get_if<PackageData>()->part) slot = nullptr;
    if (auto* e = decl.template get_if<EntityData>())
        slot = &e->part;
    else if (auto* a = decl.template get_if<ArchitectureData>())
        slot = &a->part;
    else if (auto* p = decl.template get_if<PackageData>())
        slot = &p->part;
    return slot;
}
}  // namespace

OptionalId<PartId> statement_part_id(const Db& db, DeclId unit) {
    if (unit.value >= db.decls.size()) return {};
    const OptionalId<PartId>* slot = part_slot(db.decls[unit]);
    return slot ? *slot : OptionalId<PartId>{};
}

const ConcurrentPart* statement_part(const Db& db, DeclId unit) {
    OptionalId<PartId> id = statement_part_id(db, unit);
    return id ? &db.statement_parts[*id] : nullptr;
}

PartId store_statement_part(Db& db, DeclId unit, ConcurrentPart part) {
    PartId id = part.declarations.empty() && part.statements.empty()
                    ? kEmptyPart
                    : db.statement_parts.push_back(std::move(part));
    set_statement_part(db, unit, id);
    return id;
}

void set_statement_part(Db& db, DeclId unit, OptionalId<PartId> part) {
    OptionalId<PartId>* slot = part_slot(db.decls[unit]);
    VEXA_CHECK(slot != nullptr, "only entities, architectures and packages have statement parts");
    *slot = part;
}

RegionId new_region(Db& db, RegionKind kind, std::optional<RegionId> parent) {
    if (parent) VEXA_CHECK(parent->value < db.regions.size(), "table index out of range");
    Region r;
    r.kind = kind;
    r.parent = parent;
    return db.regions.push_back(std::move(r));
}

RegionClauses& own_clauses(Db& db, RegionId region) {
    Region& r = db.regions[region];
    if (!r.clauses) r.clauses = db.region_clauses.emplace_back();
    return db.region_clauses[*r.clauses];
}

void add_use_entry(Db& db, RegionId region, UseEntry entry) {
    own_clauses(db, region).uses.push_back(std::move(entry));
    ++db.change_counter;
}

void add_library_clause(Db& db, RegionId region, LibraryId library) {
    own_clauses(db, region).libraries.push_back(library);
    ++db.change_counter;
}

void set_completes(Db& db, RegionId region, RegionId completed) {
    db.regions[region].completes = completed;
    ++db.change_counter;
}

bool hide_decl(Db& db, RegionId region, DeclId decl) {
    Region& r = db.regions[region];
    Symbol name = db.decls[decl].name;
    if (!r.names.remove(name, decl)) return false;
    ++db.change_counter;
    return true;
}

}  // namespace vexa::sema
