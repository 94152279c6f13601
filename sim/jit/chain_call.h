#pragma once
// A process's call of a procedure that may wait, through the callee's chain form: compiled code
// passes the arguments in words (a signal parameter by its handle), and when the callee suspends
// the process's code suspends behind it (`BodySuspend`); its next entry resumes the callee
// (`DResume`) where it waited. No interpreter frame is made for the call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct ObjectData;
}

namespace vexa::sim {

class ProcCallHost;
struct ChainForm;
struct ExecCtx;
struct FlatLayout;
struct Frame;
struct Interp;
struct JitUnits;
struct LArg;
struct Lx;
class Value;
namespace op {
struct Call;
}

// The site numbers of chain calls: none is a function's call site.
inline constexpr uint32_t kChainSiteBit = uint32_t{1} << 31;

struct ChainCall {
    uint32_t cont = 0;    // the block after the call, its out words stored
    uint32_t resume = 0;  // the block the process's code is entered at to resume the callee
};

// The chain call of operation `op` (`call`) in block b, or none, with nothing emitted, when the
// call or its callee does not take that form (the callee's chain form is translated and compiled
// here the first time). While the callee's code is absent, or an argument lies outside its formal's
// subtype, the code gives up at the call and the interpreter makes it.
std::optional<ChainCall> translate_chain_call(ProcCallHost& h, uint32_t b, uint64_t op, const op::Call& call);

// Why procedure `proc` takes no chain call for where it is declared: in a subprogram or a
// protected type, or in a process after one of the process's variables, aliases or files (which
// the process's code keeps in words); none for a procedure that sees only constants there.
std::optional<std::string> enclosing_objects_refusal(const sema::Db& db, sema::DeclId proc);

// Whether formal `o`'s default names a shared variable, which the interpreter passes by
// reference: the callee sees it change while it waits, as no copy would.
bool shared_variable_default(Interp& interp, const sema::ObjectData& o);
inline constexpr const char* kSharedDefaultWhy = "a shared variable's default, passed by reference";

// The name of the shared variable that formal `o`'s default passes by reference, when a chain
// form takes it by name (a constant byte array of the variable's own subtype); null otherwise.
std::shared_ptr<const Lx> shared_default_name(Interp& interp, const sema::ObjectData& o);

// The name of the shared variable that reference `v` stands for as a whole; null for any other
// value.
std::shared_ptr<const Lx> by_name_variable(const sema::Db& db, const Value& v);

// Why chain form `form` does not take argument i, which names shared variable `given` by name
// (null: none), as the call passes it; none when it does.
std::optional<std::string> by_name_mismatch(const ChainForm& form, size_t i, const Lx* given);

// A constant record argument a chain call fixes: its value, layout and flat image (kept for the
// run in `JitUnits::chain_images`).
struct ChainRecordArg {
    std::shared_ptr<const FlatLayout> layout;
    const uint8_t* image = nullptr;
    std::shared_ptr<const Value> value;
};

// Argument `arg` (its actual `actual`, null when open) of constant record formal `o`, when the
// call fixes it: a package constant given or by default, or a record the call holds as a value;
// none otherwise (a variable, a constant of a process, a record with no flat layout).
std::optional<ChainRecordArg> chain_record_argument(ExecCtx& ctx, sema::DeclId formal, const sema::ObjectData& o,
                                                    const LArg& arg, const Lx* actual, Frame& frame, JitUnits& units);

// Why chain form `form` does not take record argument i of layout `given` (null: not a record
// taken by image) as the call passes it; none when it does.
std::optional<std::string> record_mismatch(const ChainForm& form, size_t i, const FlatLayout* given);

// Whether `a` and `b` name the same package object.
bool same_global(const Lx& a, const Lx& b);

// Why the last `translate_chain_call` of this thread made no chain call; empty when it made one
// or gave no reason.
const std::string& chain_call_refusal();

}  // namespace vexa::sim
