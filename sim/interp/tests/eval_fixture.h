#pragma once
// Small VHDL texts analysed through the real front end and their expressions evaluated by the
// interpreter: the variable assignments and reports of one process body run straight through,
// each in order, with the frame's slots holding the variables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "sim/code.h"
#include "sim/image.h"
#include "sim/interp/aggregate.h"
#include "sim/interp/eval.h"
#include "sim/interp/interp.h"
#include "sim/interp/types.h"
#include "sim/text.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim::testing {

class EvalFixture : public ::testing::Test {
protected:
    // Analyses `text` into a new design with a new interpreter.
    void analyse(std::string_view text) {
        auto design = std::make_shared<sema::Design>(sema::new_design(sema::VhdlVersion::Vhdl2008));
        bool ok = sema::add_source_file(*design, "work", "t.vhd", std::string(text), false,
                                        sema::VhdlVersion::Vhdl2008);
        std::string diags;
        for (const auto& d : design->diagnostics) diags += sema::format_diagnostic(*design, d);
        ASSERT_TRUE(ok) << diags;
        design_ = design;
        interp_ = make_interp(design_);
    }
    const sema::Db& db() const { return design_->db; }
    ExecCtx ctx() { return ExecCtx{kernel_, *interp_, process_}; }

    // The statement code of process `label` of the architecture of entity `entity`.
    Rc<Code> process_code(std::string_view entity = "t", std::string_view label = "p") {
        auto e = sema::find_name(db(), entity);
        VEXA_CHECK(e.has_value(), "test entity not found");
        auto arch = sema::find_architecture(db(), *e, std::nullopt);
        VEXA_CHECK(arch.has_value(), "test architecture not found");
        const sema::ConcurrentPart* part = sema::statement_part(db(), *arch);
        for (const sema::ConcStmt& s : part->statements)
            if (const auto* p = s.get_if<sema::ConcProcess>())
                if (p->label && db().text(*p->label) == label && p->body)
                    return build_code(db(), {}, p->body->declarations, p->body->statements,
                                      nullptr);
        VEXA_CHECK(false, "test process not found");
        return {};
    }

    // One line per variable assignment, report and loop, in order: the assigned value's image
    // (as 'IMAGE writes it), the report's text, the loop's range ("1 to 3"), or "error: " and
    // the message. Declarations give
    // their variables their initial values; other statements are skipped.
    std::vector<std::string> run(const Rc<Code>& code_ref) {
        ExecCtx c = ctx();
        const Code& code = *code_ref;
        frame_ = std::make_unique<Frame>(new_frame(code_ref, scope_));
        std::vector<std::string> out;
        for (const CodeOp& op : code.ops) {
            if (const auto* e = op.get_if<op::Elab>()) {
                const auto* obj = db().decls[e->decl].get_if<sema::ObjectData>();
                std::optional<uint32_t> slot = code.slots->find(e->decl);
                if (!obj || !slot) continue;
                EvalResult v = e->init ? eval_expr(c, *e->init, *frame_)
                                       : default_value(c, obj->type, *frame_);
                if (v) v = fit_to_subtype(c, std::move(*v), obj->type, *frame_);
                if (!v) {
                    out.push_back("error: " + v.error());
                    continue;
                }
                scope_set_slot(*frame_->scope, *slot, std::move(*v));
            } else if (const auto* a = op.get_if<op::VarAssign>()) {
                const auto* local = a->target.get_if<lx::Local>();
                VEXA_CHECK(local != nullptr, "test assignments go to whole variables");
                EvalResult v = eval_with_target(c, a->value, a->target, *frame_);
                if (v) v = fit_to_subtype(c, std::move(*v), a->target.ty, *frame_);
                if (!v) {
                    out.push_back("error: " + v.error());
                    continue;
                }
                out.push_back(composite_image(db(), a->target.ty, *v));
                scope_set_slot(*frame_->scope, local->slot, std::move(*v));
            } else if (const auto* f = op.get_if<op::ForInit>()) {
                RangeResult r = eval_range(c, f->range, *frame_);
                out.push_back(r ? std::to_string(r->left) + " " + std::string(dir_text(r->dir)) +
                                      " " + std::to_string(r->right)
                                : "error: " + r.error());
            } else if (const auto* r = op.get_if<op::Report>()) {
                EvalResult v = eval_expr(c, r->report, *frame_);
                out.push_back(v ? value_bytes(*v) : "error: " + v.error());
            }
        }
        return out;
    }
    std::vector<std::string> run_process(std::string_view entity = "t",
                                         std::string_view label = "p") {
        code_ = process_code(entity, label);
        return run(code_);
    }

    // An entity `t` whose architecture declares `arch_decls` and has one process `p` with the
    // declarations `decls` and the statements `stmts` (a final `wait;` is added).
    static std::string process_text(std::string_view decls, std::string_view stmts,
                                    std::string_view arch_decls = "") {
        return "entity t is end entity;\narchitecture a of t is\n" + std::string(arch_decls) +
               "\nbegin\np: process\n" + std::string(decls) + "\nbegin\n" + std::string(stmts) +
               "\nwait;\nend process;\nend architecture;\n";
    }

    std::shared_ptr<sema::Design> design_;
    Rc<Interp> interp_;
    kernel::KernelState kernel_;
    ProcessInfo process_ = [] {
        ProcessInfo p;
        p.set_name("test");
        return p;
    }();
    Rc<DeclScope> scope_ = new_instance_scope({}, "/t/p");
    Rc<Code> code_;
    std::unique_ptr<Frame> frame_;
};

}  // namespace vexa::sim::testing
