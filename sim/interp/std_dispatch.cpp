// The standard subprograms without a VHDL body: the choice of the operation by name, and the
// argument handling common to every operation.

#include "sim/interp/std_dispatch.h"

#include <fmt/format.h>

#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/names.h"
#include "sim/interp/signals.h"
#include "sim/interp/std_env.h"
#include "sim/interp/textio.h"
#include "sim/interp/var_ref.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

struct NamedOp {
    std::string_view name;
    StdOp op;
};

// Names whose operation does not depend on the first formal.
constexpr NamedOp kPlainNames[] = {
    {"justify", StdOp::Justify},
    {"readline", StdOp::Readline},
    {"writeline", StdOp::Writeline},
    {"tee", StdOp::Tee},
    {"endfile", StdOp::Endfile},
    {"flush", StdOp::Flush},
    {"file_open", StdOp::FileOpen},
    {"file_close", StdOp::FileClose},
    {"deallocate", StdOp::Deallocate},
    {"file_mode", StdOp::FileState},
    {"file_state", StdOp::FileState},
    {"file_canseek", StdOp::FileState},
    {"file_size", StdOp::FileState},
    {"file_position", StdOp::FileState},
    {"file_seek", StdOp::FileState},
    {"file_rewind", StdOp::FileState},
    {"file_truncate", StdOp::FileState},
    {"stop", StdOp::Stop},
    {"finish", StdOp::Finish},
    {"resolution_limit", StdOp::ResolutionLimit},
};

// READ under its other names, and the reads of their own, all on a LINE.
constexpr std::string_view kLineReads[] = {
    "sread",    "string_read", "hread",      "oread",      "bread",
    "hex_read", "octal_read",  "binary_read",
};
constexpr std::string_view kLineWrites[] = {
    "swrite",    "string_write", "hwrite",      "owrite",      "bwrite",
    "hex_write", "octal_write",  "binary_write",
};

bool listed(std::span<const std::string_view> names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

bool first_formal_is_access(const sema::Db& db, std::span<const sema::TypeId> types) {
    return !types.empty() && sema::base_kind(db, types[0]) == sema::TypeKind::Access;
}

bool is_out_formal(const sema::Db& db, sema::DeclId formal) {
    const auto* o = db.decls[formal].get_if<sema::ObjectData>();
    return o && (o->mode == sema::Mode::Out || o->mode == sema::Mode::Inout);
}

EvalResult not_supported(const StdCall& call) {
    return std::unexpected(not_supported_message(call.name));
}

// rising_edge and falling_edge of a BIT or BOOLEAN signal: an event in this cycle with the new
// value '1' (TRUE) for a rising edge, '0' (FALSE) for a falling one.
std::optional<EvalResult> call_edge(StdCall& call) {
    const bool rising = call.name == "rising_edge";
    if (!rising && call.name != "falling_edge") return std::nullopt;
    if (call.args.size() != 1 || !call.args[0].is_signal()) return std::nullopt;
    const SignalRef& s = call.args[0].signal();
    if (!signal_event(call.ctx, s)) return Value::of_int(0);
    EvalResult v = read_signal(call.ctx, s);
    if (!v) return v;
    return Value::of_int(as_int(*v) == (rising ? 1 : 0));
}

EvalResult route(StdCall& call) {
    switch (call.op) {
        case StdOp::LineRead:
            return call_line_read(call);
        case StdOp::LineWrite:
            return call_line_write(call);
        case StdOp::Justify:
            return call_justify(call);
        case StdOp::FileRead:
        case StdOp::FileWrite:
        case StdOp::Readline:
        case StdOp::Writeline:
        case StdOp::Tee:
        case StdOp::Endfile:
        case StdOp::Flush:
        case StdOp::FileOpen:
        case StdOp::FileClose:
        case StdOp::FileState:
            if (auto r = call_file_operation(call)) return std::move(*r);
            return not_supported(call);
        case StdOp::Deallocate:
            if (!call.args.empty())
                if (std::expected<void, std::string> r = deallocate_access(call.ctx.interp, call.args[0]); !r)
                    return std::unexpected(std::move(r.error()));
            return Value();
        case StdOp::Stop:
        case StdOp::Finish:
        case StdOp::ResolutionLimit:
        case StdOp::Other:
            if (auto r = call_edge(call)) return std::move(*r);
            if (EnvAnswer r = call_std_env(call.ctx, call.name, call.callee, call.args))
                return std::move(*r);
            return not_supported(call);
    }
    return not_supported(call);
}

}  // namespace

