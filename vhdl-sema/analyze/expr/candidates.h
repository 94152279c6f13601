#pragma once
// Type candidates: the types an expression can have before its context is known, computed
// without analysing it and without reporting, memoised per syntax node; and the test whether a
// type is among them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/hash_map.h"
#include "vhdl-sema/analyze/analyzer.h"
#include "vhdl-sema/tree_views.h"

namespace vexa::sema {

enum class CandidateKind : uint8_t {
    IntegerLiteral = 0,
    RealLiteral = 1,
    StringLiteral = 2,
    Aggregate = 3,
    Null = 4,
    Any = 5,
    Types = 6,
};

// `types` (Types only): base types, ascending, distinct, never empty.
struct TypeCandidates {
    CandidateKind kind = CandidateKind::Any;
    SmallVec<TypeId, 2> types;

    static TypeCandidates of(CandidateKind k) { return {k, {}}; }
    static TypeCandidates any() { return {}; }
    bool is_any() const { return kind == CandidateKind::Any; }
    friend bool operator==(const TypeCandidates& x, const TypeCandidates& y) {
        if (x.kind != y.kind || x.types.size() != y.types.size()) return false;
        for (size_t i = 0; i < x.types.size(); ++i)
            if (x.types[i] != y.types[i]) return false;
        return true;
    }
};

// A syntax node for good: the file its tree was parsed from (FileIds are never reused) and the
// node's index.
struct ExprNodeKey {
    uint32_t file = 0;
    uint32_t node = 0;
    friend bool operator==(const ExprNodeKey&, const ExprNodeKey&) = default;
    uint64_t hash() const { return platform::hash_value(uint64_t(file) << 32 | node); }
};

// A subprogram a designator denotes, digested for matching positional actuals: how many
// formals it has, how many lead the formals with defaults, and the base types of the first ones.
struct SubprogramDigest {
    static constexpr uint32_t kTypes = 3;
    DeclId decl;              // aliases followed
    uint16_t params = 0;      // formal count
    uint16_t required = 0;    // formals before the trailing run of formals with defaults
    bool objects = true;      // the first kTypes formals are all objects
    TypeId base[kTypes];      // base types of the first formals
};
// The digests of the subprograms a designator denotes in one region (aliases followed, in the
// order found), valid while `LookupChanges::unchanged_since` holds for `counter`.
struct DigestList {
    uint64_t counter = UINT64_MAX;
    std::vector<SubprogramDigest> entries;
    // Entries by the base type of their first formal, (type, index) sorted, for entries whose
    // first formal has a named type; the indexes of the other entries, in order.
    std::vector<std::pair<TypeId, uint32_t>> by_first;
    std::vector<uint32_t> unindexed;
};

// A memo entry with the region it was computed in: a node analysed again in another region (an
// instance re-analysed from the same syntax) computes it again.
template <class V>
struct RegionMemo {
    RegionId region = RegionId::none();
    V value{};
};

// The expression analysis' memos in the Analyzer.
struct ExprMemos {
    // Per (region << 32 | designator): see DigestList; a region of a lookup names its own
    // declarations only (high bit set in the key).
    platform::HashMap<uint64_t, DigestList> digests;
    // Dense per node of each tree (trees are told apart by their ids, never reused).
    NodeMemo<RegionMemo<TypeCandidates>> candidates;
    platform::HashMap<ExprNodeKey, TypeId> anonymous_types;
    // The functions that fit an operator node's operands.
    NodeMemo<RegionMemo<std::vector<DeclId>>> operator_candidates;
    // The designator Symbol of each operator token kind (UINT32_MAX: not interned yet).
    std::array<uint32_t, 256> operator_symbols = filled_symbols();
    // Character code to literal position (UINT32_MAX: none) of CHARACTER, BIT and STD_ULOGIC.
    platform::HashMap<TypeId, std::array<uint32_t, 256>> char_positions;
    // Per selected name: whether the simple name it starts with denotes something no name is
    // selected from (an object, a type), so that it is no expanded name; valid while the
    // lookup state is `counter`'s.
    struct ChainRoot {
        uint64_t counter = UINT64_MAX;
        bool not_expanded = false;
    };
    NodeMemo<RegionMemo<ChainRoot>> chain_roots;

    static std::array<uint32_t, 256> filled_symbols() {
        std::array<uint32_t, 256> a;
        a.fill(UINT32_MAX);
        return a;
    }
};

// The designator of an operator token as a Symbol (`"+"`), or none for a token that is no
// operator.
std::optional<Symbol> operator_symbol(Analyzer& a, TokenKind kind);
ExprMemos& expr_memos(Analyzer& a);
// The key of a node of the file under analysis; none for a node of another tree (such as a
// substituted actual), which is not memoised.
std::optional<ExprNodeKey> expr_node_key(const Analyzer& a, const NodeRef& node);

// The digests of the subprograms `name` denotes: visible from the current region, or declared
// in `region`.
const std::vector<SubprogramDigest>& subprogram_digests(Analyzer& a, Symbol name,
                                                        std::optional<RegionId> region);
const DigestList& subprogram_digest_list(Analyzer& a, Symbol name, std::optional<RegionId> region);

// The normal form of a list of types: their base types, sorted, once each; Any when empty.
TypeCandidates distinct_base_types(const Db& db, std::vector<TypeId> types);
// What names denoting these declarations can be as values.
TypeCandidates decl_type_candidates(Analyzer& a, std::span<const DeclId> decls);
// Whether an expression with these candidates can have type `t`.
bool candidates_admit_type(const Db& db, const TypeCandidates& c, TypeId t);
// The candidates of any expression node (nothing is reported).
TypeCandidates expr_type_candidates(Analyzer& a, const NodeRef& node);

// The visible subprograms of an operator designator that can take the operands of the
// operator node, memoised per node.
std::vector<DeclId> operator_candidates(Analyzer& a, const NodeRef& node, Symbol designator,
                                        std::span<const NodeRef> operands);

}  // namespace vexa::sema
