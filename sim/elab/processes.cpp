#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "sim/code.h"
#include "sim/elab/elaborator.h"
#include "sim/interp/interp.h"
#include "sim/interp/process.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/seq_stmt.h"

namespace vexa::sim {

namespace {

std::string colon_path(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', ':');
    return out;
}

bool assigns_only(const sema::SeqStmt& s);

bool all_assign_only(std::span<const sema::SeqStmt> stmts) {
    return std::all_of(stmts.begin(), stmts.end(), assigns_only);
}

// A signal assignment or null, or an if or case whose branches hold only such statements.
bool assigns_only(const sema::SeqStmt& s) {
    switch (s.kind()) {
        case sema::SeqStmtKind::SignalAssign:
        case sema::SeqStmtKind::Null:
            return true;
        case sema::SeqStmtKind::If: {
            const auto& i = *s.get_if<sema::IfStmt>();
            return std::all_of(
                       i.arms.begin(), i.arms.end(),
                       [](const sema::IfArm& a) { return all_assign_only(a.statements); }) &&
                   all_assign_only(i.otherwise);
        }
        case sema::SeqStmtKind::Case: {
            const auto& c = *s.get_if<sema::CaseStmt>();
            return std::all_of(
                c.alternatives.begin(), c.alternatives.end(),
                [](const sema::CaseAlternative& a) { return all_assign_only(a.statements); });
        }
        default:
            return false;
    }
}

ProcessKind classify(const sema::ConcProcess& p) {
    const auto& stmts = p.body->statements;
    const bool psl = std::any_of(stmts.begin(), stmts.end(), [](const sema::SeqStmt& s) {
        return s.kind() == sema::SeqStmtKind::Psl;
    });
    if (psl) return ProcessKind::PslDirective;
    if (p.sensitivity_written || !p.has_sensitivity) return ProcessKind::Process;
    if (stmts.empty()) return ProcessKind::ConcurrentStatement;
    if (stmts.size() == 1) {
        if (stmts[0].kind() == sema::SeqStmtKind::Assert) return ProcessKind::ConcurrentAssertion;
        if (stmts[0].kind() == sema::SeqStmtKind::ProcedureCall)
            return ProcessKind::ConcurrentProcedureCall;
    }
    if (all_assign_only(stmts)) return ProcessKind::ConcurrentAssignment;
    return ProcessKind::ConcurrentStatement;
}

// The key that orders processes of equal rank: (entity name, architecture name, offset).
using UnitKey = std::tuple<std::string, std::string, uint32_t>;

UnitKey unit_key(const sema::Db& db, const PendingProcess& p) {
    const uint32_t start = p.process->span.start;
    if (!p.unit) return {"", "", start};
    const sema::Decl& unit = db.decls[*p.unit];
    if (const auto* arch = unit.get_if<sema::ArchitectureData>())
        return {std::string(db.text(db.decls[arch->entity].name)), std::string(db.text(unit.name)),
                start};
    return {std::string(db.text(unit.name)), "", start};
}

// The number of wait operations of a body: its waits are numbered from 0.
uint32_t wait_count(const Code& code) {
    uint32_t n = 0;
    for (const CodeOp& op : code.ops)
        if (const auto* w = op.get_if<op::Wait>()) n = std::max(n, w->index + 1);
    return n;
}

}  // namespace

std::expected<ElaboratedProcesses, std::vector<std::string>> elaborate_processes(Elaborator& el) {
    const sema::Db& db = el.db();
    auto shared_reprs = std::make_shared<const platform::HashMap<SignalId, kernel::SignalRepr>>();
    std::vector<PendingProcess> pending = std::exchange(el.pending_processes, {});
    std::vector<std::pair<UnitKey, kernel::ProcessId>> keys;

    for (const PendingProcess& p : pending) {
        el.current_file = p.scope_file;
        const sema::ConcProcess& proc = *p.process;
        const sema::StmtBody& body = *proc.body;
        const std::string label = p.label.value_or("");
        // Sensitivity lists name signals, which elaboration does not declare yet.
        if (!proc.sensitivity.empty())
            el.errors.push_back(fmt::format("{}: sensitivity lists are not supported yet", p.name));

        Rc<Code> code = build_code(db, {}, body.declarations, body.statements, p.scope.get());
        if (body.file)
            code->file = body.file;
        else if (!body.declarations.empty())
            code->file = db.decls[body.declarations.front()].file;
        else
            code->file = p.scope_file;
        code->process = true;

        ProcessInfo info;
        info.name = p.name;
        info.path = fmt::format("{}:{}", colon_path(p.scope->path), label);
        info.instance_name = fmt::format("{}:{}", p.scope->name, label);
        info.region = body.region;
        // A sensitivity list that names no signal (`process (all)` reading none, a concurrent
        // statement of constants) never wakes the process again: it runs once.
        info.has_sensitivity = proc.has_sensitivity && !proc.sensitivity.empty();
        info.run_once = proc.has_sensitivity && proc.sensitivity.empty();
        info.wait_sensitivities.resize(wait_count(*code));
        info.signal_layouts = shared_reprs;

        auto state = std::make_unique<ProcessState>(el.interp, code, p.scope, std::move(info));
        kernel::DesignProcess dp;
        dp.name = p.name;
        dp.body = std::move(state);
        dp.postponed = proc.postponed;
        const kernel::ProcessId id = kernel::append_process(el.design, std::move(dp));
        keys.emplace_back(unit_key(db, p), id);

        const uint32_t model_index = static_cast<uint32_t>(el.process_models.size());
        el.scopes[p.scope_row].processes.push_back(model_index);
        ProcessModel model;
        model.name = p.name;
        model.label = label;
        if (proc.span.start != 0 || proc.span.end != 0)
            model.position = ProcessModel::Position{proc.span.start, proc.span.end, p.scope_file};
        model.process = id;
        model.scope_row = p.scope_row;
        model.postponed = proc.postponed;
        model.hidden = el.scopes[p.scope_row].hidden != 0;
        model.kind = classify(proc);
        el.process_models.push_back(std::move(model));
    }

    // Processes of one statement in two instances share a key; a lone key is rank 0 for all.
    std::vector<UnitKey> sorted;
    for (const auto& [key, id] : keys) sorted.push_back(key);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const auto& [key, id] : keys) {
        auto at = std::lower_bound(sorted.begin(), sorted.end(), key);
        VEXA_CHECK(at != sorted.end() && *at == key, "a key of its own");
        el.design.processes[kernel::idx(id)].unit_key = static_cast<uint32_t>(at - sorted.begin());
    }

    if (!el.errors.empty()) return std::unexpected(std::move(el.errors));
    return ElaboratedProcesses{std::move(el.design), std::move(el.scopes),
                               std::move(el.process_models)};
}

}  // namespace vexa::sim