int64_t StdCall::int_arg(size_t i, int64_t fallback) const {
    return i < args.size() && !args[i].is_uninit() ? as_int(args[i]) : fallback;
}

std::string not_supported_message(std::string_view name) {
    return fmt::format("`{}` is not supported yet", name);
}

StdOp standard_op(std::string_view name, bool first_is_line, size_t formals) {
    if (name == "read") {
        if (formals < 2) return StdOp::Other;
        return first_is_line ? StdOp::LineRead : StdOp::FileRead;
    }
    if (name == "write") {
        if (first_is_line) return StdOp::LineWrite;
        return formals >= 2 ? StdOp::FileWrite : StdOp::Other;
    }
    if (listed(kLineReads, name)) return first_is_line && formals >= 2 ? StdOp::LineRead : StdOp::Other;
    if (listed(kLineWrites, name)) return first_is_line ? StdOp::LineWrite : StdOp::Other;
    for (const NamedOp& n : kPlainNames)
        if (n.name == name) return n.op;
    return StdOp::Other;
}

std::vector<sema::TypeId> formal_types(const sema::Db& db, sema::DeclId callee) {
    std::vector<sema::TypeId> types;
    const auto* sub = db.decls[callee].get_if<sema::SubprogramData>();
    if (!sub) return types;
    types.reserve(sub->params.size());
    for (sema::DeclId p : sub->params) {
        const auto* o = db.decls[p].get_if<sema::ObjectData>();
        types.push_back(o ? o->type : sema::kUniversalInteger);
    }
    return types;
}

namespace {

EvalResult dispatch(ExecCtx& ctx, sema::DeclId callee, StdOp op, std::optional<uint8_t> value_class,
                    std::span<Value> args, std::span<const sema::TypeId> arg_types, Frame& frame) {
    const sema::Db& db = *ctx.interp.db;
    const sema::Decl& decl = db.decls[callee];
    const auto* sub = decl.get_if<sema::SubprogramData>();
    const std::string_view name = db.text(decl.name);

    // Operations see plain values: references are read through now and written back after.
    std::vector<std::pair<size_t, Value>> refs;
    for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i].is_by_ref()) continue;
        EvalResult v = read_through_ref(ctx, args[i]);
        if (!v) return v;
        refs.emplace_back(i, std::move(args[i]));
        args[i] = std::move(*v);
    }

    StdCall call{ctx,  frame, callee,   name,       op, sub && sub->is_function(),
                 args, arg_types, value_class};
    EvalResult r = route(call);
    if (!r) return r;
    for (auto& [i, ref] : refs) {
        if (!sub || i >= sub->params.size() || !is_out_formal(db, sub->params[i])) continue;
        auto w = assign_through_ref(ctx, frozen_ref(ref.var_ref()), args[i]);
        if (!w) return std::unexpected(std::move(w.error()));
    }
    return r;
}

}  // namespace

EvalResult call_standard_subprogram(ExecCtx& ctx, sema::DeclId callee, std::span<Value> args,
                                    std::span<const sema::TypeId> arg_types, Frame& frame) {
    const sema::Db& db = *ctx.interp.db;
    const StdOp op = standard_op(db.text(db.decls[callee].name),
                                 first_formal_is_access(db, arg_types), arg_types.size());
    return dispatch(ctx, callee, op, std::nullopt, args, arg_types, frame);
}

EvalResult call_standard_subprogram(ExecCtx& ctx, sema::DeclId callee, std::span<Value> args,
                                    Frame& frame) {
    Interp& interp = ctx.interp;
    if (!interp.std_call_shapes) interp.std_call_shapes = std::make_unique<StdCallShapes>();
    StdCallShapes& cache = *interp.std_call_shapes;
    const StdCallShape* shape = nullptr;
    if (const uint32_t* i = cache.index.find(callee)) {
        shape = cache.shapes[*i].get();
    } else {
        const sema::Db& db = *interp.db;
        auto made = std::make_unique<StdCallShape>();
        made->types = formal_types(db, callee);
        made->op = standard_op(db.text(db.decls[callee].name),
                               first_formal_is_access(db, made->types), made->types.size());
        if ((made->op == StdOp::LineRead || made->op == StdOp::LineWrite) && made->types.size() > 1)
            made->value_class = static_cast<uint8_t>(textio_type_class(db, made->types[1]));
        cache.index[callee] = static_cast<uint32_t>(cache.shapes.size());
        shape = cache.shapes.emplace_back(std::move(made)).get();
    }
    return dispatch(ctx, callee, shape->op, shape->value_class, args, shape->types, frame);
}

}  // namespace vexa::sim
