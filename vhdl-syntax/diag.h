#pragma once
// Diagnostics, the rule table with its overrides, and the rendering of source positions.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hash_map.h"
#include "vhdl-syntax/token.h"

namespace vexa::syntax {

enum class DiagLevel : uint8_t { Warning = 0, Error = 1 };

// The rules, in table order.
enum class Rule : uint8_t {
    Syntax = 0,
    FutureReservedWord = 1,
    MissingSeparator = 2,
    DirectiveWarning = 3,
    DirectiveError = 4,
    Unsupported = 5,
    Undeclared = 6,
    Redeclaration = 7,
    UseConflict = 8,
    WrongKind = 9,
    TypeMismatch = 10,
    TypeFromContext = 11,
    NoMatch = 12,
    Ambiguous = 13,
    AssignmentTarget = 14,
    Association = 15,
    Range = 16,
    Misplaced = 17,
    Instance = 18,
    UnprotectedSharedVariable = 19,
    PortAttributeInArchitecture = 20,
    ProtectedBeforeBody = 21,
    CallBeforeBody = 22,
    IndexOutOfRange = 23,
    FileReadForm = 24,
    PortSubtype = 25,
    SignalActualNotStatic = 26,
    RangeAttributePrefix = 27,
    UnconstrainedPortConversion = 28,
    UnconstrainedTypeBound = 29,
    PureFunctionOutput = 30,
};
inline constexpr int kRuleCount = 31;

struct Diagnostic {
    std::string message;
    std::optional<std::string> help;
    Span span;
    const char* lrm = nullptr;  // static text such as "15.3", or none
    DiagLevel level = DiagLevel::Error;
    Rule rule = Rule::Syntax;
};

// The lexer, the directive pass and the parser each report at most this many errors in a file;
// then one more message, and the lexer and the parser skip the rest of the file, so that a file
// of garbage takes memory and output in proportion to the limit, not to its size.
inline constexpr uint32_t kMaxErrorsPerFile = 1000;
inline constexpr std::string_view kTooManyErrors =
    "too many errors in this file; the rest of it is skipped";

// A syntax-layer diagnostic: level error and rule `syntax` unless given otherwise.
Diagnostic make_diagnostic(std::string message, Span span, std::optional<std::string> help = {},
                           const char* lrm = nullptr, DiagLevel level = DiagLevel::Error,
                           Rule rule = Rule::Syntax);
// Replaces any help text.
Diagnostic with_help(Diagnostic d, std::string_view help);

std::string_view level_name(DiagLevel level);  // "warning" / "error"

struct RuleInfo {
    std::string_view name;
    DiagLevel level;
    bool lowerable;
    Rule rule;
    std::string_view description;
};

const RuleInfo& rule_info(Rule rule);
// Whether --compat lowers the rule's errors to warnings.
bool compat_lowers(Rule rule);
std::span<const RuleInfo> rule_table();
std::optional<Rule> rule_from_name(std::string_view name);

enum class RuleAction : uint8_t { Allow = 0, Warn = 1, Deny = 2 };

struct RuleOverrides {
    std::vector<std::pair<Rule, RuleAction>> entries;  // at most one per rule, in setting order
    bool compat = false;
};

// Records an override; refuses to lower an error rule that is not lowerable.
std::optional<std::string> set_rule_override(RuleOverrides& overrides, Rule rule, RuleAction action);
// Applies the overrides and --compat to one diagnostic; none when it is dropped.
std::optional<Diagnostic> apply_rule_overrides(const RuleOverrides& overrides, Diagnostic d);

// Text shown to people: bytes read as UTF-8, each invalid byte as U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Offsets of line starts: 0, then after every LF and every CR not followed by LF.
std::vector<uint32_t> line_starts(std::string_view text);

// 1-based line and byte column of an offset.
struct LineColumn {
    uint32_t line = 1;
    uint32_t column = 1;
};
LineColumn line_column(std::span<const uint32_t> starts, uint32_t offset);

// Text quoted in a message: utf8_lossy, with NUL shown as `\0`, other control characters as
// `\xHH` and a UTF-8 byte-order mark as `<BOM>`.
std::string shown_text(std::string_view bytes);

// Source lines longer than this are shown as a window: up to kWindowBefore bytes before the
// span's start and kWindowAfter from it, with "..." where the line goes on.
inline constexpr uint32_t kMaxShownLine = 200;
inline constexpr uint32_t kWindowBefore = 60;
inline constexpr uint32_t kWindowAfter = 100;

std::string render_diagnostic(const Diagnostic& d, std::string_view file_name, std::string_view text,
                              std::span<const uint32_t> starts);

// Run-time view of the design's sources: path and line starts per file, and the protected files.
struct SourceLines {
    struct File {
        std::string path;
        std::vector<uint32_t> line_starts;
    };
    std::vector<File> files;              // indexed by FileId
    std::vector<uint32_t> protected_files;  // FileIds whose text is protected
};

struct SourcePos {
    uint32_t file = 0;  // FileId
    uint32_t offset = 0;
};

// "path:line:column", "(protected)" or "?".
std::string format_location(const SourceLines& sources, std::optional<SourcePos> pos);

// Distinct paths of one design-structure export and their indexes.
struct PathTable {
    std::vector<std::string> paths;
    platform::HashMap<std::string, uint32_t> index;
};

struct PathLine {
    uint32_t path_index = 0;
    uint32_t line = 0;
    friend bool operator==(const PathLine&, const PathLine&) = default;
};

std::optional<PathLine> source_position(const SourceLines& sources, PathTable& table, uint32_t file,
                                        uint32_t offset);

}  // namespace vexa::syntax
