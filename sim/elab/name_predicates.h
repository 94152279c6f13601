#pragma once
// Questions about analysed expressions that elaboration asks before it evaluates anything:
// which signals an expression reads, whether a port actual is a signal, which kernel signal a
// name's root holds, whether an expression can be evaluated during elaboration. They walk the
// expression trees and look values up in a scope; none of them evaluates.

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/kernel_design.h"
#include "platform/hash_map.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
class ExprStore;
enum class AttrKind : uint8_t;
}

namespace vexa::sim {

struct DeclScope;

// Whether an attribute denotes an implicit signal: 'STABLE, 'QUIET, 'TRANSACTION, 'DELAYED.
bool is_implicit_signal_attr(sema::AttrKind k);

// The signal names an expression reads (each once) and its implicit-signal attributes ('STABLE,
// 'QUIET, 'TRANSACTION, 'DELAYED, each occurrence), in depth-first, left-to-right order.
void collect_read_signals(const sema::Db& db, sema::ExprId e, const DeclScope& scope,
                          std::vector<sema::ExprId>& out);

// Whether a port actual is a signal (directly, converted, or an aggregate of such) or reads no
// signal at all.
bool actual_is_direct(const sema::Db& db, sema::ExprId e, const DeclScope& scope);

// Whether `e` is a signal name whose indexes read no signal.
bool is_signal_name(const sema::Db& db, sema::ExprId e, const DeclScope& scope);

// The root of a name (through indexes, slices and fields).
sema::ExprId name_root(const sema::Db& db, sema::ExprId e);

// The kernel signal that the root of `e` holds, following object aliases; otherwise not found,
// with the root's declaration when it is a plain name that is not an alias.
struct RootSignal {
    bool found = false;
    kernel::SignalId signal{};
    std::optional<sema::DeclId> decl;
};
RootSignal root_signal_id(const sema::Db& db, sema::ExprId e, const DeclScope& scope);

// Every leaf kernel signal of the signal the root of `e` holds, following object aliases.
void collect_root_signal_ids(const sema::Db& db, sema::ExprId e, const DeclScope& scope,
                             std::vector<kernel::SignalId>& out);

// Whether `e` can be evaluated during elaboration: literals, constants, generics, generate
// parameters, predefined operations and type attributes of such.
bool expr_is_elab_static(const sema::Db& db, sema::ExprId e);

// Whether `e` calls an impure function (attributes and conditionals not searched).
bool calls_impure_function(const sema::Db& db, sema::ExprId e);

// `e` with every name of a declaration in `map` replaced by the expression the map gives it
// (through calls, indexes, slice prefixes, fields, qualifications and conversions); none when a
// replaced name maps to none (`open`). New nodes go into `store`, which holds `e`.
using NameSubstitutes = platform::HashMap<sema::DeclId, std::optional<sema::ExprId>>;
std::optional<sema::ExprId> substitute_names(sema::ExprStore& store, sema::ExprId e,
                                             const NameSubstitutes& map);

// The source file of the declaration with the smallest id in `scope`, or else in its nearest
// parent that holds one.
std::optional<sema::FileId> scope_source_file(const DeclScope& scope, const sema::Db& db);

}  // namespace vexa::sim
