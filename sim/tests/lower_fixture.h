#pragma once
// Small VHDL texts analysed through the real front end, their bodies lowered, and the debug
// forms printed briefly: every `Lx { ty: .., span: .., kind: K }` shown as K, identifiers shown
// by name (`DeclId(n)`, `TypeId(INTEGER)`).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sim/code.h"
#include "sim/debug_form.h"
#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sim::testing {

// The text with every "Lx { ty: T, span: S, kind: " ... " }" replaced by what stands at kind.
inline std::string strip_lx(std::string_view s) {
    std::string out;
    size_t i = 0;
    std::vector<int> pending;  // brace depths at which an Lx record closes
    int depth = 0;
    while (i < s.size()) {
        if (s.compare(i, 5, "Lx { ") == 0) {
            size_t k = s.find("kind: ", i);
            i = k + 6;
            pending.push_back(depth);
            ++depth;
            continue;
        }
        char c = s[i];
        if (c == '{') ++depth;
        if (c == '}') {
            --depth;
            if (!pending.empty() && pending.back() == depth) {
                pending.pop_back();
                // drop the " }" that closes the Lx record
                if (!out.empty() && out.back() == ' ') out.pop_back();
                ++i;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// DeclId(n) as DeclId(name) and TypeId(n) as TypeId(NAME) ("anon" without a name).
inline std::string name_ids(const sema::Db& db, std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        bool decl = s.compare(i, 7, "DeclId(") == 0;
        bool type = s.compare(i, 7, "TypeId(") == 0;
        if (!decl && !type) {
            out += s[i++];
            continue;
        }
        size_t j = i + 7;
        uint32_t n = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') n = n * 10 + uint32_t(s[j++] - '0');
        std::string name;
        if (decl) {
            name = std::string(db.text(db.decls[sema::DeclId(n)].name));
        } else {
            name = sema::type_display_name(db, sema::TypeId(n));
            if (name.empty()) name = "anon";
        }
        out += decl ? "DeclId(" : "TypeId(";
        out += name;
        i = j;
    }
    return out;
}

class LowerFixture : public ::testing::Test {
protected:
    LowerFixture() : design_(sema::new_design(sema::VhdlVersion::Vhdl2008)) {}

    void analyse(std::string_view text) {
        bool ok = sema::add_source_file(design_, "work", "t.vhd", std::string(text), false,
                                        version_);
        std::string diags;
        for (const auto& d : design_.diagnostics) diags += sema::format_diagnostic(design_, d);
        ASSERT_TRUE(ok) << diags;
    }
    const sema::Db& db() const { return design_.db; }

    // The process labelled `label` in the architecture of entity `entity`.
    const sema::ConcProcess* process(std::string_view entity, std::string_view label) {
        auto e = sema::find_name(db(), entity);
        if (!e) return nullptr;
        auto arch = sema::find_architecture(db(), *e, std::nullopt);
        if (!arch) return nullptr;
        const sema::ConcurrentPart* part = sema::statement_part(db(), *arch);
        if (!part) return nullptr;
        for (const sema::ConcStmt& s : part->statements)
            if (const auto* p = s.get_if<sema::ConcProcess>())
                if (p->label && db().text(*p->label) == label) return p;
        return nullptr;
    }
    Rc<Code> process_code(std::string_view entity, std::string_view label,
                          const DeclScope* scope = nullptr) {
        const sema::ConcProcess* p = process(entity, label);
        VEXA_CHECK(p && p->body, "test process not found");
        return build_code(db(), {}, p->body->declarations, p->body->statements, scope);
    }
    // The subprogram body named `name` declared in package `package` of work.
    std::optional<sema::DeclId> subprogram(std::string_view package, std::string_view name) {
        auto lib = sema::find_library(db(), *sema::find_name(db(), "work"));
        auto pkg = sema::find_name(db(), package);
        auto want = sema::find_name(db(), name);
        if (!lib || !pkg || !want) return std::nullopt;
        for (uint32_t i = 0; i < db().decls.size(); ++i) {
            const sema::Decl& d = db().decls[sema::DeclId(i)];
            const auto* s = d.get_if<sema::SubprogramData>();
            if (d.name == *want && s && s->body.kind == sema::SubprogramImplKind::Body)
                return sema::DeclId(i);
        }
        return std::nullopt;
    }
    Rc<Code> subprogram_code(std::string_view package, std::string_view name) {
        auto d = subprogram(package, name);
        VEXA_CHECK(d.has_value(), "test subprogram not found");
        const auto& s = db().decls[*d].as<sema::SubprogramData>();
        std::vector<sema::DeclId> params = sema::body_parameters(db(), *s.body.body);
        return build_code(db(), params, s.body.body->declarations, s.body.body->statements,
                          nullptr);
    }

    template <class T>
    std::string brief(const T& v) {
        return name_ids(db(), strip_lx(debug_form(v)));
    }
    // One line per operation, each "index: form".
    std::vector<std::string> ops(const Code& c) {
        std::vector<std::string> out;
        for (size_t i = 0; i < c.ops.size(); ++i)
            out.push_back(std::to_string(i) + ": " + brief(c.ops[i]));
        return out;
    }

    void expect_ops(const Code& c, const std::vector<std::string>& want) {
        std::vector<std::string> got = ops(c);
        std::string text;
        for (const std::string& l : got) text += l + "\n";
        EXPECT_EQ(got, want) << "got:\n" << text;
    }
    // Starts again with a design of another version (built-in units load at it).
    void use_version(sema::VhdlVersion v) { design_ = sema::new_design(v); version_ = v; }
    // The first declaration named `name` (lower case) whose kind is `kind`.
    sema::DeclId decl_named(std::string_view name, sema::DeclKind kind) {
        auto sym = sema::find_name(db(), name);
        VEXA_CHECK(sym.has_value(), "test name not found");
        for (uint32_t i = 0; i < db().decls.size(); ++i)
            if (db().decls[sema::DeclId(i)].name == *sym &&
                db().decls[sema::DeclId(i)].kind() == kind)
                return sema::DeclId(i);
        VEXA_CHECK(false, "test declaration not found");
        return {};
    }

    sema::Design design_;
    sema::VhdlVersion version_ = sema::VhdlVersion::Vhdl2008;
};

}  // namespace vexa::sim::testing
