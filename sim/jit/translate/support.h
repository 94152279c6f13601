#pragma once
// What the translator, the compile policy and the entries from interpreter frames share: the
// forms a subprogram may take and the why lines.
#include "sim/jit/compile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <memory>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "jit/backend.h"
#include "jit/rt_context.h"
#include "jit/switches.h"
#include "kernel/kernel.h"
#include "kernel/kernel_state.h"
#include "platform/thread.h"
#include "sim/code.h"
#include "sim/interp/calls.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/native.h"
#include "sim/interp/protected.h"
#include "sim/interp/switches.h"
#include "sim/interp/textio.h"
#include "sim/interp/statements.h"
#include "sim/interp/subprograms.h"
#include "sim/interp/types.h"
#include "sim/interp/var_ref.h"
#include "sim/jit/bytes.h"
#include "sim/jit/calls.h"
#include "sim/jit/bound_call.h"
#include "sim/jit/callx.h"
#include "sim/jit/chain.h"
#include "sim/jit/chain_call.h"
#include "sim/jit/chain_interp.h"
#include "sim/jit/deopt.h"
#include "sim/jit/direct.h"
#include "sim/jit/flat.h"
#include "sim/jit/hoist.h"
#include "sim/jit/inline.h"
#include "sim/jit/param_drives.h"
#include "sim/jit/param_wave.h"
#include "sim/jit/places.h"
#include "sim/jit/records.h"
#include "sim/jit/rt_paths.h"
#include "sim/interp/heap.h"
#include "sim/interp/names.h"
#include "sim/jit/runtime.h"
#include "sim/jit/shared_sites.h"
#include "sim/jit/sig_handles.h"
#include "sim/interp/signals.h"
#include "sim/jit/static_eval.h"
#include "sim/jit/translate_real.h"
#include "sim/jit/translate.h"
#include "sim/jit/units.h"
#include "sim/jit/writes.h"
#include "sim/lower.h"
#include "sim/vprof.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {
namespace translator {

using namespace vexa::jit;

// The kind of an operation, for the why lines (the whole operation's text can be vast: its
// expressions carry the plans of the calls they make).
inline const char* op_kind_name(CodeOpTag t) {
    static constexpr const char* kNames[] = {"Elab",   "VarAssign", "SigAssign", "Force",   "Jump",    "JumpIfNot",
                                             "Wait",   "Assert",    "Report",    "Case",    "ForInit", "ForNext",
                                             "Call",   "Return",    "FastFor",   "Psl",     "End"};
    const auto k = static_cast<size_t>(t);
    return k < std::size(kNames) ? kNames[k] : "?";
}

// Set while a chain form is translated: its refusals are given in one line of their own.
inline thread_local bool t_quiet_why = false;

inline void why_text(const std::string& line) {
    if (t_quiet_why) return;
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

inline bool word_type(const sema::Db& db, TypeId t) { return word_valued(db, t); }

// A procedure that does not wait but has a signal parameter, outside a protected type: compiled
// in the resumable form too, which keeps the interpreter's frame (`VEXA_JIT_FRAMED=0`: not).
inline bool framed_procedure(ExecCtx& ctx, const Frame& f) {
    if (!jit::jit_settings().framed || !ctx.interp.db || !f.code || !f.code->subprogram ||
        (f.decl_scope && f.decl_scope->protected_type))
        return false;
    const sema::Db& db = *ctx.interp.db;
    const auto* sub = db.decls[*f.code->subprogram].get_if<sema::SubprogramData>();
    if (!sub || sub->purity != sema::Purity::Procedure || sub->return_type) return false;
    for (const DeclId p : sub->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        if (o && o->cls == sema::ObjectClass::Signal) return true;
    }
    return false;
}

// A result the frame form leaves to the interpreter at each `return`: a byte array, a
// one-dimensional array of integer-like elements, or a record.
inline bool handed_result_type(const sema::Db& db, TypeId t) {
    if (is_byte_value_type(db, t)) return true;
    const sema::TypeDef& d = db.types[sema::base_type(db, t)];
    if (d.kind() == sema::TypeKind::Record) return true;
    if (d.kind() != sema::TypeKind::Array) return false;
    const auto& a = d.as<sema::ArrayDef>();
    return a.indexes.size() == 1 && word_type(db, a.element);
}

// A procedure that does not wait, outside a protected type: the direct form refusing it, it may
// take the frame form, entered on its frame by the interpreter's calls.
inline bool frame_form_procedure(ExecCtx& ctx, const Frame& f) {
    if (!ctx.interp.db || !f.code || !f.code->subprogram || (f.decl_scope && f.decl_scope->protected_type))
        return false;
    const auto* sub = ctx.interp.db->decls[*f.code->subprogram].get_if<sema::SubprogramData>();
    return sub && sub->purity == sema::Purity::Procedure && !sub->return_type && !may_wait(ctx, *f.code->subprogram);
}

// A constant or variable parameter whose value is a word (the resumable form's entry words).
inline bool word_parameter(const sema::Db& db, DeclId d) {
    const auto* o = db.decls[d].get_if<sema::ObjectData>();
    return o && (o->cls == sema::ObjectClass::Constant || o->cls == sema::ObjectClass::Variable) &&
           word_valued(db, o->type);
}

// Whether frame `f` runs a method of a protected object (a subprogram of the protected body, in
// the object's scope); other subprograms called from a method run in that scope too.
inline bool method_frame(const sema::Db& db, const Frame& f) {
    if (!f.decl_scope || !f.decl_scope->protected_type || !f.code || !f.code->subprogram) return false;
    const sema::RegionId r = db.decls[*f.code->subprogram].region;
    return r.valid() && db.regions[r].kind == sema::RegionKind::Protected;
}

// The scratch area of a function's code: its frames share the stack of nested calls.
inline constexpr uint32_t kFunctionAreaBytes = 512;
// A byte-array local of a function's direct form that its scratch area cannot hold lives in the
// byte arena, up to this many bytes, released at each return.
inline constexpr uint32_t kArenaLocalBytes = 1 << 16;

// Whether parameter value `v` is passed as the words of a byte array: its address, left and
// right bounds, ascending flag and length.
inline bool byte_array_value(const Value& v) {
    return v.is_array() && v.array().elems.is_bytes() && v.array().length() <= UINT32_MAX;
}
inline bool byte_array_argument(const std::optional<Value>& v) { return v && byte_array_value(*v); }
// The same for an array whose elements are held one value or one word each, all of them bytes
// (operations on a process's variables may leave them so): its entry takes them one byte each.
inline bool byte_valued_argument(const std::optional<Value>& v) {
    if (!v || !v->is_array() || v->array().length() > UINT32_MAX) return false;
    const Array& a = v->array();
    if (a.elems.is_bytes()) return true;
    for (uint64_t i = 0; i < a.length(); ++i) {
        const Value e = array_get(a, i);
        if (!e.is_int() || e.int_value() < 0 || e.int_value() > 255) return false;
    }
    return true;
}

}  // namespace translator
using namespace translator;
}  // namespace vexa::sim
