// Configuration declarations, configuration specifications and bindings, analysed from small
// files.

#include <gtest/gtest.h>

#include "vhdl-sema/analyze/configurations.h"
#include "vhdl-sema/analyze/generic_bindings.h"
#include "vhdl-sema/static_eval.h"
#include "vhdl-sema/tests/analysis_harness.h"

namespace vexa::sema::testing {
namespace {

// An adder with two architectures, and a top level that instantiates it twice.
constexpr const char* kAdder =
    "entity adder is port (a, b : in bit; s : out bit); end;\n"
    "architecture rtl of adder is begin s <= a xor b; end;\n"
    "architecture fast of adder is begin s <= a xor b; end;\n";

// The top level, with `spec` in its declarative part and `stmts` after u1 and u2.
std::string top(std::string_view spec, std::string_view stmts = "") {
    return fmt::format(
        "entity top is end;\n"
        "architecture str of top is\n"
        "  component adder is port (a, b : in bit; s : out bit); end component;\n"
        "  signal x, y, z : bit;\n"
        "{}"
        "begin\n"
        "  u1 : adder port map (x, y, z);\n"
        "  u2 : adder port map (x, y, z);\n"
        "{}"
        "end;\n",
        spec, stmts);
}

// Returns a pointer into the database's record, owned by the configuration's declaration. It is
// null when the library has no such unit and also when the unit is not a configuration, so one
// ASSERT_NE covers both.
const BlockConfiguration* root_of(AnalysisHarness& h, std::string_view name,
                                  std::string_view lib = "work") {
    auto c = h.unit(lib, name);
    if (!c) return nullptr;
    const ConfigurationData* d = h.db().decls[*c].get_if<ConfigurationData>();
    return d ? d->block.get() : nullptr;
}

// Null stands both for an index past the end and for an item that is a nested block configuration,
// so callers can check the kind and the count in one step.
const InstanceBinding* component_item(const BlockConfiguration& b, size_t i) {
    if (i >= b.items.size() || b.items[i].kind() != ConfigurationItemKind::Component) return nullptr;
    return std::get<std::shared_ptr<const InstanceBinding>>(b.items[i].data).get();
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

struct DiagCase {
    // Used as the test's name by the generator below, so it has to be unique and limited to
    // letters, digits and the like.
    const char* name;
    std::string text;  // analysed after the adder
    std::vector<std::string> want;
    // Applies to the adder file and to the row's text alike, so the two are never analysed under
    // different versions.
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

class ConfigurationDiagnostics : public ::testing::TestWithParam<DiagCase> {};

TEST_P(ConfigurationDiagnostics, Lines) {
    const DiagCase& c = GetParam();
    AnalysisHarness h(c.version);
    // The adder goes first so that work.adder and its architectures rtl and fast exist when the
    // row is analysed. Its own diagnostics would be in the rendered lines too, so it has to stay
    // free of them.
    h.add("adder.vhd", kAdder, "work", c.version);
    h.add("t.vhd", c.text, "work", c.version);
    expect_lines(h.rendered(), c.want);
}

// A primary binding for u1 that gives a and b actuals and leaves s open. A later component
// configuration may therefore fill s but may not associate a again. It has to be defined above the
// table, whose initializers read it: within one file, such objects are initialized in order of
// definition.
const std::string kSpecRtl =
    "  for u1 : adder use entity work.adder(rtl) port map (a => a, b => b, s => open);\n";

const DiagCase kDiagCases[] = {
    {"NotAnArchitectureOfTheEntity",
     top("") + "configuration c of top is for b end for; end c;\n",
     {"t.vhd:9:27: error[undeclared] `b` is not an analyzed architecture of entity `top` "
      "(help: name an architecture of the entity, analyzed before the configuration) "
      "[LRM 3.4.2]"}},
    {"ArchitectureOfAnotherEntity",
     top("") + "configuration c of top is for rtl end for; end c;\n",
     {"t.vhd:9:27: error[undeclared] `rtl` is not an analyzed architecture of entity `top` "
      "(help: name an architecture of the entity, analyzed before the configuration) "
      "[LRM 3.4.2]"}},
    {"EntityNotInTheLibrary",
     "configuration c of nowhere is for a end for; end c;\n",
     {"t.vhd:1:20: error[undeclared] no entity `nowhere` was analyzed into this library to "
      "configure [LRM 3.4.1]"}},
    {"IncrementalPortAssociatedTwice",
     top(kSpecRtl) +
         "configuration c of top is for str\n"
         "  for u1 : adder port map (a => b); end for;\nend for; end c;\n",
     {"t.vhd:11:18: error[association] port `a` is associated already in the primary binding "
      "[LRM 7.3.2.1]"}},
    {"IncrementalOtherArchitecture",
     top(kSpecRtl) +
         "configuration c of top is for str\n"
         "  for u1 : adder use entity work.adder(fast); end for;\nend for; end c;\n",
     {"t.vhd:11:18: error[association] an incremental binding names the entity and "
      "architecture of the configuration specification it adds to [LRM 7.3.2.1]"}},
    {"IncrementalWithoutArchitecture",
     top(kSpecRtl) +
         "configuration c of top is for str\n"
         "  for u1 : adder use entity work.adder; end for;\nend for; end c;\n",
     {"t.vhd:11:18: error[association] an incremental binding names the entity and "
      "architecture of the configuration specification it adds to [LRM 7.3.2.1]"}},
    {"IncrementalSameArchitecture",
     top(kSpecRtl) +
         "configuration c of top is for str\n"
         "  for u1 : adder use entity work.adder(RTL) port map (s => s); end for;\n"
         "end for; end c;\n",
     {}},
    {"NestedBlockNamesAProcess",
     top("", "  p : process begin wait; end process;\n") +
         "configuration c of top is for str\n  for p end for;\nend for; end c;\n",
     {"t.vhd:11:3: error[undeclared] `p` is not the label of a block or generate statement here "
      "(help: a nested block configuration names a block or generate statement of the block it "
      "is in) [LRM 3.4.2]"}},
    {"GenerateSpecificationOfASignal",
     top("", "  g : for i in 1 to 4 generate end generate;\n") +
         "configuration c of top is for str\n  for g(x) end for;\nend for; end c;\n",
     {"t.vhd:11:8: error[range] a generate specification must be a static expression or "
      "discrete range [LRM 3.4.2]"}},
    {"EmptyGenerateSpecification",
     top("", "  g : for i in 1 to 4 generate end generate;\n") +
         "configuration c of top is for str\n  for g() end for;\nend for; end c;\n",
     // Reported by the parser only.
     {"t.vhd:11:9: error[syntax] expected an expression, found `)`"}},
    {"NoComponentOfThatName",
     top("") +
         "configuration c of top is for str\n"
         "  for u1 : never_seen use entity work.adder port map (a, b, s); end for;\nend for; end c;\n",
     {"t.vhd:10:23: error[undeclared] no component `never_seen` to bind [LRM 7.3.2]"}},
    {"MapsWithoutEntityAspect",
     top("") +
         "configuration c of top is for str\n"
         "  for all : adder port map (a => a, b => b, s => s); end for;\nend for; end c;\n",
     {"t.vhd:10:19: error[association] a binding indication without an entity aspect adds to "
      "the binding of a configuration specification, and none binds these instances (help: add "
      "`use entity lib.e(arch)`) [LRM 7.3.2.1]"}},
    {"ConfigurationAspectNamesAnEntity",
     top("  for all : adder use configuration work.adder;\n"),
     {"t.vhd:5:37: error[wrong-kind] `work.adder` is not the kind of unit the binding names "
      "[LRM 7.3.2]"}},
    {"ComponentPortInsideAnExpression",
     top("  for all : adder use entity work.adder port map (a => not a, b => b, s => s);\n"),
     {"t.vhd:5:51: error[association] the actuals of a binding's port map are ports of the "
      "component [LRM 6.5.7.3]"}},
    {"UnassociatedPortInAConfigurationOnly",
     top("  for u2 : adder use entity work.adder port map (a => a);\n") +
         "configuration c of top is for str\n"
         "  for u1 : adder use entity work.adder port map (a => a); end for;\nend for; end c;\n",
     {"t.vhd:11:40: error[association] port `b` of the component is not associated in the "
      "binding's port map [LRM 6.5.7.3]"}},
    {"SpecificationForAnInstanceInANestedBlock",
     top("  for u3 : adder use entity work.adder;\n  for all : adder use open;\n",
         "  b : block begin\n    u3 : adder port map (x, y, z);\n  end block;\n"),
     {"t.vhd:5:3: error[misplaced] the configuration specification for `u3` is not in the "
      "declarative part of the block that holds instance `u3` [LRM 7.1]"}},
    {"SpecificationForAnInstanceWithErrors",
     top("  for u9 : adder use open;\n", "  u9 : adder port map (nosuch, y, z);\n"),
     {"t.vhd:9:24: error[undeclared] `nosuch` is not declared (help: check the spelling, or "
      "add the use clause that makes it visible) [LRM 12.3]"}},
    {"Configuration2019OfAnotherLibraryIn2008",
     "configuration c of lib2.e is for a end for; end c;\n",
     {"t.vhd:1:20: error[undeclared] no entity `lib2.e` was analyzed into this library to "
      "configure [LRM 3.4.1]"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ConfigurationDiagnostics, ::testing::ValuesIn(kDiagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Records

TEST(Configurations, RootBlockConfigurationAndReplacement) {
    AnalysisHarness h;
    h.add("t.vhd",
          "entity e is end;\narchitecture a of e is begin end;\n"
          "configuration c of e is for A end for; end c;\n"
          "configuration d of e is end d;\n");
    expect_lines(h.rendered(), {});
    const BlockConfiguration* c = root_of(h, "c");
    ASSERT_NE(c, nullptr);
    // The source says `for A`, so the label is stored in folded form and can be compared directly
    // with other names.
    EXPECT_EQ(c->label, "a");
    EXPECT_TRUE(c->items.empty());
    // These three fields describe a generate specification, such as g(3), and stay empty for the
    // root, which names an architecture.
    EXPECT_FALSE(c->bounds || c->range || c->alternative);
    const BlockConfiguration* d = root_of(h, "d");
    ASSERT_NE(d, nullptr);
    // A configuration that names no architecture still has a root record, with an empty label, so
    // an empty label and not a null pointer is what tells this case.
    EXPECT_EQ(d->label, "");
    // The id is copied before the second analysis, since the lookup by name will give another
    // declaration afterwards.
    DeclId first = *h.unit("work", "c");
    h.add("u.vhd", "configuration c of e is for a end for; end c;\n");
    // Analysing the unit again makes a new declaration and the library name moves to it. Ids taken
    // earlier do not follow.
    EXPECT_NE(*h.unit("work", "c"), first);
}

TEST(Configurations, FailedConfigurationIsNotDeclared) {
    AnalysisHarness h;
    h.add("t.vhd", "entity e is end;\narchitecture a of e is begin end;\n"
                   "configuration c of e is for b end for; end c;\n");
    EXPECT_EQ(h.rendered().size(), 1u);
    // A configuration with an error in its root is left out of the library altogether, so a later
    // lookup cannot find a half-built one.
    EXPECT_FALSE(h.unit("work", "c"));
}

TEST(Configurations, GenerateSpecifications) {
    struct Case {
        const char* spec;
        // Lowest and highest index, both included; a single index gives the same number twice.
        std::optional<std::pair<int64_t, int64_t>> bounds;
        std::optional<std::string> alternative;
        // True when the specification depends on the generic n, whose value is not known yet, so
        // it is kept as a range and not reduced to numbers.
        bool range = false;
    };
    // Each row fills one of the three forms. `4 downto 1` gives {1, 4}, the same as `1 to 4`, so
    // the direction is lost. The constant two is evaluated to {2, 2}. Alt1 is declared nowhere, so
    // it is taken as an alternative label and folded to "alt1". n and n to n + 1 wait for the
    // value of the generic.
    const Case cases[] = {
        {"g(3)", std::pair<int64_t, int64_t>{3, 3}, std::nullopt},
        {"g(1 to 4)", std::pair<int64_t, int64_t>{1, 4}, std::nullopt},
        {"g(4 downto 1)", std::pair<int64_t, int64_t>{1, 4}, std::nullopt},
        {"g(two)", std::pair<int64_t, int64_t>{2, 2}, std::nullopt},
        {"g(Alt1)", std::nullopt, "alt1"},
        {"g(n)", std::nullopt, std::nullopt, true},
        {"g(n to n + 1)", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        AnalysisHarness h;
        h.add("t.vhd",
              "entity e is generic (n : integer); end;\narchitecture a of e is\n"
              "  constant two : integer := 2;\nbegin\n"
              "  g : for i in 1 to 4 generate end generate;\nend;\n" +
                  fmt::format("configuration c of e is for a\n  for {} end for;\nend for; end c;\n",
                              c.spec));
        // Being free of messages matters for g(Alt1) as well: an undeclared simple name in this
        // place is no error.
        expect_lines(h.rendered(), {});
        const BlockConfiguration* root = root_of(h, "c");
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->items.size(), 1u);
        // The kind is asserted before std::get is called on the item's data, because std::get
        // throws when the variant holds the other alternative.
        ASSERT_EQ(root->items[0].kind(), ConfigurationItemKind::Block);
        const auto& g = *std::get<std::shared_ptr<const BlockConfiguration>>(root->items[0].data);
        EXPECT_EQ(g.label, "g");
        // All three fields are compared in every row, so a specification that filled two forms at
        // once would fail.
        EXPECT_EQ(g.bounds, c.bounds);
        EXPECT_EQ(g.alternative, c.alternative);
        EXPECT_EQ(g.range.has_value(), c.range);
    }
}

TEST(Configurations, InstanceListsAndComponentNames) {
    struct Case {
        const char* list;
        InstanceListKind kind;
        // Folded labels in the order written; empty for `all` and `others`, which the kind alone
        // describes.
        std::vector<std::string> labels;
        std::vector<std::string> want;
    };
    // Alone, `all` is a keyword that covers the instances; in a list with other names it becomes
    // an ordinary label. The second row still records the specification with both labels, and
    // reports just the one that matches no instance.
    const Case cases[] = {
        {"U1, u2 : Adder", InstanceListKind::Labels, {"u1", "u2"}, {}},
        // `all` among labels is a label, and no instance has it.
        {"all, u1 : adder", InstanceListKind::Labels, {"all", "u1"},
         {"t.vhd:5:3: error[misplaced] the configuration specification for `all` is not in the "
          "declarative part of the block that holds instance `all` [LRM 7.1]"}},
        {"ALL : adder", InstanceListKind::All, {}, {}},
        {"others : work.adder", InstanceListKind::Others, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // A fresh harness per row keeps earlier specifications out of the counts below, which
        // expect one region holding one specification.
        AnalysisHarness h;
        h.add("adder.vhd", kAdder);
        h.add("t.vhd", top(fmt::format("  for {} use open;\n", c.list)));
        expect_lines(h.rendered(), c.want);
        Db& db = h.db();
        ASSERT_EQ(db.region_config_specs.size(), 1u);
        const auto& specs = db.region_config_specs.begin()->second;
        ASSERT_EQ(specs.size(), 1u);
        const InstanceBinding& s = *specs[0];
        EXPECT_EQ(s.instances.kind, c.kind);
        EXPECT_EQ(s.instances.labels, c.labels);
        // The component is recorded by its folded simple name, whether the source says `Adder`,
        // `adder` or `work.adder`.
        EXPECT_EQ(s.component, "adder");
        ASSERT_TRUE(s.binding);
        // `use open` is a binding in its own right and not the lack of one, so the optional is set
        // and its kind is Open.
        EXPECT_EQ(binding_kind(*s.binding), BindingKind::Open);
        EXPECT_FALSE(s.block_configuration || s.binding_node);
    }
}

// The primary binding each component configuration finds among the specifications.
TEST(Configurations, PrimaryBindingSearchAndMerging) {
    struct Case {
        const char* name;
        const char* specs;
        const char* item;
        std::optional<std::string> architecture;  // of the result; none without a binding
        std::vector<std::string> ports;           // formals of the port map, in order
        std::vector<bool> port_actuals;           // whether each has an actual
        size_t generics = 0;
    };
    // Covers u1 and u2 by label and leaves s open, so the rows can tell an inherited association
    // from one that the configuration supplied.
    const char* rtl_spec =
        "  for u1, u2 : adder use entity work.adder(rtl) port map (a => a, b => b, s => open);\n";
    // A component configuration looks for a specification of its own sort: a label finds a list
    // naming it or an `others`, while `for all` does not pick up a list of labels, and `for
    // others` does not pick up an `all`. In OpenReplaced, s => s takes over the open entry, so
    // there are still three ports and the flags go from {true, true, false} to {true, true, true}.
    // No instance u3 exists in top, and the rows that name it still expect no message.
    const Case cases[] = {
        {"LabelsInherit", rtl_spec, "for u1 : adder", "rtl", {"a", "b", "s"}, {true, true, false}},
        {"OpenReplaced", rtl_spec, "for u1 : adder port map (s => s);", "rtl", {"a", "b", "s"},
         {true, true, true}},
        {"NoLabelMatchNoBinding", rtl_spec, "for u3 : adder", std::nullopt, {}, {}},
        {"AllNotFromLabels", rtl_spec, "for all : adder", std::nullopt, {}, {}},
        {"OthersFound",
         "  for others : adder use entity work.adder(fast) port map (a, b, s);\n",
         "for u3 : adder", "fast", {"a", "b", "s"}, {true, true, true}},
        {"OthersNotFromAll", "  for all : adder use entity work.adder(fast);\n",
         "for others : adder", std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisHarness h;
        h.add("adder.vhd", kAdder);
        h.add("t.vhd", top(c.specs) + fmt::format("configuration c of top is for str\n  {} "
                                                  "end for;\nend for; end c;\n",
                                                  c.item));
        // Finding no primary binding is not an error for an item that adds nothing itself, so even
        // the rows without a result must be silent.
        expect_lines(h.rendered(), {});
        const BlockConfiguration* root = root_of(h, "c");
        ASSERT_NE(root, nullptr);
        const InstanceBinding* item = component_item(*root, 0);
        ASSERT_NE(item, nullptr);
        // A row without an architecture expects the item to be recorded with no binding, and there
        // is nothing more to look at.
        if (!c.architecture) {
            EXPECT_FALSE(item->binding);
            continue;
        }
        ASSERT_TRUE(item->binding);
        const auto* e = std::get_if<EntityBinding>(&*item->binding);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->architecture, c.architecture);
        ASSERT_TRUE(e->port_map);
        std::vector<std::string> ports;
        std::vector<bool> actuals;
        for (const MapAssociation& m : *e->port_map) {
            ports.emplace_back(h.db().text(h.db().decls[m.formal].name));
            // An association to `open` stays in the map as an entry without an actual, so it
            // yields false here and does not shorten the list.
            actuals.push_back(m.actual.has_value());
        }
        EXPECT_EQ(ports, c.ports);
        EXPECT_EQ(actuals, c.port_actuals);
    }
}

TEST(Configurations, GenericMapOfAnIncrementalBindingReplaces) {
    AnalysisHarness h;
    // The values are chosen so that their sources can be told apart: the defaults are w = 1 and d
    // = 0, the specification gives w = 8 and d = 1, and the configuration gives w = 16.
    h.add("w.vhd",
          "entity wadder is generic (w : integer := 1; d : integer := 0); port (a : in bit); end;\n"
          "architecture rtl of wadder is begin end;\n"
          "entity top is end;\narchitecture str of top is\n"
          "  component wadder is generic (w : integer := 1; d : integer := 0);\n"
          "    port (a : in bit); end component;\n"
          "  signal x : bit;\n"
          "  for u1 : wadder use entity work.wadder(rtl) generic map (w => 8, d => 1);\n"
          "begin\n  u1 : wadder port map (x);\nend;\n"
          "configuration c of top is for str\n"
          "  for u1 : wadder generic map (w => 16); end for;\nend for; end c;\n");
    expect_lines(h.rendered(), {});
    const InstanceBinding* item = component_item(*root_of(h, "c"), 0);
    ASSERT_NE(item, nullptr);
    const auto& e = std::get<EntityBinding>(*item->binding);
    ASSERT_TRUE(e.generic_map);
    // Still two entries: the configuration's w replaces the one from the specification and is not
    // appended as a second association for the same generic.
    ASSERT_EQ(e.generic_map->size(), 2u);
    Db& db = h.db();
    EXPECT_EQ(db.text(db.decls[(*e.generic_map)[0].formal].name), "w");
    // 16 comes from the configuration; 8 would mean that the specification's value had survived.
    EXPECT_EQ(eval_static(db, *(*e.generic_map)[0].actual).as_int(), 16);
    // d is not mentioned in the configuration. The value 1 shows that it was inherited from the
    // specification, since the entity's default would have given 0.
    EXPECT_EQ(eval_static(db, *(*e.generic_map)[1].actual).as_int(), 1);
}

TEST(Configurations, NestedBlocksAndComponentBlockConfigurations) {
    AnalysisHarness h;
    h.add("adder.vhd", kAdder);
    h.add("t.vhd",
          top("", "  b1 : block begin\n    b2 : block\n"
                  "      for u3 : adder use entity work.adder(rtl);\n"
                  "    begin\n      u3 : adder port map (x, y, z);\n    end block;\n"
                  "  end block;\n") +
              "configuration c of top is for str\n"
              "  for b1\n    for b2\n      for u3 : adder port map (s => z); end for;\n"
              "    end for;\n  end for;\n"
              "  for u1 : adder use entity work.adder(fast);\n    for fast end for;\n  end for;\n"
              "  for u2 : adder use configuration work.c2; end for;\n"
              "end for; end c;\n");
    // A configuration item names a configuration that is not there yet.
    expect_lines(h.rendered(),
                 {"t.vhd:25:36: error[undeclared] `c2` is not declared in `work` [LRM 8.3]"});
    // rendered() would otherwise still contain the error about c2, and the next check expects an
    // empty list.
    h.clear_diagnostics();
    // c2 stands before c in the file because a configuration has to be analysed before another one
    // can name it. Configuration c is the same as in the first attempt and now goes through.
    h.add("c.vhd",
          "configuration c2 of adder is for rtl end for; end c2;\n"
          "configuration c of top is for str\n"
          "  for b1\n    for b2\n      for u3 : adder port map (s => z); end for;\n"
          "    end for;\n  end for;\n"
          "  for u1 : adder use entity work.adder(fast);\n    for fast end for;\n  end for;\n"
          "  for u2 : adder use configuration work.c2; end for;\n"
          "end for; end c;\n");
    expect_lines(h.rendered(), {});
    const BlockConfiguration* root = root_of(h, "c");
    ASSERT_NE(root, nullptr);
    // Items keep the order of the source: the block b1, then u1, then u2. The indexes below depend
    // on that.
    ASSERT_EQ(root->items.size(), 3u);
    const auto& b1 = *std::get<std::shared_ptr<const BlockConfiguration>>(root->items[0].data);
    const auto& b2 = *std::get<std::shared_ptr<const BlockConfiguration>>(b1.items.at(0).data);
    const InstanceBinding* u3 = component_item(b2, 0);
    ASSERT_NE(u3, nullptr);
    // The specification in b2 is the primary binding of the item inside it.
    const auto& e3 = std::get<EntityBinding>(*u3->binding);
    // The item for u3 names no entity, so "rtl" can only have come from the specification inside
    // b2. The search therefore starts in the block being configured and not at the architecture.
    EXPECT_EQ(e3.architecture, "rtl");
    ASSERT_TRUE(e3.port_map);
    // The specification has no port map, so the merged map holds just the item's own association
    // of s.
    EXPECT_EQ(e3.port_map->size(), 1u);
    const InstanceBinding* u1 = component_item(*root, 1);
    ASSERT_NE(u1, nullptr);
    ASSERT_TRUE(u1->block_configuration);
    // The block configuration nested in u1's item is kept on the binding; its label is an
    // architecture of the bound entity, not a block of top.
    EXPECT_EQ(u1->block_configuration->label, "fast");
    const InstanceBinding* u2 = component_item(*root, 2);
    ASSERT_NE(u2, nullptr);
    const auto* cb = std::get_if<ConfigurationBinding>(&*u2->binding);
    ASSERT_NE(cb, nullptr);
    // The binding refers to c2 by its declaration, and so to the c2 analysed in this last file.
    EXPECT_EQ(cb->configuration, *h.unit("work", "c2"));
    // Nothing is filled in for maps that the source leaves out; both stay empty, which differs
    // from a map with no entries.
    EXPECT_FALSE(cb->generic_map || cb->port_map);
}

TEST(Configurations, ComponentSearchPrefersTheVisibleOne) {
    AnalysisHarness h;
    // Both packages declare a component c, and the architecture of top sees just the one from p1
    // through its use clause.
    h.add("p.vhd",
          "package p1 is component c is port (a : in bit); end component; end;\n"
          "package p2 is component c is port (a : in bit); end component; end;\n"
          "entity e is port (a : in bit); end;\narchitecture a of e is begin end;\n"
          "entity top is end;\n"
          "use work.p1.all;\narchitecture str of top is\n  signal x : bit;\n"
          "begin\n  u1 : c port map (x);\nend;\n");
    expect_lines(h.rendered(), {});
    // The configuration has no use clause of its own, yet `good` resolves c: the lookup starts
    // from the architecture being configured, where p1's c is visible. `bad` shows that a label
    // that is missing there is reported.
    h.add("c.vhd",
          "configuration good of top is for str\n"
          "  for u1 : c use entity work.e port map (a => a); end for;\nend for; end good;\n"
          "configuration bad of top is for str\n  for b1\n"
          "  end for;\nend for; end bad;\n");
    expect_lines(h.rendered(),
                 {"c.vhd:5:3: error[undeclared] `b1` is not the label of a block or generate "
                  "statement here (help: a nested block configuration names a block or generate "
                  "statement of the block it is in) [LRM 3.4.2]"});
    h.clear_diagnostics();
    // Where no component of the name is visible, every one of that name is a candidate.
    h.add("d.vhd",
          "configuration amb of top is for str\n  for u1 : c use entity work.e;\n"
          "    for a\n      for x : c use entity work.e port map (a => a); end for;\n    end for;\n"
          "  end for;\nend for; end amb;\n");
    // The inner item lies in architecture a of e, which uses neither package. With no visible c,
    // the search falls back to components of that name anywhere, finds those of p1 and p2, and
    // cannot choose.
    expect_lines(h.rendered(),
                 {"d.vhd:4:17: error[ambiguous] more than one component `c` could be the one "
                  "this binds (help: configure the architecture that declares or uses it) "
                  "[LRM 7.3.2]"});
    EXPECT_TRUE(h.unit("work", "good"));
    // The error is deep inside a nested item, and still the whole configuration stays out of the
    // library.
    EXPECT_FALSE(h.unit("work", "amb"));
}

TEST(Configurations, ComponentsOfAPackageAnalysedAgainAreReplaced) {
    AnalysisHarness h;
    const char* p = "package p1 is component c is port (a : in bit); end component; end;\n";
    h.add("p.vhd", p);
    // The same file is added again on purpose, which leaves two declarations of c in the database,
    // one of them from the replaced package.
    h.add("p.vhd", p);
    h.add("t.vhd",
          "entity e is port (a : in bit); end;\narchitecture a of e is begin end;\n"
          "entity top is end;\narchitecture str of top is begin end;\n"
          "configuration cfg of top is for str\n"
          "  for all : c use entity work.e port map (a => a); end for;\nend for; end cfg;\n");
    // Architecture str has no use clause, so c is found by the search over all components of that
    // name. If the copy from the replaced package still counted, there would be two candidates and
    // an ambiguity error.
    expect_lines(h.rendered(), {});
    EXPECT_TRUE(h.unit("work", "cfg"));
}

TEST(Configurations, EntityOfAnotherLibraryFrom2019) {
    // The version is what permits this: it lets a configuration in `work` configure an entity of
    // another library.
    AnalysisHarness h(VhdlVersion::Vhdl2019);
    // The entity goes into lib2 while the configuration below takes the default library, where
    // root_of then looks for it.
    h.add("e.vhd", "entity e is end;\narchitecture a of e is begin end;\n", "lib2");
    h.add("c.vhd", "library lib2;\nconfiguration c of lib2.e is for a end for; end c;\n");
    expect_lines(h.rendered(), {});
    const BlockConfiguration* c = root_of(h, "c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->label, "a");
}

TEST(Configurations, AttributeOfTheConfiguration) {
    AnalysisHarness h;
    h.add("t.vhd",
          "package p is attribute remark : string; end;\n"
          "entity e is end;\narchitecture a of e is begin end;\n"
          "use work.p.all;\nconfiguration c of e is\n"
          "  attribute remark of c : configuration is \"top\";\nfor a end for; end c;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    auto c = h.unit("work", "c");
    ASSERT_TRUE(c);
    // The table is scanned and counted instead of looked up, so an attribute recorded twice for
    // the same configuration would show.
    size_t by_decl = 0;
    for (const auto& [key, value] : db.attribute_specs)
        if (key.kind == AttributeEntryKind::ByDecl && key.target == c->value) ++by_decl;
    // The attribute is written inside the configuration about the configuration itself, and it has
    // to be filed under the declaration that the library finally lists.
    EXPECT_EQ(by_decl, 1u);
}

TEST(Configurations, VerificationUnitsBoundByTheConfiguration) {
    AnalysisHarness h;
    h.add("adder.vhd", kAdder);
    h.add("t.vhd", top(""));
    h.add("v.vhd", "vunit va { signal sa : bit; }\nvunit vb { signal sb : bit; }\n");
    // va is bound twice, once for the root and once for u1, so the counts show whether the two
    // places are kept apart.
    h.add("c.vhd",
          "configuration c of top is\n  use vunit va;\n  for str\n"
          "    for u1 : adder use entity work.adder(rtl); use vunit va, vb; end for;\n"
          "    for u2 : adder use open; end for;\n"
          "  end for;\nend c;\n");
    expect_lines(h.rendered(), {});
    const BlockConfiguration* root = root_of(h, "c");
    ASSERT_NE(root, nullptr);
    // The root counts its own `use vunit` clause alone; the units named within u1's item are not
    // added to it.
    EXPECT_EQ(root->vunit_parts.size(), 1u);
    const InstanceBinding* u1 = component_item(*root, 0);
    ASSERT_NE(u1, nullptr);
    // One clause that names two units gives two parts.
    EXPECT_EQ(u1->vunit_parts.size(), 2u);
    // The unit bound at the root is not handed down to the component items, so u2 has none.
    EXPECT_TRUE(component_item(*root, 1)->vunit_parts.empty());
}

// ---------------------------------------------------------------------------------------------
// Entities with generic types bound to components

constexpr const char* kGenericReg =
    "entity greg is generic (type t); port (d : in t; q : out t); end;\n"
    "architecture rtl of greg is begin q <= d; end;\n";

TEST(GenericBindings, EntityInstantiatedPerBinding) {
    AnalysisHarness h;
    h.add("g.vhd", kGenericReg);
    h.add("t.vhd",
          "entity top is end;\narchitecture str of top is\n"
          "  component reg is port (d : in integer; q : out integer); end component;\n"
          "  signal a, b : integer;\n"
          "  for all : reg use entity work.greg generic map (t => integer) port map (d, q);\n"
          "begin\n  u1 : reg port map (a, b);\nend;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    const auto& specs = db.region_config_specs.begin()->second;
    ASSERT_EQ(specs.size(), 1u);
    const auto& e = std::get<EntityBinding>(*specs[0]->binding);
    // greg has a generic type, so the binding cannot refer to it directly; it refers to an entity
    // made for t => integer, with an id of its own.
    EXPECT_NE(e.entity, *h.unit("work", "greg"));  // the copy
    EXPECT_EQ(e.architecture, "rtl");
    // Component reg has no generic types, so the binding is complete when the specification is
    // analysed and no syntax has to be kept for later.
    EXPECT_FALSE(specs[0]->binding_node);
    const auto& ports = db.decls[e.entity].as<EntityData>().ports;
    ASSERT_EQ(ports.size(), 2u);
    // In greg the port d has type t. In the copy it is INTEGER, which shows that the generic map
    // was applied to the ports.
    EXPECT_EQ(db.decls[ports[0]].as<ObjectData>().type, *db.standard_types.integer);
}

TEST(GenericBindings, GenericComponentInstancesBindTheirOwnCopies) {
    AnalysisHarness h;
    h.add("g.vhd", kGenericReg);
    h.add("t.vhd",
          "entity top is end;\narchitecture str of top is\n"
          "  component greg is generic (type t); port (d : in t; q : out t); end component;\n"
          "  component other is generic (type t); port (d : in t); end component;\n"
          "  signal a, b : integer;\n  signal c, d : bit;\n"
          "  for u1 : greg use entity work.greg port map (d => d, q => q);\n"
          "begin\n"
          "  u1 : greg generic map (t => integer) port map (a, b);\n"
          "  u2 : greg generic map (t => bit) port map (c, d);\n"
          "  u3 : other generic map (t => bit) port map (c);\n"
          "end;\n");
    expect_lines(h.rendered(), {});
    Db& db = h.db();
    // u3 is recorded as well, though no entity will be found for it: the list holds instances of
    // generic components, bound or not.
    ASSERT_EQ(db.component_instances.size(), 3u);
    EXPECT_EQ(db.component_instances[0].label, "u1");
    EXPECT_EQ(db.component_instances[2].label, "u3");
    // u1 through the specification, u2 by the default binding; u3 has no entity.
    ASSERT_EQ(db.generic_instance_bindings.size(), 2u);
    std::vector<TypeId> port_types;
    for (const ComponentInstance& ci : db.component_instances) {
        // The key joins the component with the region of the instance's own maps. u1 and u2 share
        // the component greg, so a key made of the component alone would let one binding overwrite
        // the other.
        auto* b = db.generic_instance_bindings.get({ci.component, uint64_t(ci.maps_region.value)});
        // Skips u3: nothing is named `other` among the entities, so it has no default binding.
        if (!b) continue;
        const auto& ports = db.decls[(*b)->entity].as<EntityData>().ports;
        ASSERT_FALSE(ports.empty());
        port_types.push_back(db.decls[ports[0]].as<ObjectData>().type);
        // Neither the specification of u1 nor the default binding of u2 names an architecture, and
        // both arrive at rtl, the one that greg has.
        EXPECT_EQ((*b)->architecture, "rtl");
    }
    // The order is that of the instances, u1 and then u2. Different types in the same port show
    // that the two have separate copies of greg.
    EXPECT_EQ(port_types, (std::vector<TypeId>{*db.standard_types.integer, *db.standard_types.bit}));
    // The specification carries its binding node; u1 holds it.
    const auto& specs = db.region_config_specs.begin()->second;
    // Component greg has a generic type that differs from instance to instance, so the
    // specification keeps its syntax and the binding can be worked out again for each instance it
    // covers.
    EXPECT_TRUE(specs[0]->binding_node);
}

TEST(GenericBindings, ComponentConfigurationBindsRecordedInstances) {
    AnalysisHarness h;
    h.add("g.vhd", kGenericReg);
    h.add("t.vhd",
          "entity top is end;\narchitecture str of top is\n"
          "  component greg is generic (type t); port (d : in t; q : out t); end component;\n"
          "  signal a, b : integer;\n"
          "begin\n"
          "  g : for i in 0 to 1 generate\n"
          "    u1 : greg generic map (t => integer) port map (a, b);\n"
          "  end generate;\nend;\n");
    // Taken after the design is analysed and before the configuration is: u1 has its default
    // binding by then, so this is the count that a second binding must leave unchanged.
    size_t before = h.db().generic_instance_bindings.size();
    h.add("c.vhd",
          "configuration c of top is for str\n"
          "  for all : greg use entity work.greg(rtl) port map (d, q); end for;\n"
          "end for; end c;\n");
    expect_lines(h.rendered(), {});
    const InstanceBinding* item = component_item(*root_of(h, "c"), 0);
    ASSERT_NE(item, nullptr);
    // As with a specification, the binding of a generic component keeps its syntax, here so that
    // it can be applied to instances recorded earlier from another file.
    EXPECT_TRUE(item->binding_node);
    // The instance inside the generate was bound again, through this configuration's maps.
    EXPECT_EQ(h.db().generic_instance_bindings.size(), before);
    // The earlier entry was replaced under its key, so the first entry is the new binding for u1.
    // Reading it through begin() needs the table to be non-empty, which the binding of u1 sees to.
    const auto& b = *h.db().generic_instance_bindings.begin()->second;
    ASSERT_TRUE(b.port_map);
    // The two associations are d and q, given by position in the configuration's port map.
    EXPECT_EQ(b.port_map->size(), 2u);
}

}  // namespace
}  // namespace vexa::sema::testing
