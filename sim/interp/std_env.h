#pragma once
// The run-time of package STD.ENV: STOP, FINISH and RESOLUTION_LIMIT, the date-time functions,
// GETENV, the tool values, the directory functions, TO_STRING of time records and call paths,
// the assertion settings and the PSL status functions. Relative paths are taken from the
// simulation's working folder (`Interp::working_folder`), which DIR_WORKINGDIR changes without
// changing the process's current folder.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sim {

struct ExecCtx;
struct Frame;
struct Interp;

// The answer of `call_std_env`: none when the name (or the argument kinds) is not std.env's;
// otherwise the result (Uninit for procedures) or an error. Out parameters are written into
// their argument slot.
using EnvAnswer = std::optional<EvalResult>;

// Runs the std.env subprogram `callee`, named `name` (lower case), on `args` (one per formal, the
// defaults supplied by the caller).
EnvAnswer call_std_env(ExecCtx& ctx, std::string_view name, sema::DeclId callee,
                       std::span<Value> args);

// `path` as the design names it, made absolute against the simulation's working folder when it
// is relative and a working folder is set; unchanged otherwise.
std::string resolve_user_path(const Interp& interp, std::string_view path);

// A TIME_RECORD of the moment `seconds` after 1970-01-01 00:00:00 (no time zone applied).
Value time_record_from_real(double seconds);
// The seconds after 1970-01-01 00:00:00 that a TIME_RECORD stands for; 0.0 for anything else.
double time_record_epoch(const Value& v);
// GET_CALL_PATH called at byte `offset` of the code that `frame` runs: an access to a
// CALL_PATH_VECTOR, element 0 the call itself in the innermost subprogram, then each caller's
// call, the last element the process's.
EvalResult call_path_value(ExecCtx& ctx, const Frame& frame, uint32_t offset);

// Whether `format` is a valid VHDL-2019 assertion format.
bool valid_assert_format(std::string_view format);

}  // namespace vexa::sim
