#pragma once
// Analysed sequential statements. A statement owns its nested lists; its expressions are ids of
// immutable trees in the database's expression store, so a copied id is a copied tree.
// Conditional and selected assignments and conditional returns have no forms of their own:
// analysis unfolds them into `If` and `Case`. The order of the variants and of their fields is
// the analysis cache's order: do not reorder them.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "vhdl-sema/analyzed_expr.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {

struct SeqStmt;
struct PslDirective;  // the analysed PSL directive (defined by the PSL analysis)

enum class DelayMechanism : uint8_t { Transport = 0, Inertial = 1, RejectInertial = 2 };

// One element of a waveform: a value (none: `null`, the driver turns off) and its delay.
struct WaveformElement {
    std::optional<ExprId> value;
    std::optional<ExprId> after;
    friend bool operator==(const WaveformElement&, const WaveformElement&) = default;
};
// Most waveforms have one element: it is held inline.
using Waveform = SmallVec<WaveformElement, 1>;

struct IfArm {
    ExprId condition;
    std::vector<SeqStmt> statements;
    friend bool operator==(const IfArm&, const IfArm&) = default;
};

struct CaseAlternative {
    std::vector<Choice> choices;
    std::vector<SeqStmt> statements;
    friend bool operator==(const CaseAlternative&, const CaseAlternative&) = default;
};

enum class LoopSchemeKind : uint8_t { Plain = 0, While = 1, For = 2 };
struct LoopScheme {
    LoopSchemeKind kind = LoopSchemeKind::Plain;
    ExprId condition;  // While
    DeclId parameter;  // For: the LoopParameter declaration in the loop's region
    RangeId range;     // For
    friend bool operator==(const LoopScheme&, const LoopScheme&) = default;
};

struct WaitStmt {
    std::vector<ExprId> sensitivity;
    std::optional<ExprId> condition;
    std::optional<ExprId> timeout;
    friend bool operator==(const WaitStmt&, const WaitStmt&) = default;
};
struct AssertStmt {
    ExprId condition;
    std::optional<ExprId> report;
    std::optional<ExprId> severity;
    friend bool operator==(const AssertStmt&, const AssertStmt&) = default;
};
struct ReportStmt {
    ExprId report;
    std::optional<ExprId> severity;
    friend bool operator==(const ReportStmt&, const ReportStmt&) = default;
};
struct SignalAssignStmt {
    ExprId target;
    DelayMechanism mechanism = DelayMechanism::Inertial;
    std::optional<ExprId> reject;
    Waveform waveform;
    friend bool operator==(const SignalAssignStmt&, const SignalAssignStmt&) = default;
};
struct VariableAssignStmt {
    ExprId target;
    ExprId value;
    friend bool operator==(const VariableAssignStmt&, const VariableAssignStmt&) = default;
};
struct ForceStmt {
    ExprId target;
    std::optional<ExprId> value;  // none: release
    friend bool operator==(const ForceStmt&, const ForceStmt&) = default;
};
struct IfStmt {
    std::vector<IfArm> arms;
    std::vector<SeqStmt> otherwise;
    friend bool operator==(const IfStmt&, const IfStmt&) = default;
};
struct CaseStmt {
    ExprId selector;
    std::vector<CaseAlternative> alternatives;
    bool matching = false;
    friend bool operator==(const CaseStmt&, const CaseStmt&) = default;
};
struct LoopStmt {
    uint32_t loop_id = 0;
    LoopScheme scheme;
    std::vector<SeqStmt> body;
    friend bool operator==(const LoopStmt&, const LoopStmt&) = default;
};
struct NextStmt {
    uint32_t loop_id = 0;
    std::optional<ExprId> condition;
    friend bool operator==(const NextStmt&, const NextStmt&) = default;
};
struct ExitStmt {
    uint32_t loop_id = 0;
    std::optional<ExprId> condition;
    friend bool operator==(const ExitStmt&, const ExitStmt&) = default;
};
struct ReturnStmt {
    std::optional<ExprId> value;
    friend bool operator==(const ReturnStmt&, const ReturnStmt&) = default;
};
struct NullStmt {
    friend bool operator==(const NullStmt&, const NullStmt&) = default;
};
struct ProcedureCallStmt {
    DeclId procedure;
    std::vector<std::optional<ExprId>> arguments;  // one per formal, in parameter order
    std::optional<ExprId> object;  // the protected object whose method is called
    friend bool operator==(const ProcedureCallStmt&, const ProcedureCallStmt&) = default;
};
struct BlockStmt {
    std::vector<DeclId> declarations;
    std::vector<SeqStmt> statements;
    friend bool operator==(const BlockStmt&, const BlockStmt&) = default;
};
struct PslStmt {
    std::shared_ptr<PslDirective> directive;
    friend bool operator==(const PslStmt&, const PslStmt&) = default;
};

enum class SeqStmtKind : uint8_t {
    Wait = 0,
    Assert = 1,
    Report = 2,
    SignalAssign = 3,
    VariableAssign = 4,
    Force = 5,
    If = 6,
    Case = 7,
    Loop = 8,
    Next = 9,
    Exit = 10,
    Return = 11,
    Null = 12,
    ProcedureCall = 13,
    Block = 14,
    Psl = 15,
};
inline constexpr int kSeqStmtKindCount = 16;

// Alternatives in `SeqStmtKind` order.
using SeqStmtData =
    std::variant<WaitStmt, AssertStmt, ReportStmt, SignalAssignStmt, VariableAssignStmt, ForceStmt,
                 IfStmt, CaseStmt, LoopStmt, NextStmt, ExitStmt, ReturnStmt, NullStmt,
                 ProcedureCallStmt, BlockStmt, PslStmt>;

// One analysed statement: its kind with its fields, and the span of its node (label included).
struct SeqStmt {
    SeqStmtData data;
    Span span;

    SeqStmtKind kind() const { return static_cast<SeqStmtKind>(data.index()); }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
    template <class T>
    T* get_if() {
        return std::get_if<T>(&data);
    }
    friend bool operator==(const SeqStmt&, const SeqStmt&) = default;
};

// The analysed body of a process or subprogram: the region of its declarations, the file it was
// analysed from (always set for processes), the generics of a generic subprogram (empty for
// processes), its declarations and its statements.
struct StmtBody {
    RegionId region;
    OptionalId<FileId> file;
    ThinVec<DeclId> generics;
    ThinVec<DeclId> declarations;
    std::vector<SeqStmt> statements;
};
static_assert(sizeof(StmtBody) <= 48, "statement bodies are 48-byte records");

}  // namespace vexa::sema
