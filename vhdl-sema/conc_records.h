#pragma once
// Analysed concurrent statements: the statement parts of architectures, entities, blocks and
// generate bodies, as elaboration and the analysis cache read them. The order of the variants
// and of the fields is the cache's encoding order.

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/ids.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sema {

struct InstanceBinding;  // the binding a configuration specification gives an instance

// One associated formal of a generic or port map.
struct MapAssociation {
    DeclId formal;
    std::optional<ExprId> actual;             // none for `open`; the combined parts' aggregate
    std::optional<ExprId> formal_conversion;  // f(p) => a
    std::optional<ExprId> actual_conversion;  // inout port converted on both sides
    std::vector<AggregateElement> elements;   // a formal associated in parts, one by one
    std::vector<bool> element_inertial;       // per grouped element
    bool inertial = false;
    Span span;  // the association element (the first one of a formal associated in parts)
};

struct ConcProcess {
    OptionalId<Symbol> label;  // the label's text is the symbol's
    Span span;
    bool postponed = false;
    SmallVec<ExprId, 2> sensitivity;
    bool has_sensitivity = false;      // resumes on `sensitivity`
    bool sensitivity_written = false;  // a list in the source
    Box<StmtBody> body;
};

struct ConcInstance;
struct ConcBlock;
struct ForGenerate;
struct IfGenerate;
struct CaseGenerate;

enum class ConcStmtKind : uint8_t {
    Process = 0,
    Instance = 1,
    Block = 2,
    ForGenerate = 3,
    IfGenerate = 4,
    CaseGenerate = 5,
};

// Alternatives in `ConcStmtKind` order. Every kind but the process statement is held in a
// `Box`, so that the common process statement sets the record's size; `get_if` hides the
// difference.
struct ConcStmt {
    template <class T>
    static constexpr bool kBoxed =
        std::is_same_v<T, ConcInstance> || std::is_same_v<T, ConcBlock> ||
        std::is_same_v<T, ForGenerate> || std::is_same_v<T, IfGenerate> ||
        std::is_same_v<T, CaseGenerate>;
    template <class T>
    using Stored = std::conditional_t<kBoxed<T>, Box<T>, T>;

    std::variant<ConcProcess, Box<ConcInstance>, Box<ConcBlock>, Box<ForGenerate>,
                 Box<IfGenerate>, Box<CaseGenerate>>
        data;

    ConcStmt() = default;
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, ConcStmt>)
    ConcStmt(T&& s) : data(Stored<std::remove_cvref_t<T>>(std::forward<T>(s))) {}

    ConcStmtKind kind() const { return static_cast<ConcStmtKind>(data.index()); }
    template <class T>
    const T* get_if() const {
        return boxed_get_if<T, Stored<T>>(data);
    }
    template <class T>
    T* get_if() {
        return const_cast<T*>(std::as_const(*this).get_if<T>());
    }
    Span span() const;
};
static_assert(sizeof(ConcStmt) <= 56, "concurrent statements are 56-byte records");

// The declarations and statements of one statement part, in elaboration order.
struct ConcurrentPart {
    ThinVec<DeclId> declarations;
    ThinVec<ConcStmt> statements;
};

enum class InstantiatedUnitKind : uint8_t { Entity = 0, Component = 1, Configuration = 2 };

struct InstantiatedUnit {
    InstantiatedUnitKind kind = InstantiatedUnitKind::Entity;
    DeclId decl;                              // the entity, component or configuration
    std::optional<std::string> architecture;  // Entity: `entity e(arch)`, lower case
};

struct ConcInstance {
    std::string label;
    Span span;
    InstantiatedUnit unit;
    std::vector<MapAssociation> generic_map;
    std::vector<MapAssociation> port_map;
    // Components: the configuration specification of the enclosing region that covers it.
    std::shared_ptr<const InstanceBinding> binding;
};

struct BlockHeader {
    std::vector<DeclId> generics;
    std::vector<MapAssociation> generic_map;
    std::vector<DeclId> ports;
    std::vector<MapAssociation> port_map;
};

struct BlockGuard {
    DeclId signal;     // the implicit signal GUARD of the block
    ExprId condition;  // the guard expression
};

struct ConcBlock {
    std::string label;  // empty without a label
    Span span;
    ConcurrentPart part;
    Box<BlockHeader> header;  // present with a generic or port clause
    std::optional<BlockGuard> guard;
};

struct ForGenerate {
    std::string label;
    Span span;
    DeclId parameter;
    RangeId range;
    ConcurrentPart part;
};

struct IfGenerateAlternative {
    ExprId condition;
    ConcurrentPart part;
};

struct IfGenerate {
    std::string label;
    Span span;
    std::vector<IfGenerateAlternative> alternatives;
    std::optional<ConcurrentPart> otherwise;
    std::vector<std::optional<std::string>> alternative_labels;  // one per body
};

struct CaseGenerateAlternative {
    std::vector<Choice> choices;
    ConcurrentPart part;
};

struct CaseGenerate {
    std::string label;
    Span span;
    ExprId selector;
    std::vector<CaseGenerateAlternative> alternatives;
    std::vector<std::optional<std::string>> alternative_labels;
};

inline Span ConcStmt::span() const {
    return std::visit(
        [](const auto& s) {
            if constexpr (requires { s->span; })
                return s->span;
            else
                return s.span;
        },
        data);
}

}  // namespace vexa::sema
