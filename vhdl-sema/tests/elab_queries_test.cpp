#include <gtest/gtest.h>

#include "vhdl-sema/conc_records.h"
#include "vhdl-sema/elab_queries.h"
#include "vhdl-sema/seq_stmt.h"
#include "vhdl-sema/tests/analysis_harness.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {
namespace {

using testing::AnalysisHarness;

constexpr const char* kText = R"(
package pk is
  type counter is protected
    procedure add(n : integer);
    procedure add(a, b : integer);
    impure function get return integer;
    procedure clear;
  end protected;
  function twice(x : integer) return integer;
end;
package body pk is
  type counter is protected body
    variable v : integer := 0;
    procedure add(n : integer) is begin v := v + n; end;
    procedure add(a, b : integer) is begin v := v + a + b; end;
    impure function get return integer is begin return v; end;
    procedure clear(n : integer) is begin v := n; end;
    procedure clear is begin clear(0); end;
  end protected body;
  function twice(x : integer) return integer is begin return 2 * x; end;
end;
entity e is end;
architecture a of e is
begin
  p: process begin wait; end process;
end;
)";

DeclId named(const Db& db, std::string_view name, size_t nth = 0) {
    Symbol s = *find_name(db, name);
    for (uint32_t i = 0; i < db.decls.size(); ++i)
        if (db.decls[DeclId(i)].name == s && nth-- == 0) return DeclId(i);
    return DeclId::none();
}

TEST(ElabQueries, BodiesPackagesProtectedDispatchAndLabels) {
    AnalysisHarness h;
    ASSERT_TRUE(h.add("t.vhd", kText));
    const Db& db = h.db();

    // A completing body names parameters of its own.
    DeclId twice = named(db, "twice");
    const auto& sub = db.decls[twice].as<SubprogramData>();
    ASSERT_TRUE(sub.body.body);
    std::vector<DeclId> params = body_parameters(db, *sub.body.body);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(db.text(db.decls[params[0]].name), "x");
    EXPECT_NE(params[0], sub.params[0]);

    // The package's body.
    DeclId pk = *h.unit("work", "pk");
    std::optional<DeclId> body = package_body(db, pk);
    ASSERT_TRUE(body.has_value());
    EXPECT_NE(*body, pk);
    EXPECT_EQ(db.decls[*body].name, db.decls[pk].name);
    EXPECT_FALSE(package_body(db, twice).has_value());

    // A protected body completes the methods as declared: each maps to itself, and that
    // declaration carries the body.
    TypeId counter = db.decls[named(db, "counter")].as<TypeDeclData>().type;
    for (size_t nth : {0u, 1u}) {
        DeclId declared = named(db, "add", nth);
        ASSERT_TRUE(declared.valid());
        EXPECT_EQ(protected_body_decl(db, counter, declared), declared) << nth;
        EXPECT_EQ(db.decls[declared].as<SubprogramData>().body.kind, SubprogramImplKind::Body);
    }
    EXPECT_FALSE(named(db, "add", 2).valid());
    EXPECT_EQ(protected_body_decl(db, counter, twice), twice);
    // A private overload placed before the method in the body is not the method's body.
    DeclId clear = named(db, "clear");
    DeclId private_clear = named(db, "clear", 1);
    ASSERT_EQ(db.decls[clear].as<SubprogramData>().params.size(), 0u);
    ASSERT_EQ(db.decls[private_clear].as<SubprogramData>().params.size(), 1u);
    EXPECT_EQ(protected_body_decl(db, counter, clear), clear);

    // The process's region is known by its label.
    IdMap<RegionId, DeclId> labels = region_labels(db);
    DeclId p = named(db, "p");
    bool found = false;
    labels.for_each([&](RegionId, DeclId label) { found = found || label == p; });
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vexa::sema
