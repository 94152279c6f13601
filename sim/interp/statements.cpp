// Statement execution and reports.

#include "sim/fast_loop.h"
#include "sim/interp/files.h"
#include "sim/interp/statements.h"
#include "sim/interp/step_inline.h"

#include <fmt/format.h>

#include <cstdio>

#include "sim/interp/aggregate.h"
#include "sim/interp/assign.h"
#include "sim/interp/eval.h"
#include "sim/interp/names.h"
#include "sim/interp/path_names.h"
#include "sim/interp/protected.h"
#include "sim/interp/psl.h"
#include "sim/interp/signals.h"
#include "sim/interp/calls.h"
#include "sim/interp/types.h"
#include "sim/sim_error.h"
#include "sim/text.h"
#include "sim/value_parts.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim {

namespace {

using Kind = StepOutcome::Kind;

using Status = std::expected<void, std::string>;

Status cont() {
    return {};
}


std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}



}  // namespace

// ---------------------------------------------------------------------------------------------
// Positions and errors

std::optional<uint32_t> statement_position(const CodeOp& op) {
    switch (op.tag()) {
        case CodeOpTag::Elab:
            return op.get<op::Elab>().pos;
        case CodeOpTag::VarAssign:
            return op.get<op::VarAssign>().target.span.start;
        case CodeOpTag::SigAssign:
            return op.get<op::SigAssign>().target.span.start;
        case CodeOpTag::Force:
            return op.get<op::Force>().target.span.start;
        case CodeOpTag::JumpIfNot:
            return op.get<op::JumpIfNot>().cond.span.start;
        case CodeOpTag::Assert:
            return op.get<op::Assert>().cond.span.start;
        case CodeOpTag::Report:
            return op.get<op::Report>().report.span.start;
        case CodeOpTag::Case:
            return op.get<op::Case>().expr.span.start;
        case CodeOpTag::Call:
            return op.get<op::Call>().pos;
        case CodeOpTag::Psl: {
            const auto& p = op.get<op::Psl>();
            if (p.directive) return psl_directive_pos(*p.directive);
            return std::nullopt;
        }
        case CodeOpTag::Return: {
            const auto& r = op.get<op::Return>();
            if (r.value) return r.value->span.start;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::string locate_error(const Interp& interp, const Code& code, uint64_t pc, std::string message) {
    if (message.starts_with('[')) return message;
    const uint64_t at = pc == 0 ? 0 : pc - 1;
    if (at >= code.ops.size()) return message;
    std::optional<uint32_t> pos = statement_position(code.ops[at]);
    if (!pos) return message;
    if (code.file) note_error_place(syntax::SourcePos{code.file->value, *pos});
    return fmt::format("[{}] {}", location_text(interp, code, *pos), message);
}

std::string time_text(int64_t fs) {
    if (fs == INT64_MIN) return fmt::format("{} fs", fs);
    static constexpr std::pair<int64_t, std::string_view> kUnits[] = {
        {1'000'000'000'000, "ms"}, {1'000'000'000, "us"}, {1'000'000, "ns"}, {1'000, "ps"}};
    for (const auto& [scale, unit] : kUnits)
        if (fs % scale == 0) return fmt::format("{} {}", fs / scale, unit);
    return fmt::format("{} fs", fs);
}

// ---------------------------------------------------------------------------------------------
// Reports

std::string visible_controls(std::string message) {
    auto shown = [](unsigned char c) { return (c < 32 && c != 9 && c != 10) || c == 127; };
    size_t first = 0;
    while (first < message.size() && !shown(static_cast<unsigned char>(message[first]))) ++first;
    if (first == message.size()) return message;
    std::string out(message, 0, first);
    for (size_t i = first; i < message.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (!shown(c)) {
            out += static_cast<char>(c);
            continue;
        }
        append_utf8(out, c == 127 ? 0x2421u : 0x2400u + c);
    }
    return out;
}

namespace {

// The time in `unit` as the format's `t` placeholder writes it.
std::string format_time(uint64_t now, std::string_view unit) {
    struct Scale {
        std::string_view unit;
        uint64_t fs;
        int digits;
    };
    static constexpr Scale kScales[] = {
        {"ps", 1'000ull, 3},
        {"ns", 1'000'000ull, 6},
        {"us", 1'000'000'000ull, 9},
        {"ms", 1'000'000'000'000ull, 12},
        {"sec", 1'000'000'000'000'000ull, 15},
        {"m", 60'000'000'000'000'000ull, 15},
        {"hr", 3'600'000'000'000'000'000ull, 15},
    };
    uint64_t scale = 1;
    int digits = 0;
    for (const Scale& s : kScales) {
        if (s.unit == unit) {
            scale = s.fs;
            digits = s.digits;
        }
    }
    const uint64_t whole = now / scale;
    uint64_t rest = now % scale;
    if (rest == 0) return fmt::format("{} {}", whole, unit);
    // Minutes and hours show their fraction as femtoseconds of the unit, to 15 digits' worth.
    if (unit == "m" || unit == "hr") {
        const double frac = static_cast<double>(rest) / static_cast<double>(scale);
        std::string f = fmt::format("{:.15f}", frac).substr(2);
        while (!f.empty() && f.back() == '0') f.pop_back();
        if (f.empty()) f = "0";
        return fmt::format("{}.{} {}", whole, f, unit);
    }
    std::string f = fmt::format("{:0{}}", rest, digits);
    while (!f.empty() && f.back() == '0') f.pop_back();
    return fmt::format("{}.{} {}", whole, f, unit);
}

std::string_view severity_name(kernel::Severity s) {
    static constexpr std::string_view kNames[] = {"note", "warning", "error", "failure"};
    return kNames[static_cast<size_t>(s)];
}

}  // namespace

std::string expand_assert_format(std::string_view format, kernel::Severity severity,
                                 std::string_view message, uint64_t now, std::string_view path) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const size_t close = format.find('}', i + 1);
        const size_t end = close == std::string_view::npos ? format.size() : close;
        std::string_view content = format.substr(i + 1, end - i - 1);
        i = close == std::string_view::npos ? format.size() : close + 1;

        std::string_view name = content;
        std::optional<std::string_view> rest;
        if (size_t colon = content.find(':'); colon != std::string_view::npos) {
            name = content.substr(0, colon);
            rest = content.substr(colon + 1);
        } else if (size_t dot = content.find('.'); dot != std::string_view::npos) {
            name = content.substr(0, dot);
            rest = content.substr(dot);
        }
        std::string_view spec;
        std::string_view unit = "fs";
        if (rest) {
            if (size_t dot = rest->find('.'); dot != std::string_view::npos) {
                spec = rest->substr(0, dot);
                unit = rest->substr(dot + 1);
            } else {
                spec = *rest;
            }
        }

        std::string text;
        if (name == "S") {
            text = std::string(severity_name(severity));
            for (char& ch : text) ch = static_cast<char>(ch - 'a' + 'A');
        } else if (name == "s") {
            text = std::string(severity_name(severity));
        } else if (name == "r") {
            text = std::string(message);
        } else if (name == "t") {
            text = format_time(now, unit);
        } else {
            text = std::string(path);
            for (char& ch : text)
                if (ch == ':') ch = '/';
            while (!text.empty() && text.back() == '/') text.pop_back();
        }

        char fill = ' ';
        char align = name == "t" ? '>' : '<';
        std::string_view width_text = spec;
        auto is_align = [](char a) { return a == '<' || a == '>' || a == '^'; };
        if (spec.size() >= 2 && is_align(spec[1])) {
            fill = spec[0];
            align = spec[1];
            width_text = spec.substr(2);
        } else if (!spec.empty() && is_align(spec[0])) {
            align = spec[0];
            width_text = spec.substr(1);
        }
        uint64_t width = 0;
        {
            std::string_view w = width_text;
            if (w.starts_with('+')) w.remove_prefix(1);
            uint64_t v = 0;
            bool ok = !w.empty();
            for (char d : w) {
                if (d < '0' || d > '9' || v > (UINT64_MAX - uint64_t(d - '0')) / 10) {
                    ok = false;
                    break;
                }
                v = v * 10 + uint64_t(d - '0');
            }
            if (ok) width = v;
        }
        // Characters, not bytes, count toward the width.
        uint64_t chars = 0;
        for (unsigned char b : text)
            if ((b & 0xC0) != 0x80) ++chars;
        const uint64_t pad = width > chars ? width - chars : 0;
        const uint64_t before = align == '>' ? pad : align == '^' ? pad / 2 : 0;
        out.append(before, fill);
        out += text;
        out.append(pad - before, fill);
    }
    return out;
}

void emit_report(ExecCtx& ctx, kernel::Severity severity, std::string message,
                 std::string location) {
    const size_t s = static_cast<size_t>(severity);
    VEXA_CHECK(s < kSeverityCount, "a report severity is at most failure");
    AssertState& st = ctx.interp.asserts;
    if (!st.enabled[s]) return;
    st.counts[s] += 1;
    std::string text = visible_controls(std::move(message));
    if (!st.formats[s].empty())
        text = expand_assert_format(st.formats[s], severity, text, ctx.kernel.now,
                                    process_path_name(ctx.process));
    kernel::push_report(ctx.kernel, severity, std::move(text), std::move(location));
    if (s >= ctx.interp.stop_severity) ctx.kernel.stop_requested = true;
}

// ---------------------------------------------------------------------------------------------
// Operations

namespace {

Status exec_elab(ExecCtx& ctx, Frame& frame, const op::Elab& e) {
    const sema::Db& db = *ctx.interp.db;
    const sema::Decl& d = db.decls[e.decl];
    if (const auto* o = d.get_if<sema::ObjectData>()) {
        EvalResult v;
        if (o->cls == ObjectClass::File) {
            v = open_declared_file(ctx, e.decl, frame);
        } else if (e.init) {
            v = ctx.interp.has_return_identifiers ? eval_with_subtype(ctx, *e.init, o->type, frame)
                                                  : eval_expr(ctx, *e.init, frame);
            if (v) v = fit_to_subtype(ctx, std::move(*v), o->type, frame);
            if (v && e.shape) {
                // Declared of another object's subtype: the value takes that object's bounds.
                EvalResult shape = eval_expr(ctx, *e.shape, frame);
                if (shape && e.shape_element) shape = element_shape(*shape);
                v = shape ? fit_value_to_target(ctx, std::move(*shape), std::move(*v), o->type, frame)
                          : std::move(shape);
            }
        } else if (e.shape) {
            v = eval_expr(ctx, *e.shape, frame);
            if (v && e.shape_element) v = element_shape(*v);
            if (v) v = conform_to_type(ctx, o->type, *v, frame);
        } else if (sema::base_kind(db, o->type) == sema::TypeKind::Protected) {
            // The object is named by the variable's own path.
            const Rc<DeclScope>& scope = frame.decl_scope;
            std::string path = decl_path_name(ctx.interp, ctx.process, e.decl, scope.get(), false);
            for (char& c : path)
                if (c == ':') c = '/';
            std::string name = decl_path_name(ctx.interp, ctx.process, e.decl, scope.get(), true);
            v = new_protected_object(ctx, o->type, ProtectedPlace{std::move(path), std::move(name)},
                                     frame);
        } else {
            v = default_value(ctx, o->type, frame);
        }
        if (!v) return error_of(v);
        scope_set_decl(*frame.scope, e.decl, std::move(*v));
        return cont();
    }
    if (const auto* a = d.get_if<sema::ObjectAliasData>()) {
        const LowerCtx lctx{db, frame.code->slots.get(), nullptr};
        const Lx name = lower_expr(lctx, a->target);
        EvalResult object = resolve_name_expr(ctx, name, frame);
        if (!object && object.error() != kNotAName) return error_of(object);
        const TypeId ty = db.exprs[a->target].ty;
        if (sema::base_kind(db, ty) != sema::TypeKind::Array) return cont();
        OptRangeResult range = type_range(ctx, ty, frame);
        if (!range) return error_of(range);
        if (!*range) return cont();
        EvalResult value = eval_expr(ctx, name, frame);
        if (!value) return error_of(value);
        const RangeValue& r = **range;
        const bool null = r.dir == Dir::To ? r.left > r.right : r.left < r.right;
        const uint64_t range_len =
            null ? 0
                 : (r.dir == Dir::To ? static_cast<uint64_t>(r.right) - static_cast<uint64_t>(r.left)
                                     : static_cast<uint64_t>(r.left) - static_cast<uint64_t>(r.right)) +
                       1;
        if (value->is_array() && value->array().length() != range_len) {
            return fail(fmt::format("the object's length {} does not match the length {} of alias {}'s subtype",
                                    value->array().length(), range_len, db.text(d.name)));
        }
        frame.alias_ranges.emplace_back(e.decl, r);
        return cont();
    }
    return cont();
}

// The severity of an assertion or report: limited to failure, `dflt` without a clause.
std::expected<kernel::Severity, std::string> severity_of(ExecCtx& ctx, const std::optional<Lx>& e,
                                                         Frame& frame, kernel::Severity dflt) {
    if (!e) return dflt;
    EvalResult v = eval_expr(ctx, *e, frame);
    if (!v) return error_of(v);
    const uint64_t s = static_cast<uint64_t>(as_int(*v));
    return static_cast<kernel::Severity>(s > 3 ? 3 : s);
}

Status exec_report(ExecCtx& ctx, Frame& frame, const std::optional<Lx>& report,
                       const std::optional<Lx>& severity, kernel::Severity dflt, uint32_t pos) {
    std::string message;
    if (report) {
        EvalResult text = eval_expr(ctx, *report, frame);
        if (!text) return error_of(text);
        message = value_bytes(*text);
    } else {
        message = "Assertion violation.";
    }
    auto sev = severity_of(ctx, severity, frame, dflt);
    if (!sev) return error_of(sev);
    emit_report(ctx, *sev, std::move(message), location_text(ctx.interp, *frame.code, pos));
    return cont();
}

// std_ulogic matching on enumeration positions: '-' matches anything; otherwise both must be
// one of '0', '1', 'L', 'H' with the same strength-stripped value.
bool std_match(int64_t a, int64_t b) {
    if (a == 8 || b == 8) return true;
    auto level = [](int64_t v) -> int {
        if (v == 2 || v == 6) return 0;
        if (v == 3 || v == 7) return 1;
        return -1;
    };
    const int la = level(a);
    return la >= 0 && la == level(b);
}

std::expected<bool, std::string> case_value_matches(const Value& value, const Value& choice,
                                                    std::optional<bool> matching) {
    if (!matching) {
        if (value.is_array() && choice.is_array() &&
            value.array().length() != choice.array().length()) {
            return fail(fmt::format(
                "the case expression's length {} does not match the length {} of its choices",
                value.array().length(), choice.array().length()));
        }
        return value_eq(value, choice);
    }
    if (value.is_int() && choice.is_int()) {
        const int64_t a = value.int_value(), b = choice.int_value();
        return a == b || (*matching && std_match(a, b));
    }
    if (value.is_array() && choice.is_array()) {
        const Array& a = value.array();
        const Array& b = choice.array();
        if (a.length() != b.length()) return false;
        for (uint64_t i = 0; i < a.length(); ++i) {
            const int64_t x = as_int(array_get(a, i)), y = as_int(array_get(b, i));
            if (x != y && !(*matching && std_match(x, y))) return false;
        }
        return true;
    }
    return value_eq(value, choice);
}

Status exec_case(ExecCtx& ctx, Frame& frame, const op::Case& c) {
    EvalResult value = eval_expr(ctx, c.expr, frame);
    if (!value) return error_of(value);
    for (const auto& [choices, first] : c.alts) {
        for (const LChoice& choice : choices) {
            bool hit = false;
            if (const Lx* e = std::get_if<Lx>(&choice.kind)) {
                EvalResult cv = eval_expr(ctx, *e, frame);
                if (!cv) return error_of(cv);
                auto m = case_value_matches(*value, *cv, c.matching);
                if (!m) return error_of(m);
                hit = *m;
            } else if (const LRange* r = std::get_if<LRange>(&choice.kind)) {
                RangeResult range = eval_range(ctx, *r, frame);
                if (!range) return error_of(range);
                if (value->is_int()) {
                    const int64_t lo = range->dir == Dir::To ? range->left : range->right;
                    const int64_t hi = range->dir == Dir::To ? range->right : range->left;
                    hit = lo <= value->int_value() && value->int_value() <= hi;
                }
            } else if (std::holds_alternative<lx::OthersChoice>(choice.kind)) {
                hit = true;
            }
            if (hit) {
                frame.pc = first;
                return cont();
            }
        }
    }
    frame.pc = c.end;
    return cont();
}

}  // namespace

Status exec_wait(ExecCtx& ctx, Frame& frame, const op::Wait& w, StepOutcome& out) {
    std::optional<int64_t> fs;
    if (w.timeout) {
        const auto* c = w.timeout->get_if<lx::Const>();
        if (c && c->value.is_int()) {
            fs = c->value.int_value();
        } else {
            EvalResult t = eval_expr(ctx, *w.timeout, frame);
            if (!t) return error_of(t);
            fs = discrete(*t);
        }
    }
    if (Status s = fill_wait_request(ctx, frame, w, fs, out.wait); !s) return s;
    out.kind = Kind::Wait;
    return {};
}

Status fill_wait_request(ExecCtx& ctx, Frame& frame, const op::Wait& w, std::optional<int64_t> fs,
                         WaitRequest& r) {
    r.timeout = 0;
    r.has_timeout = false;
    r.has_sensitivity = false;
    r.sensitivity = 0;
    r.forever = w.forever;
    if (fs) {
        if (*fs < 0)
            return fail(fmt::format("the timeout of a wait statement is negative: {}",
                                    time_text(*fs)));
        r.timeout = static_cast<uint64_t>(*fs);
        r.has_timeout = true;
    }
    const auto& sens = ctx.process.wait_sensitivities;
    if (frame.code->process && w.index < sens.size() && sens[w.index].kind == 1) {
        r.sensitivity = sens[w.index].set;
        r.has_sensitivity = true;
    } else if (!w.on.empty()) {
        auto set = wait_sensitivity_set(ctx, w, frame);
        if (!set) return error_of(set);
        if (*set) {
            r.sensitivity = **set;
            r.has_sensitivity = true;
        }
    }
    r.condition_code = w.until ? frame.code.get() : nullptr;
    r.condition_op = frame.pc - 1;
    return {};
}

namespace {

// A for-loop's range evaluated and its state set: the first value, or none for an empty range
// (then pc := `exit`).
std::expected<std::optional<int64_t>, std::string> begin_for_loop(ExecCtx& ctx, Frame& frame,
                                                                  const LRange& range, uint32_t slot,
                                                                  uint32_t state, uint64_t exit) {
    RangeResult r = eval_range(ctx, range, frame);
    if (!r) return std::unexpected(std::move(r.error()));
    const bool empty = r->dir == Dir::To ? r->left > r->right : r->left < r->right;
    // Bounds computed here must lie in the type of the loop parameter (a range of a type or an
    // array does by itself).
    if (!empty && std::holds_alternative<lx::Explicit>(range.kind) && frame.code->slots &&
        slot < frame.code->slots->order.size()) {
        const sema::Db& db = *ctx.interp.db;
        if (const auto* o =
                db.decls[frame.code->slots->order[slot]].get_if<sema::LoopParameterData>())
            if (CheckResult in = check_range_in_type(ctx, *r, sema::base_type(db, o->type),
                                                     "loop range", frame);
                !in)
                return std::unexpected(std::move(in.error()));
    }
    if (empty) {
        frame.pc = exit;
        return std::nullopt;
    }
    VEXA_CHECK_INDEX(state, frame.loop_states.size(), "loop state");
    frame.loop_states[state] = {r->left, r->right, r->dir == Dir::To ? 1 : -1};
    return r->left;
}

// Where a fast run ended: after the loop, at the operation handed over to, or a return.
Status finish_fast_run(Frame& frame, const FastLoop& loop, const FastOutcome& o,
                       StepOutcome& out) {
    switch (o.kind) {
        case FastOutcome::Kind::Finished:
            frame.pc = loop.end;
            break;
        case FastOutcome::Kind::HandOver:
            frame.pc = o.at;
            break;
        case FastOutcome::Kind::Return:
            out.kind = Kind::Return;
            out.value = Value::of_int(o.value);
            break;
    }
    return {};
}

// The loop in fast form from its first value, unless its targets do not allow it now (then the
// ordinary loop code that follows runs).
Status exec_fast_for(ExecCtx& ctx, Frame& frame, const FastLoop& loop, StepOutcome& out) {
    auto bounds = prepare_fast_targets(ctx, loop, frame);
    if (!bounds) return error_of(bounds);
    if (!*bounds) return cont();
    auto first = begin_for_loop(ctx, frame, loop.range, loop.slot, loop.state, loop.end);
    if (!first) return error_of(first);
    if (!*first) return cont();
    auto o = run_fast_loop(ctx, loop, frame, **bounds, **first);
    if (!o) return error_of(o);
    return finish_fast_run(frame, loop, *o, out);
}

}  // namespace

std::expected<bool, std::string> fast_for_next(ExecCtx& ctx, Frame& frame, const FastLoop& loop,
                                               StepOutcome& out) {
    const std::optional<Value>& entry = scope_slot(*frame.scope, loop.slot);
    if (!entry) return false;
    VEXA_CHECK_INDEX(loop.state, frame.loop_states.size(), "loop state");
    const LoopState ls = frame.loop_states[loop.state];
    const int64_t value = as_int(*entry);
    if (value == ls.last) return false;
    auto bounds = prepare_fast_targets(ctx, loop, frame);
    if (!bounds) return std::unexpected(std::move(bounds.error()));
    if (!*bounds) return false;
    const int64_t next =
        static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(ls.step));
    auto o = run_fast_loop(ctx, loop, frame, **bounds, next);
    if (!o) return std::unexpected(std::move(o.error()));
    finish_fast_run(frame, loop, *o, out);
    return true;
}

// The frame keeps its code for the whole step: a step never replaces the frame's code.
Status exec_statement_into(ExecCtx& ctx, Frame& frame, StepOutcome& out) {
    const Code* code = frame.code.get();
    VEXA_CHECK_INDEX(frame.pc, code->ops.size(), "operation");
    const CodeOp& op = code->ops[frame.pc];
    if (ctx.interp.trace_ops) {
        if (std::optional<uint32_t> pos = statement_position(op)) {
            const std::string line = fmt::format("[op] {}\n", location_text(ctx.interp, *code, *pos));
            // A trace that cannot be written (standard error full or closed) is lost: the
            // run goes on.
            (void)std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    frame.pc += 1;
    switch (op.tag()) {
        case CodeOpTag::Elab:
            return exec_elab(ctx, frame, op.get<op::Elab>());
        case CodeOpTag::VarAssign: {
            const auto& a = op.get<op::VarAssign>();
            if (a.value.tag() == LxTag::Binary && a.target.tag() == LxTag::Local)
                if (auto in_place = assign_shift_in_place(ctx, a.target, a.value, frame)) {
                    if (!*in_place) return error_of(*in_place);
                    return cont();
                }
            EvalResult v = eval_with_target(ctx, a.value, a.target, frame);
            if (!v) return error_of(v);
            auto r = assign_target(ctx, a.target, std::move(*v), frame);
            if (!r) return error_of(r);
            return cont();
        }
        case CodeOpTag::SigAssign: {
            const auto& a = op.get<op::SigAssign>();
            auto r = eval_waveform(ctx, a.target, a.delay, a.reject, a.waveform, frame);
            if (!r) return error_of(r);
            return cont();
        }
        case CodeOpTag::Force: {
            auto r = exec_force_op(ctx, op.get<op::Force>(), frame);
            if (!r) return error_of(r);
            return cont();
        }
        case CodeOpTag::Jump:
            frame.pc = op.get<op::Jump>().to;
            return cont();
        case CodeOpTag::JumpIfNot: {
            const auto& j = op.get<op::JumpIfNot>();
            EvalResult c = eval_expr(ctx, j.cond, frame);
            if (!c) return error_of(c);
            if (discrete(*c) == 0) frame.pc = j.to;
            return cont();
        }
        case CodeOpTag::Wait:
            return exec_wait(ctx, frame, op.get<op::Wait>(), out);
        case CodeOpTag::Assert: {
            const auto& a = op.get<op::Assert>();
            if (code->ieee && !ctx.interp.ieee_warnings) return cont();
            EvalResult c = eval_expr(ctx, a.cond, frame);
            if (!c) return error_of(c);
            if (discrete(*c) != 0) return cont();
            return exec_report(ctx, frame, a.report, a.severity, kernel::Severity::Error,
                               a.cond.span.start);
        }
        case CodeOpTag::Report: {
            const auto& r = op.get<op::Report>();
            return exec_report(ctx, frame, r.report, r.severity, kernel::Severity::Note,
                               r.report.span.start);
        }
        case CodeOpTag::Case:
            return exec_case(ctx, frame, op.get<op::Case>());
        case CodeOpTag::ForInit: {
            const auto& f = op.get<op::ForInit>();
            auto first = begin_for_loop(ctx, frame, f.range, f.slot, f.state, f.exit);
            if (!first) return error_of(first);
            if (*first) scope_set_slot(*frame.scope, f.slot, Value::of_int(**first));
            return cont();
        }
        case CodeOpTag::ForNext: {
            const auto& f = op.get<op::ForNext>();
            const FastLoop* loop = ctx.interp.trace_ops ? nullptr : fast_loop_at(*code, f.fast);
            if (loop) {
                auto r = fast_for_next(ctx, frame, *loop, out);
                if (!r) return error_of(r);
                if (*r) return cont();
            }
            auto r = for_next_step(frame, f.slot, f.state, f.body);
            if (!r) return error_of(r);
            return cont();
        }
        case CodeOpTag::Call:
            out.kind = Kind::Call;
            out.call_op = frame.pc - 1;
            return {};
        case CodeOpTag::Return: {
            const auto& r = op.get<op::Return>();
            out.kind = Kind::Return;
            out.value.reset();
            if (r.value) {
                EvalResult v = eval_expr(ctx, *r.value, frame);
                if (!v) return error_of(v);
                out.value = std::move(*v);
            }
            return {};
        }
        case CodeOpTag::FastFor: {
            const auto& f = op.get<op::FastFor>();
            // A traced run shows every statement: the ordinary loop code runs.
            if (!f.loop || ctx.interp.trace_ops) return cont();
            return exec_fast_for(ctx, frame, *f.loop, out);
        }
        case CodeOpTag::Psl: {
            const auto& p = op.get<op::Psl>();
            if (!p.directive) return cont();
            if (auto r = exec_psl_op(ctx, *p.directive, frame); !r) return error_of(r);
            return cont();
        }
        case CodeOpTag::End:
            out.kind = Kind::End;
            return {};
    }
    return cont();
}

void mark_profile_step(ExecCtx& ctx, const Frame& frame) {
    const Code& code = *frame.code;
    vprof_enter(static_cast<ProfileKey>(reinterpret_cast<uintptr_t>(&code)), [&] {
        std::string_view name = ctx.process.name();
        if (code.subprogram) name = ctx.interp.db->text(ctx.interp.db->decls[*code.subprogram].name);
        return fmt::format("{} (interpreted)", name);
    });
}

Status step_frame_into(ExecCtx& ctx, Frame& frame, StepOutcome& out) {
    return step_inline(ctx, frame, out);
}

StepResult step_frame(ExecCtx& ctx, Frame& frame) {
    StepOutcome out;
    Status r = step_frame_into(ctx, frame, out);
    if (!r) return std::unexpected(std::move(r.error()));
    return out;
}

StepResult exec_statement(ExecCtx& ctx, Frame& frame) {
    StepOutcome out;
    Status r = exec_statement_into(ctx, frame, out);
    if (!r) return std::unexpected(std::move(r.error()));
    return out;
}

}  // namespace vexa::sim
