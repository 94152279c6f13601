#pragma once
// A process's call of a procedure that may wait, through the callee's chain form: compiled code
// passes the arguments in words (a signal parameter by its handle), and when the callee suspends
// the process's code suspends behind it (`BodySuspend`); its next entry resumes the callee
// (`DResume`) where it waited. No interpreter frame is made for the call.

#include <cstdint>
#include <optional>
#include <string>

#include "vhdl-sema/ids.h"

namespace vexa::sema {
struct Db;
struct ObjectData;
}

namespace vexa::sim {

class ProcCallHost;
struct Interp;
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

// Why the last `translate_chain_call` of this thread made no chain call; empty when it made one
// or gave no reason.
const std::string& chain_call_refusal();

}  // namespace vexa::sim
