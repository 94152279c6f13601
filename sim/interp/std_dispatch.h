#pragma once
// The standard subprograms without a VHDL body (TEXTIO, the operations every file type gets,
// DEALLOCATE, std.env): one entry point chooses the operation by the callee's name and runs it
// on the call's argument values.
//
// Convention: `args` holds one value per formal in declaration order (a shorter list gives the
// missing trailing formals their documented defaults); out and inout results replace their
// slots, and the caller writes those back after a successful call. `arg_types` holds the type
// of every formal, and decides between overloads. A ByRef argument is read through before the
// operation runs and written through afterwards: operations see plain values only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/value.h"
#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
}

namespace vexa::sim {

struct ExecCtx;
struct Frame;

// What a name (with its first formal) calls.
enum class StdOp : uint8_t {
    LineRead = 0,    // read, sread, hread, oread and their long names, on a LINE
    LineWrite,       // write, swrite, hwrite, owrite and their long names, on a LINE
    Justify,         // justify
    FileRead,        // read on a file object
    FileWrite,       // write on a file object
    Readline,        // readline
    Writeline,       // writeline
    Tee,             // tee
    Endfile,         // endfile
    Flush,           // flush
    FileOpen,        // file_open (procedure forms and the VHDL-2019 function)
    FileClose,       // file_close
    FileState,       // file_mode, file_state, file_canseek, file_size, file_position,
                     // file_seek, file_rewind, file_truncate
    Deallocate,      // deallocate
    Stop,            // stop
    Finish,          // finish
    ResolutionLimit, // resolution_limit
    Other,           // any other name: std.env's own
};

// One call of a standard subprogram, as the operations receive it.
struct StdCall {
    ExecCtx& ctx;
    Frame& frame;  // the caller's frame
    sema::DeclId callee;
    std::string_view name;  // the callee's name, lower case
    StdOp op = StdOp::Other;
    bool is_function = false;
    std::span<Value> args;
    std::span<const sema::TypeId> arg_types;

    // Argument `i` as an integer (`as_int`), or `fallback` when the list is shorter.
    int64_t int_arg(size_t i, int64_t fallback) const;
    // The type of formal `i`; none past the formals.
    std::optional<sema::TypeId> type_of(size_t i) const {
        if (i < arg_types.size()) return arg_types[i];
        return std::nullopt;
    }
};

// The operation of a name: `first_is_line` says the first formal's base type is an access type,
// `formals` is the callee's number of formals.
StdOp standard_op(std::string_view name, bool first_is_line, size_t formals);

// Runs the call of the bodiless standard subprogram `callee`. Procedures give Uninit, functions
// their value; an error text becomes a run-time error of the calling process. "`{}` is not
// supported yet" for a name no operation takes.
EvalResult call_standard_subprogram(ExecCtx& ctx, sema::DeclId callee, std::span<Value> args,
                                    std::span<const sema::TypeId> arg_types, Frame& frame);

// The types of the formals of `callee`, in order.
std::vector<sema::TypeId> formal_types(const sema::Db& db, sema::DeclId callee);

// ---------------------------------------------------------------------------------------------
// Operations of file objects (sim/interp/files.cpp); std.env's (Stop, Finish, ResolutionLimit and
// Other) are `call_std_env` of sim/interp/std_env.h.

// File objects (sim/interp/files.cpp): FileRead, FileWrite, Readline, Writeline, Tee, Endfile,
// Flush, FileOpen, FileClose and FileState; none when the call is none of its own.
std::optional<EvalResult> call_file_operation(StdCall& call);

// The message for a name no operation takes.
std::string not_supported_message(std::string_view name);

}  // namespace vexa::sim
