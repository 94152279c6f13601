#pragma once
// Facts about callees that do not change during a run, each computed on first request and kept
// in the `Interp`: the statement code of a subprogram body (lowered once, shared by every frame
// that runs it), whether a subprogram may suspend, whether a native implementation replaces it,
// and the call plans of calls whose arguments allow the planned route. Also the registry of
// design-unit scopes by path and the map from regions to the declarations that own them, with
// the library and IEEE package of a declaration built on it.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hash_map.h"
#include "sim/interp/interp.h"

namespace vexa::sim {

struct LArg;

// The text `subprogram_code` fails with for a subprogram without a VHDL body.
inline constexpr std::string_view kNoBody = "no body";

// The statement code of `d`'s VHDL body, built on first request; "no body" (nothing cached)
// when `d` is no subprogram or has no VHDL body.
std::expected<Rc<Code>, std::string> subprogram_code(Interp& interp, DeclId d);

// Whether a call of `d` may suspend: its body, or a procedure it calls, reaches a wait. A body
// that cannot be built may wait; a subprogram being analysed answers false to its own
// recursive calls.
bool may_wait(ExecCtx& ctx, DeclId d);

// The native kind word of `d` (`NativeKind::word`, cached): low byte 255 (`kNativeNone`) when
// nothing replaces its VHDL body, always so under `VEXA_NO_NATIVE`.
inline constexpr uint8_t kNativeUnknown = 254;
inline constexpr uint8_t kNativeNone = 255;
uint32_t native_kind(Interp& interp, DeclId d);

// What a call of `d` needs to know of it (cached): state `kOther` for a declaration that is no
// subprogram.
const CalleeRow& callee_row(Interp& interp, DeclId d);
// The formals of a callee's row.
inline std::span<const CalleeFormal> callee_formals(const Interp& interp, const CalleeRow& r) {
    return std::span(interp.call_caches.callee_formals).subspan(r.first_formal, r.formal_count);
}

// The plan of a procedure call whose arguments need no copy-back: a VHDL body, as many
// arguments as formals, every by-name actual for an `in` constant or variable formal. None
// otherwise.
std::optional<Rc<CallPlan>> compile_callee(ExecCtx& ctx, DeclId callee,
                                           std::span<const LArg> args, Frame& caller);
// The plan of a function call: a function with a VHDL body whose formals are all `in` constants
// given as many arguments, none of them fixed, that asks for no call path and has no return
// identifier; or a function with a native implementation given all its arguments, in a design
// without return identifiers. None otherwise.
std::optional<Rc<CallPlan>> compile_call_target(ExecCtx& ctx, DeclId callee,
                                                std::span<const LArg> args, Frame& caller);
// Whether a call of `callee` can observe its call path (VHDL-2019: a subprogram the system runs
// or that has a body, with a variable formal of mode out or inout).
bool may_ask_call_path(const Interp& interp, DeclId callee);

// Registers the scope of a design unit or instance under its path, lower-cased; the first
// registration of a path wins.
void register_unit_name(Interp& interp, Rc<DeclScope> scope);
// The scope registered under `path` (compared without regard to ASCII case); none when absent.
Rc<DeclScope> registered_unit(const Interp& interp, std::string_view path);

// Declarative regions to the package or subprogram declaration that owns them, built on first
// use from the design as it is then.
const platform::HashMap<RegionId, DeclId>& decl_library_map(Interp& interp);
// The library of the package that (directly or through enclosing subprograms) declares `d`.
std::optional<sema::Symbol> library_of_decl(Interp& interp, DeclId d);
// The lower-cased name of that package when its library is "ieee".
std::optional<std::string> ieee_package_name(Interp& interp, DeclId d);
// Whether `f` is std_logic_1164's condition operator `??` (asked once per declaration).
bool is_logic_condition(Interp& interp, DeclId f);
// Whether `d` declares a constant (a constant parameter included).
bool is_constant_object(const Interp& interp, DeclId d);
// Whether `d` is a constant declared directly in a package: one value for every process.
bool is_package_constant(Interp& interp, DeclId d);

}  // namespace vexa::sim
