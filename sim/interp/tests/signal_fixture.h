#pragma once
// Processes of a small VHDL text with the signals of their architecture, run by the interpreter
// on a real kernel. The fixture declares each signal of `top`'s architecture in the kernel with
// its initial value, gives each process a driver of the whole of every signal it is said to
// drive, and its sensitivity list as its static set.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/elab/scratch.h"
#include "sim/interp/tests/interp_fixture.h"
#include "sim/signal_bytes.h"
#include "vhdl-sema/type_queries.h"

namespace vexa::sim::testing {

class SignalFixture : public InterpFixture {
protected:
    struct Proc {
        std::string label;
        std::vector<std::string> drives;  // signal names driven, whole
    };

    // The representation a signal of type `ty` with initial value `v` takes here.
    kernel::SignalRepr repr_for(sema::TypeId ty, const Value& v) {
        const sema::Db& d = db();
        auto resolved = [&](sema::TypeId t) {
            for (;;) {
                const auto* s = d.types[t].get_if<sema::SubtypeDef>();
                if (!s) return false;
                if (s->resolution) return true;
                t = s->parent;
            }
        };
        if (v.is_int() && sema::base_kind(d, ty) == sema::TypeKind::Enumeration)
            return kernel::SignalRepr::logic(1, resolved(ty));
        if (v.is_int() || v.is_real()) return kernel::SignalRepr::integer();
        if (v.is_array() && v.array().elems.is_bytes()) {
            const auto& arr = d.types[sema::base_type(d, ty)].as<sema::ArrayDef>();
            if (sema::base_kind(d, arr.element) == sema::TypeKind::Enumeration)
                return kernel::SignalRepr::logic(static_cast<uint32_t>(v.array().length()),
                                                 resolved(arr.element));
        }
        return kernel::SignalRepr::bytes(static_cast<uint32_t>(8 * scalar_count(v)));
    }

    void build_signals(std::string_view text, std::vector<Proc> procs) {
        states_.clear();
        signals_.clear();
        analyse(text);
        if (::testing::Test::HasFatalFailure()) return;
        interp_ = make_interp(std::shared_ptr<const sema::Design>(
            std::shared_ptr<const sema::Design>(), &design_));
        const sema::Db& d = db();
        kernel::KernelDesign kd = kernel::new_kernel_design();
        scope_ = new_instance_scope({}, "/top");
        auto layouts = std::make_shared<platform::HashMap<SignalId, kernel::SignalRepr>>();
        auto arch = sema::find_architecture(d, *sema::find_name(d, "top"), std::nullopt);
        ASSERT_TRUE(arch.has_value());
        const sema::ConcurrentPart* part = sema::statement_part(d, *arch);
        ASSERT_NE(part, nullptr);
        for (sema::DeclId decl : part->declarations) {
            const auto* obj = d.decls[decl].get_if<sema::ObjectData>();
            if (!obj || obj->cls != sema::ObjectClass::Signal) continue;
            EvalResult v = obj->default_value
                               ? elab_eval_initial(*interp_, *obj->default_value, obj->type, scope_)
                               : elab_default_of_type(*interp_, obj->type, scope_);
            ASSERT_TRUE(v.has_value()) << v.error();
            v = elab_fit_to_subtype(*interp_, std::move(*v), obj->type, scope_);
            ASSERT_TRUE(v.has_value()) << v.error();
            const kernel::SignalRepr repr = repr_for(obj->type, *v);
            auto image = store_signal_bytes(repr, *v);
            ASSERT_TRUE(image.has_value()) << image.error();
            const std::string name(d.text(d.decls[decl].name));
            const SignalId id = kernel::add_signal(kd, ":top:" + name, repr, std::move(*image));
            auto ref = Rc<SignalRef>::make();
            ref->id = id;
            ref->ty = obj->type;
            if (v->is_array()) {
                ref->left = v->array().left;
                ref->dir = v->array().dir;
            }
            ref->shape = *v;
            scope_->values[decl] = Value::of_signal(std::move(ref));
            (*layouts)[id] = repr;
            signals_[name] = {id, repr, decl};
        }
        const sema::FileId file = design_.file_order.back().first;
        for (const Proc& p : procs) {
            const sema::ConcProcess* cp = process("top", p.label);
            ASSERT_NE(cp, nullptr);
            Rc<Code> code = process_code("top", p.label, scope_.get());
            code->file = file;
            code->process = true;
            ProcessInfo info;
            info.set_name(p.label);
            info.scope = new_instance_scope({}, "/top");
            info.label = p.label;
            info.region = cp->body->region;
            info.signal_layouts = layouts;
            kernel::ProcessDrivers h = kernel::next_process_drivers(kd);
            for (const std::string& s : p.drives) {
                auto it = signals_.find(s);
                ASSERT_NE(it, signals_.end()) << s;
                const kernel::DriverId drv =
                    h.add_driver_part(it->second.id, 0, it->second.repr.byte_size());
                info.process_drivers[it->second.id] = kernel::idx(drv);
            }
            if (!cp->sensitivity.empty()) {
                std::vector<kernel::SignalPart> parts;
                for (sema::ExprId e : cp->sensitivity) {
                    const std::string name(d.text(d.decls[d.exprs[e].decl()].name));
                    parts.push_back(kernel::SignalPart::whole(signals_.at(name).id));
                }
                const uint32_t set = h.add_sensitivity_set(parts);
                h.set_static_sensitivity(set);
                info.has_sensitivity = true;
                info.sensitivity = set;
            }
            auto state =
                std::make_unique<ProcessState>(interp_, code, scope_, std::move(info));
            states_.push_back(state.get());
            kernel::append_process(kd,
                                   kernel::DesignProcess{p.label, std::nullopt, std::move(state), 0, false, false, std::nullopt});
        }
        auto k = kernel::build_kernel(std::move(kd));
        ASSERT_TRUE(k.has_value());
        kernel_ = std::make_unique<kernel::Kernel>(std::move(*k));
    }

    // The architecture `decls` and concurrent statements `body` of `top` (ieee.std_logic_1164
    // and numeric_std visible); the body starts on line 6.
    void build_arch(std::string_view decls, std::string_view body, std::vector<Proc> procs) {
        build_signals(fmt::format("library ieee;\nuse ieee.std_logic_1164.all, "
                                  "ieee.numeric_std.all;\nentity top is end entity;\n"
                                  "architecture a of top is\n{}begin\n{}end architecture;\n",
                                  decls, body),
                      std::move(procs));
    }

    struct SignalInfo {
        SignalId id;
        kernel::SignalRepr repr;
        sema::DeclId decl;
    };
    std::map<std::string, SignalInfo> signals_;
    Rc<DeclScope> scope_;
};

}  // namespace vexa::sim::testing
