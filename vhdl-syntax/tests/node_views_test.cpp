/*
 * Checks the typed node views by parsing short VHDL sources, turning what the views report into
 * one line of text and comparing that line with a literal. Tests of fragments wrap the fragment in
 * enough VHDL to parse, locate the node of interest by its kind, and pass it to one of the
 * describe functions. Those functions try one view after another on the node and print the first
 * that fits. A missing part is printed as "-", so absence is part of the expected text. Nodes
 * refer to the tree and text held by a Parsed, which therefore has to outlive them.
 */
#include "vhdl-syntax/node_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vhdl-syntax/design_file.h"

namespace vexa::syntax {
namespace {

// Keeps the source and its tree together, because a NodeRef is built from the address of the tree
// and the text. Nodes taken from root() or find() are usable only while this object exists and
// stays where it is.
struct Parsed {
    std::string text;
    ParsedFile file;
    NodeRef root() const { return NodeRef(&file.tree, 0, text); }
};

// Returns the result on the heap so that its address stays fixed when the pointer is handed over.
// Moving a Parsed by value could relocate a short string's characters and would change the address
// of the tree. Diagnostics are left in the file for the caller to inspect.
std::unique_ptr<Parsed> parse(std::string text, VhdlVersion version = VhdlVersion::Vhdl2019) {
    auto p = std::make_unique<Parsed>();
    p->text = std::move(text);
    // Parses the stored copy, since the argument has already been moved from and the tokens'
    // offsets must fit the text that the nodes will use.
    p->file = parse_design_file(p->text, version, {}, false);
    return p;
}

// Gives "-" for a token the view did not find, so an omitted name shows in the comparison: "entity
// e is end;" ends in "end -", while "end e;" gives "end e".
std::string tok(const NodeRef& n, std::optional<uint32_t> t) {
    return t ? std::string(n.token_text(*t)) : "-";
}

// The source text of a node.
std::string src(const NodeRef& n) {
    const auto& toks = n.tree().tokens;
    // A node may cover no tokens. Then token_end() - 1 would name a token before the node, or wrap
    // round at zero, so the empty string is returned first. This differs from "-", which stands
    // for a node that is absent.
    if (n.token_end() == n.first_token()) return "";
    // Cuts from the start of the first token to the end of the last, so spacing inside the node is
    // kept as written: the port "a, b : in bit" comes back whole, without the semicolon that
    // follows it.
    uint32_t b = toks[n.first_token()].start, e = toks[n.token_end() - 1].end;
    return std::string(n.text().substr(b, e - b));
}
// Lets optional parts be printed without a test at the call: an absent node becomes "-", a present
// one goes to the overload above.
std::string src(const std::optional<NodeRef>& n) {
    return n ? src(*n) : "-";
}

// Kind names of a range of children, comma-separated.
std::string kinds(const ChildRange& r) {
    std::string out;
    for (NodeRef c : r) out += (out.empty() ? "" : ",") + std::string(node_kind_name(c.kind()));
    return out;
}
std::string texts(const ChildRange& r) {
    std::string out;
    // Joins with a bar rather than a comma because the source of one child can itself contain
    // commas, as in "a, b : in bit|y : out bit".
    for (NodeRef c : r) out += (out.empty() ? "" : "|") + src(c);
    return out;
}

// What the views say of one library unit.
std::string describe_unit(const NodeRef& u) {
    // view_as gives an empty result when the node is of another kind, so the chain falls through
    // to the view that matches. Child lists whose exact wording matters are printed as source, the
    // others as kind names.
    if (auto e = view_as<EntityDeclView>(u))
        return "entity " + tok(u, e->name_token()) + " generics[" + texts(e->generics()) +
               "] ports[" + texts(e->ports()) + "] decls[" + kinds(e->declarations()) +
               "] stmts[" + kinds(e->statements()) + "] end " + tok(u, e->end_name_token());
    if (auto a = view_as<ArchitectureBodyView>(u))
        return "architecture " + tok(u, a->name_token()) + " of " + src(a->entity_name()) +
               " decls[" + kinds(a->declarations()) + "] stmts[" + kinds(a->statements()) +
               "] end " + tok(u, a->end_name_token());
    if (auto p = view_as<PackageDeclView>(u))
        return "package " + tok(u, p->name_token()) + " generics[" + texts(p->generics()) +
               "] map " + src(p->generic_map()) + " decls[" + kinds(p->declarations()) +
               "] end " + tok(u, p->end_name_token());
    if (auto b = view_as<PackageBodyView>(u))
        return "body " + tok(u, b->name_token()) + " decls[" + kinds(b->declarations()) +
               "] end " + tok(u, b->end_name_token());
    if (auto i = view_as<PackageInstantiationView>(u))
        return "instance " + tok(u, i->name_token()) + " of " + src(i->uninstantiated_name()) +
               " map " + src(i->generic_map());
    if (auto c = view_as<ConfigurationDeclView>(u))
        return "configuration " + tok(u, c->name_token()) + " of " + src(c->entity_name()) +
               " decls[" + kinds(c->declarations()) + "] items[" + kinds(c->items()) + "] end " +
               tok(u, c->end_name_token());
    if (auto c = view_as<ContextDeclView>(u))
        return "context " + tok(u, c->name_token()) + " items[" + texts(c->items()) + "] end " +
               tok(u, c->end_name_token());
    if (auto v = view_as<VerificationUnitView>(u))
        return "vunit " + tok(u, v->name_token()) + " bound " + src(v->bound_unit()) + " items[" +
               kinds(v->items()) + "]";
    // A unit that fits none of the views still prints its kind, so a mismatch tells which node
    // turned up.
    return std::string(node_kind_name(u.kind()));
}

// Describes one context item without its closing semicolon; the callers add "; " after it. An item
// of an unexpected kind yields "?" and so fails the comparison instead of vanishing from it.
std::string describe_context(const NodeRef& item) {
    if (auto l = view_as<LibraryClauseView>(item)) {
        std::string out = "library";
        // Library names come as token numbers, not as child nodes, so they are read through the
        // item. "library ieee, Work;" gives "library ieee Work", with the spelling's case kept.
        for (uint32_t t : l->name_tokens()) out += " " + tok(item, t);
        return out;
    }
    if (auto u = view_as<UseClauseView>(item)) return "use " + texts(u->names());
    if (auto c = view_as<ContextReferenceView>(item)) return "context " + texts(c->names());
    return "?";
}

struct UnitCase {
    const char* source;
    const char* expected;  // the units, one line each: context items, then the library unit
};

// These sources must parse without errors, as DesignUnits reports each one. In the last entry two
// units share one source: the use clause belongs to the entity that follows it, and the
// architecture's line has no context items.
const UnitCase kUnitCases[] = {
    {"library ieee, Work; use ieee.std_logic_1164.all, work.p; context work.c;\n"
     "entity E is generic (g : integer := 1; type t); port (a, b : in bit; y : out bit);\n"
     "  constant k : integer := 2; begin assert a = b; end entity E;",
     "library ieee Work; use ieee.std_logic_1164.all|work.p; context work.c; "
     "entity E generics[g : integer := 1|type t] ports[a, b : in bit|y : out bit] "
     "decls[ConstantDecl] stmts[AssertionStmt] end E\n"},
    {"entity e is end;", "entity e generics[] ports[] decls[] stmts[] end -\n"},
    {"entity e is port (p : bit); end e;",
     "entity e generics[] ports[p : bit] decls[] stmts[] end e\n"},
    {"architecture rtl of work.e is signal s : bit; function f return bit; begin\n"
     "  p : process begin wait; end process; s <= '1'; end architecture rtl;",
     "architecture rtl of work.e decls[SignalDecl,SubprogramDecl] "
     "stmts[ProcessStmt,SignalAssignmentStmt] end rtl\n"},
    {"architecture a of e is begin end;", "architecture a of e decls[] stmts[] end -\n"},
    {"package p is generic (n : natural); generic map (n => 3); constant c : bit; end package p;",
     "package p generics[n : natural] map generic map (n => 3) decls[ConstantDecl] end p\n"},
    {"package p is type t is range 0 to 1; end;",
     "package p generics[] map - decls[TypeDecl] end -\n"},
    {"package body p is constant c : bit := '0'; end package body p;",
     "body p decls[ConstantDecl] end p\n"},
    {"package q is new work.g generic map (w => 8);",
     "instance q of work.g map generic map (w => 8)\n"},
    {"package q is new work.g;", "instance q of work.g map -\n"},
    {"configuration cfg of e is use work.p.all; for rtl end for; end configuration cfg;",
     "configuration cfg of e decls[UseClause] items[ConfigurationItem] end cfg\n"},
    {"context ctx is library l; use l.p.all; context l.c2; end context ctx;",
     "context ctx items[library l;|use l.p.all;|context l.c2;] end ctx\n"},
    {"vunit v (work.e(rtl)) { signal s : bit; assert always s; }",
     "vunit v bound work.e(rtl) items[SignalDecl,PslDirective]\n"},
    {"vunit v { }", "vunit v bound - items[]\n"},
    {"use work.a; entity a is end; architecture b of a is begin end;",
     "use work.a; entity a generics[] ports[] decls[] stmts[] end -\n"
     "architecture b of a decls[] stmts[] end -\n"},
};

TEST(NodeViews, DesignUnits) {
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.source);
        auto p = parse(c.source);
        // ADD_FAILURE does not end the test, so after a parse error the views are still compared,
        // and both results appear under the traced source. Diagnostics below the error level are
        // accepted.
        for (const auto& d : p->file.diagnostics)
            if (d.level == DiagLevel::Error) ADD_FAILURE() << d.message;
        std::string got;
        // Before C++23 the temporary DesignFileView is destroyed before the loop body runs, so the
        // range from units() must not refer back to the view. Nodes depend on p instead, which
        // lives through the whole iteration.
        for (NodeRef unit : DesignFileView(p->root()).units()) {
            DesignUnitView du(unit);
            for (NodeRef item : du.context_items()) got += describe_context(item) + "; ";
            // A design unit may consist of context items alone, so the library unit is optional
            // and is printed as "none" when it is absent.
            auto lib = du.library_unit();
            got += (lib ? describe_unit(*lib) : std::string("none")) + "\n";
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Views are total on broken trees: missing parts give none or empty ranges.
TEST(NodeViews, BrokenUnits) {
    // Diagnostics are not examined here, since the sources are malformed on purpose. In "entity is
    // end foo;" the missing name must read "-" while the closing name is still found, so "foo"
    // must not be taken for the entity's name. "library ieee;" must still form a unit that holds
    // its context item.
    const UnitCase cases[] = {
        {"entity is end foo;", "entity - generics[] ports[] decls[] stmts[] end foo\n"},
        {"architecture of is begin end;", "architecture - of - decls[] stmts[] end -\n"},
        {"library ieee;", "library ieee; none\n"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.source);
        auto p = parse(c.source);
        std::string got;
        for (NodeRef unit : DesignFileView(p->root()).units()) {
            DesignUnitView du(unit);
            for (NodeRef item : du.context_items()) got += describe_context(item) + "; ";
            auto lib = du.library_unit();
            got += (lib ? describe_unit(*lib) : std::string("none")) + "\n";
        }
        EXPECT_EQ(got, c.expected);
    }
    auto p = parse("entity e is end;");
    // The two ways of making a view differ on a node of the wrong kind: direct construction
    // throws, whereas view_as returns an empty result. The root is the design file node, which is
    // neither an architecture nor an entity.
    EXPECT_THROW(ArchitectureBodyView{p->root()}, vexa::InternalError);
    EXPECT_FALSE(view_as<EntityDeclView>(p->root()).has_value());
}

// The first node of a kind in pre-order.
std::optional<NodeRef> find(const Parsed& p, NodeKind kind) {
    // Nodes are stored in pre-order, so a plain scan by index meets an ancestor before its
    // descendants. With nested nodes of the same kind the outermost is therefore returned. No
    // match gives nullopt, which the tests assert on before dereferencing.
    for (uint32_t i = 0; i < p.file.tree.nodes.size(); ++i)
        if (p.file.tree.nodes[i].kind == kind) return NodeRef(&p.file.tree, i, p.text);
    return std::nullopt;
}

struct NameCase {
    const char* expr;  // put in `x <= EXPR;`
    NodeKind kind;     // the outermost name node to view
    const char* expected;
};

std::string describe_name(const NodeRef& n) {
    if (auto s = view_as<SimpleNameView>(n)) return "simple " + tok(n, s->token());
    // The prefix is everything before the last dot and the suffix a single token: "lib.pkg.obj"
    // splits into "lib.pkg" and "obj".
    if (auto s = view_as<SelectedNameView>(n))
        return "selected " + src(s->prefix()) + " . " + tok(n, s->suffix_token()) +
               (s->is_all() ? " (all)" : "");
    // Prints each association as formal and actual. In "f(x => 1, y => open, open)" the first has
    // both, the second has a formal but no actual and is marked open, and the third has neither,
    // giving "[- => - open]".
    if (auto c = view_as<CallOrIndexNameView>(n)) {
        std::string out = "call " + src(c->prefix()) + " args";
        for (NodeRef a : c->arguments()) {
            AssociationElementView e(a);
            out += " [" + src(e.formal()) + " => " + src(e.actual()) +
                   (e.is_open() ? " open" : "") + "]";
        }
        return out;
    }
    // The signature's source includes the name it qualifies. For "f[integer return bit]'path_name"
    // the prefix name is "f" and the signature prints as "f[integer return bit]".
    if (auto a = view_as<AttributeNameView>(n))
        return "attribute " + src(a->prefix_name()) + " sig " + src(a->signature()) + " ' " +
               tok(n, a->designator_token());
    return "?";
}

TEST(NodeViews, Names) {
    // Chained forms check which node is outermost. In "m(1)(2)" the outer call has the prefix
    // "m(1)" and the argument 2; in "s'delayed(1 ns)" the call wraps an attribute name, so the
    // kind to look for is the call.
    const NameCase cases[] = {
        {"Foo", NodeKind::SimpleName, "simple Foo"},
        {"\"and\"(a, b)", NodeKind::CallOrIndexName, "call \"and\" args [- => a] [- => b]"},
        {"lib.pkg.obj", NodeKind::SelectedName, "selected lib.pkg . obj"},
        {"f(x => 1, y => open, open)", NodeKind::CallOrIndexName,
         "call f args [x => 1] [y => - open] [- => - open]"},
        {"a'range", NodeKind::AttributeName, "attribute a sig - ' range"},
        {"f[integer return bit]'path_name", NodeKind::AttributeName,
         "attribute f sig f[integer return bit] ' path_name"},
        {"m(1)(2)", NodeKind::CallOrIndexName, "call m(1) args [- => 2]"},
        {"s'delayed(1 ns)", NodeKind::CallOrIndexName, "call s'delayed args [- => 1 ns]"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.expr);
        auto p = parse(std::string("architecture a of e is begin x <= ") + c.expr +
                       "; end; package p is end; use p.all;");
        auto stmt = find(*p, NodeKind::SignalAssignmentStmt);
        // ASSERT_TRUE leaves the test at once, so the dereference of the optional below is not
        // reached when the node is missing; the remaining cases are then skipped too.
        ASSERT_TRUE(stmt);
        // The value: the last child of the statement's waveform, down to the wanted kind.
        std::optional<NodeRef> n;
        // Searches the statement's own subtree, which occupies subtree_size() consecutive indices
        // from the statement's. The target x is a simple name as well, so nodes starting before
        // the value are passed over: "<=" is at offset 31 of the source, and 31 + 3 = 34 is the
        // first character of the expression. Of nodes that start at the same token, pre-order
        // yields the outer one first.
        for (uint32_t i = stmt->index() + 1; i < stmt->index() + stmt->subtree_size(); ++i)
            if (p->file.tree.nodes[i].kind == c.kind &&
                p->file.tree.tokens[p->file.tree.nodes[i].first_token].start >=
                    p->text.find("<=") + 3) {
                n = NodeRef(&p->file.tree, i, p->text);
                break;
            }
        ASSERT_TRUE(n);
        EXPECT_EQ(describe_name(*n), c.expected);
    }
    // A use clause supplies a selected name that ends in the keyword "all", a suffix the
    // expression cases do not cover.
    auto p = parse("package p is end; use p.all;");
    auto sel = find(*p, NodeKind::SelectedName);
    ASSERT_TRUE(sel);
    EXPECT_TRUE(SelectedNameView(*sel).is_all());
}

// Each binding is placed in a component configuration inside a block configuration. The cases
// cover an aspect with both maps, one without maps, "open" with no unit name, and a list of
// verification units.
TEST(NodeViews, BindingIndications) {
    struct Case {
        const char* binding;
        const char* expected;
    };
    const Case cases[] = {
        {"use entity work.e(rtl) generic map (g => 1) port map (p => s);",
         "entity names[work.e(rtl)] gm generic map (g => 1) pm port map (p => s)"},
        {"use configuration work.cfg;", "configuration names[work.cfg] gm - pm -"},
        {"use open;", "open names[] gm - pm -"},
        {"use vunit v1, v2;", "vunit names[v1|v2] gm - pm -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        auto p = parse(std::string("configuration cfg of e is for rtl for u : c ") + c.binding +
                       " end for; end for; end;");
        auto b = find(*p, NodeKind::BindingIndication);
        ASSERT_TRUE(b);
        BindingIndicationView v(*b);
        auto kw = v.aspect_keyword();
        // Three keywords are recognised by name and any other present keyword is called "vunit".
        // The comparison with is_vunit() at the end of the loop makes sure that this last choice
        // really was a vunit.
        std::string word = !kw                               ? "-"
                           : *kw == TokenKind::KwEntity        ? "entity"
                           : *kw == TokenKind::KwConfiguration ? "configuration"
                           : *kw == TokenKind::KwOpen          ? "open"
                                                               : "vunit";
        EXPECT_EQ(word + " names[" + texts(v.unit_names()) + "] gm " + src(v.generic_map()) +
                      " pm " + src(v.port_map()),
                  c.expected);
        EXPECT_EQ(v.is_vunit(), word == "vunit");
    }
}

// The double space, the comment and the line break must leave no lexeme behind, while letter case
// must survive: "Ent" and "ENTITY" appear as written. The collected text ends in a blank because
// one is added after each lexeme.
TEST(NodeViews, LexemesViewTheSource) {
    auto p = parse("entity  Ent is -- note\n end ENTITY;");
    auto e = find(*p, NodeKind::EntityDecl);
    ASSERT_TRUE(e);
    OwnTokenCursor c(*e);
    std::string got;
    while (auto l = next_lexeme(c)) {
        EXPECT_EQ(l->text, e->token_text(l->token));
        EXPECT_EQ(l->kind, p->file.tree.tokens[l->token].kind);
        // Compares addresses rather than characters: the lexeme is expected to begin at or after
        // the start of p->text, as a view into the source would.
        EXPECT_GE(l->text.data(), p->text.data());
        got += std::string(l->text) + " ";
    }
    EXPECT_EQ(got, "entity Ent is end ENTITY ; ");
}

// The token numbers are resolved through n, so n must belong to the tree that the identifiers came
// from. "constant a, B" gives "a,B"; an empty range gives an empty string.
std::string ids(const NodeRef& n, const OwnIdentifiers& r) {
    std::string out;
    for (uint32_t t : r) out += (out.empty() ? "" : ",") + tok(n, t);
    return out;
}

// Splits a subtype into resolution, type mark and range constraint. An index constraint stays with
// the mark, while a range is separate: "bit_vector(0 to 3)" is all mark, but "integer range 0 to
// 9" has the mark "integer" and the constraint "range 0 to 9". A node of another kind is printed
// as plain source.
std::string describe_indication(const std::optional<NodeRef>& n) {
    if (!n) return "-";
    auto v = view_as<SubtypeIndicationView>(*n);
    if (!v) return src(n);
    return "{res " + src(v->resolution()) + " mark " + src(v->type_mark()) + " rc " +
           src(v->range_constraint()) + "}";
}

std::string describe_decl(const NodeRef& d) {
    if (auto t = view_as<TypeDeclView>(d))
        return "type " + tok(d, t->name_token()) + " def " +
               (t->definition() ? std::string(node_kind_name(t->definition()->kind())) : "-") +
               (t->is_incomplete() ? " incomplete" : "");
    if (auto t = view_as<SubtypeDeclView>(d))
        return "subtype " + tok(d, t->name_token()) + " " + describe_indication(t->indication());
    // One view serves constants, variables, signals and files, so the kind name is printed first
    // to tell them apart.
    if (auto o = view_as<ObjectDeclView>(d)) {
        std::string out = std::string(node_kind_name(d.kind())) + " " + ids(d, o->name_tokens()) +
                          " " + describe_indication(o->indication()) + " := " +
                          src(o->default_value());
        if (o->is_shared()) out += " shared";
        if (auto k = o->signal_kind()) out += *k == TokenKind::KwBus ? " bus" : " register";
        // The open mode and the logical name are printed for files only; otherwise the expected
        // text of every other object would need two more dashes.
        if (d.kind() == NodeKind::FileDecl)
            out += " open " + src(o->file_open_kind()) + " is " + src(o->file_logical_name());
        return out;
    }
    if (auto s = view_as<SubprogramView>(d)) {
        auto spec = SubprogramSpecView(*s->spec());
        std::string params;
        // The class keyword and the mode are recorded only as present or absent. "constant a : in
        // bit" prints "cls a mode", while "b : bit := '1'" prints just the name, the subtype and
        // the default.
        for (NodeRef p : spec.parameters()) {
            InterfaceObjectDeclView io(p);
            auto cls = io.class_keyword();
            auto mode = io.mode();
            params += "[" + std::string(cls ? "cls " : "") + ids(p, io.name_tokens()) +
                      (mode ? " mode" : "") + " " + describe_indication(io.indication()) + " = " +
                      src(io.default_value()) + "]";
        }
        // Handles declarations, bodies and instantiations alike; parts a form lacks come out as
        // "-" or as empty brackets. Token numbers index the tree's single token table, so those
        // found by the spec can be read through d.
        return std::string(spec.is_function() ? "function " : "procedure ") +
               (spec.is_impure() ? "impure " : "") + tok(d, spec.designator_token()) + " g[" +
               texts(spec.generics()) + "] p" + params + " return " + src(spec.return_mark()) +
               " named " + tok(d, spec.return_name_token()) + " decls[" +
               kinds(s->declarations()) + "] stmts[" + kinds(s->statements()) + "] new " +
               src(s->uninstantiated_name()) + " map " + src(s->generic_map()) + " end " +
               tok(d, s->end_name_token());
    }
    // The subtype of an alias is optional and prints "-" when left out. A signature counts as part
    // of the target, as in the alias for "and" with "[bit, bit return bit]".
    if (auto a = view_as<AliasDeclView>(d))
        return "alias " + tok(d, a->designator_token()) + " : " +
               describe_indication(a->indication()) + " is " + src(a->target());
    if (auto a = view_as<AttributeDeclView>(d))
        return "attribute " + tok(d, a->name_token()) + " : " + src(a->type_mark());
    if (auto a = view_as<AttributeSpecView>(d))
        return "attribute " + tok(d, a->designator_token()) + " of " +
               src(a->entity_specification()) + " is " + src(a->value());
    if (auto c = view_as<ComponentDeclView>(d))
        return "component " + tok(d, c->name_token()) + " g[" + texts(c->generics()) + "] p[" +
               texts(c->ports()) + "] end " + tok(d, c->end_name_token());
    return std::string(node_kind_name(d.kind()));
}

// Also used by the expression and statement tests, where decl holds an expression or a statement.
struct DeclCase {
    const char* decl;
    const char* expected;
};

TEST(NodeViews, Declarations) {
    const DeclCase cases[] = {
        {"type t is (a, b, 'c');", "type t def EnumerationTypeDef"},
        {"type r is record x : bit; end record;", "type r def RecordTypeDef"},
        {"type inc;", "type inc def - incomplete"},
        {"subtype s is resolved bit_vector(0 to 3);",
         "subtype s {res resolved mark bit_vector(0 to 3) rc -}"},
        {"subtype n is integer range 0 to 9;", "subtype n {res - mark integer rc range 0 to 9}"},
        {"subtype e is (resolved) std_ulogic_vector;",
         "subtype e {res (resolved) mark std_ulogic_vector rc -}"},
        {"constant a, B : integer := 3;", "ConstantDecl a,B {res - mark integer rc -} := 3"},
        {"constant d : bit;", "ConstantDecl d {res - mark bit rc -} := -"},
        {"shared variable v : prot;", "VariableDecl v {res - mark prot rc -} := - shared"},
        {"signal g : bit bus := '0';", "SignalDecl g {res - mark bit rc -} := '0' bus"},
        {"file f : text open read_mode is \"in.txt\";",
         "FileDecl f {res - mark text rc -} := - open read_mode is \"in.txt\""},
        {"impure function \"+\"(constant a : in bit; b : bit := '1') return bit;",
         "function impure \"+\" g[] p[cls a mode {res - mark bit rc -} = -][b {res - mark bit rc "
         "-} = '1'] return bit named - decls[] stmts[] new - map - end -"},
        {"function f return r of rec;",
         "function f g[] p return rec named r decls[] stmts[] new - map - end -"},
        {"procedure p generic (type t) parameter (x : t) is variable v : t; begin null; end "
         "procedure p;",
         "procedure p g[type t] p[x {res - mark t rc -} = -] return - named - "
         "decls[VariableDecl] stmts[NullStmt] new - map - end p"},
        {"function g is new gen generic map (t => bit);",
         "function g g[] p return - named - decls[] stmts[] new gen map generic map (t => bit) "
         "end -"},
        {"alias al : bit_vector(1 to 2) is s(0 to 1);",
         "alias al : {res - mark bit_vector(1 to 2) rc -} is s(0 to 1)"},
        {"alias \"and\" is std.standard.\"and\" [bit, bit return bit];",
         "alias \"and\" : - is std.standard.\"and\" [bit, bit return bit]"},
        {"attribute at : string;", "attribute at : string"},
        {"attribute at of s : signal is \"x\";", "attribute at of s : signal is \"x\""},
        {"component c is generic (n : natural); port (p : out bit); end component c;",
         "component c g[n : natural] p[p : out bit] end c"},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.decl);
        // A package body can hold subprogram bodies, which a package declaration cannot, so one
        // wrapper serves every case. It adds no semicolon after the fragment, so each declaration
        // has to bring its own.
        auto p = parse(std::string("package p is end; package body p is ") + c.decl + " end;");
        for (const auto& d : p->file.diagnostics)
            if (d.level == DiagLevel::Error) ADD_FAILURE() << d.message;
        auto body = find(*p, NodeKind::PackageBody);
        ASSERT_TRUE(body);
        std::string got;
        // Descriptions are joined without a separator. A fragment that wrongly split into two
        // declarations would give a longer string and fail.
        for (NodeRef d : PackageBodyView(*body).declarations()) got += describe_decl(d);
        EXPECT_EQ(got, c.expected);
    }
}

// Walks the tree recursively and makes its grouping visible. Operators print in round brackets and
// parentheses from the source in square ones, so "not (a and b)" becomes "(not [(a and b)])".
// Precedence can be read off too: "-x ** 2" gives "(- (x ** lit 2))", with the sign applied last.
std::string describe_expr(const std::optional<NodeRef>& on) {
    if (!on) return "-";
    NodeRef n = *on;
    if (auto b = view_as<BinaryExprView>(n))
        return "(" + describe_expr(b->left()) + " " + tok(n, b->operator_token()) + " " +
               describe_expr(b->right()) + ")";
    if (auto u = view_as<UnaryExprView>(n))
        return "(" + tok(n, u->operator_token()) + " " + describe_expr(u->operand()) + ")";
    if (auto p = view_as<ParenExprView>(n)) return "[" + describe_expr(p->inner()) + "]";
    if (auto l = view_as<LiteralView>(n)) return "lit " + tok(n, l->token());
    if (auto l = view_as<PhysicalLiteralView>(n))
        return "phys " + tok(n, l->value_token()) + " " + tok(n, l->unit_token());
    // Elements may be positional or associated. Only the latter have choices, so "(1, others =>
    // '0')" prints a bare literal first and then "others => lit '0'".
    if (auto a = view_as<AggregateView>(n)) {
        std::string out = "agg{";
        for (NodeRef e : a->elements()) {
            if (auto ea = view_as<ElementAssociationView>(e))
                out += src(ea->choices()) + " => " + describe_expr(ea->value()) + "; ";
            else
                out += describe_expr(e) + "; ";
        }
        return out + "}";
    }
    // The operand shows how the brackets after the tick were parsed: "t'(x)" holds a parenthesised
    // expression and prints "[x]", whereas "t'(1, 2)" holds an aggregate.
    if (auto q = view_as<QualifiedExprView>(n))
        return "qual " + src(q->type_mark()) + " " + describe_expr(q->operand());
    if (auto r = view_as<RangeView>(n))
        return "range " + describe_expr(r->left()) + (r->is_descending() ? " downto " : " to ") +
               describe_expr(r->right());
    // The parts are a flat sequence of values and conditions in source order, so "a when c else b"
    // gives "cond a c b".
    if (auto c = view_as<ConditionalExprView>(n)) {
        std::string out = "cond";
        for (NodeRef part : c->parts()) out += " " + describe_expr(part);
        return out;
    }
    if (auto a = view_as<AllocatorView>(n)) return "new " + src(a->indication());
    // Names and other kinds without a branch above end the recursion and print their source, which
    // is why plain operands such as "a" carry no "lit" mark.
    return src(n);
}

TEST(NodeViews, Expressions) {
    const DeclCase cases[] = {
        {"a + b * 2", "(a + (b * lit 2))"},
        {"-x ** 2", "(- (x ** lit 2))"},
        {"not (a and b)", "(not [(a and b)])"},
        {"10 ns", "phys 10 ns"},
        {"(1, others => '0')", "agg{lit 1; others => lit '0'; }"},
        {"(a | b => 1, 2 to 3 => x)", "agg{a | b => lit 1; 2 to 3 => x; }"},
        {"t'(x)", "qual t [x]"},
        {"t'(1, 2)", "qual t agg{lit 1; lit 2; }"},
        {"a when c else b", "cond a c b"},
        {"new t'(0)", "new t'(0)"},
        {"\"01\" & x\"F\"", "(lit \"01\" & lit x\"F\")"},
        {"null", "lit null"},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.decl);
        auto p = parse(std::string("package p is constant k : t := ") + c.decl + "; end;");
        auto k = find(*p, NodeKind::ConstantDecl);
        ASSERT_TRUE(k);
        EXPECT_EQ(describe_expr(ObjectDeclView(*k).default_value()), c.expected);
    }
    // A range cannot stand alone as a constant's value, so it is taken from a signal's index
    // constraint and described directly.
    auto p = parse("architecture a of e is signal s : bit_vector(7 downto 0); begin end;");
    auto r = find(*p, NodeKind::Range);
    ASSERT_TRUE(r);
    EXPECT_EQ(describe_expr(*r), "range lit 7 downto lit 0");
}

// Describes sequential and concurrent statements alike, starting with the label if there is one.
// "-" is a usable mark for no label because no VHDL identifier is spelled that way.
std::string describe_stmt(const NodeRef& n) {
    std::string label = tok(n, statement_label(n));
    std::string out = label == "-" ? "" : label + ": ";
    if (auto w = view_as<WaitStmtView>(n))
        return out + "wait on[" + texts(w->sensitivity()) + "] until " + src(w->condition()) +
               " for " + src(w->timeout());
    // Serves if statements and if-generate statements. Branches are fetched by number until none
    // is left: with if, elsif and else, k runs through 0, 1 and 2 and stops at 3. The else branch
    // has no condition and prints "-". Labels on branches occur in the generate form, as in "a1:
    // c".
    if (auto i = view_as<IfStmtView>(n)) {
        out += "if";
        for (uint32_t k = 0; auto b = i->branch(k); ++k)
            out += " {" + (b->label ? tok(n, b->label) + ": " : "") + src(b->condition) + " ? " +
                   kinds(b->statements) + "}";
        return out + " end " + tok(n, i->end_name_token());
    }
    if (auto c = view_as<CaseStmtView>(n)) {
        out += std::string("case") + (c->is_matching() ? "?" : "") + " " + src(c->expression());
        for (NodeRef a : c->alternatives()) {
            CaseAlternativeView av(a);
            out += " {" + src(av.choices()) + " => " + kinds(av.statements()) + "}";
        }
        return out;
    }
    if (auto l = view_as<LoopStmtView>(n)) {
        out += "loop";
        // A while scheme offers a condition, a for scheme a parameter token and a range, so the
        // accessors are chosen by is_while().
        if (auto sc = view_as<IterationSchemeView>(l->scheme()))
            out += sc->is_while() ? " while " + src(sc->condition())
                                  : " for " + tok(n, sc->parameter_token()) + " in " +
                                        src(sc->range());
        return out + " [" + kinds(l->statements()) + "] end " + tok(n, l->end_name_token());
    }
    if (auto a = view_as<AssertionStmtView>(n))
        return out + "assert " + src(a->condition()) + " report " + src(a->report()) +
               " severity " + src(a->severity());
    if (auto r = view_as<ReportStmtView>(n))
        return out + "report " + src(r->message()) + " severity " + src(r->severity());
    if (auto r = view_as<ReturnStmtView>(n))
        return out + "return " + src(r->value()) + " when " + src(r->condition());
    // One view covers both next and exit, and the text says "exit" for either: "next lp when c;"
    // is expected as "exit lp when c". The kind names in a loop's body still tell them apart.
    if (auto x = view_as<NextExitStmtView>(n))
        return out + "exit " + tok(n, x->loop_label_token()) + " when " + src(x->condition());
    if (auto a = view_as<SignalAssignmentStmtView>(n)) {
        out += "sig " + src(a->target()) + (a->is_guarded() ? " guarded" : "") +
               (a->force_keyword() ? " force" : "") + " delay " + src(a->delay_mechanism()) + " [";
        // Waveforms and conditions arrive as one flat list. For "a after 1 ns, b after 2 ns when c
        // else d" the parts are a waveform of two elements, the condition c, and a waveform of one
        // element without a delay. The value of a force assignment is not a waveform, so it prints
        // without "after".
        for (NodeRef part : a->value_parts()) {
            if (part.kind() == NodeKind::Waveform) {
                for (NodeRef e : part.children()) {
                    WaveformElementView we(e);
                    out += "(" + src(we.value()) + " after " + src(we.delay()) + ")";
                }
            } else {
                out += "(" + src(part) + ")";
            }
        }
        return out + "]";
    }
    if (auto v = view_as<VariableAssignmentStmtView>(n))
        return out + "var " + src(v->target()) + " := " + src(v->value());
    if (auto c = view_as<ProcedureCallStmtView>(n)) return out + "call " + src(c->call());
    // "process (all)" sets a flag and leaves the sensitivity list empty, so the flag and the list
    // are printed separately.
    if (auto p = view_as<ProcessStmtView>(n))
        return out + "process" + (is_postponed(n) ? " postponed" : "") +
               (p->is_sensitive_to_all() ? " all" : "") + " [" + texts(p->sensitivity()) +
               "] decls[" + kinds(p->declarations()) + "] stmts[" + kinds(p->statements()) +
               "] end " + tok(n, p->end_name_token());
    if (auto b = view_as<BlockStmtView>(n))
        return out + "block guard " + src(b->guard()) + " g " + src(b->generic_clause()) +
               " gm " + src(b->generic_map()) + " decls[" + kinds(b->declarations()) +
               "] stmts[" + kinds(b->statements()) + "]";
    // The word "kw" shows only that a keyword stood before the unit name: "entity work.e(rtl)" has
    // it, the plain component name "c" does not.
    if (auto i = view_as<InstantiationStmtView>(n))
        return out + "inst " + (i->unit_keyword() ? "kw " : "") + src(i->unit_name()) + " gm " +
               src(i->generic_map()) + " pm " + src(i->port_map());
    // Declarations and statements belong to the generate body, not to the generate statement. The
    // body view handles both spellings: with declarations and "begin", or with statements straight
    // after "generate".
    if (auto f = view_as<ForGenerateStmtView>(n)) {
        GenerateBodyView body(*f->body());
        return out + "for-generate " + tok(n, f->parameter_token()) + " in " + src(f->range()) +
               " decls[" + kinds(body.declarations()) + "] stmts[" + kinds(body.statements()) +
               "]";
    }
    return out + std::string(node_kind_name(n.kind()));
}

TEST(NodeViews, SequentialStatements) {
    const DeclCase cases[] = {
        {"wait on a, b until c for 5 ns;", "wait on[a|b] until c for 5 ns"},
        {"wait;", "wait on[] until - for -"},
        {"w: wait until c;", "w: wait on[] until c for -"},
        {"if a then x := 1; y := 2; elsif b then null; else wait; end if;",
         "if {a ? VariableAssignmentStmt,VariableAssignmentStmt} {b ? NullStmt} {- ? WaitStmt} "
         "end -"},
        {"l: if a then end if l;", "l: if {a ? } end l"},
        {"case? s is when \"1-\" | \"00\" => null; when others => x := 0; end case?;",
         "case? s {\"1-\" | \"00\" => NullStmt} {others => VariableAssignmentStmt}"},
        {"lp: for i in 0 to 3 loop next lp when i = 2; exit; end loop lp;",
         "lp: loop for i in 0 to 3 [NextStmt,ExitStmt] end lp"},
        {"while c loop end loop;", "loop while c [] end -"},
        {"assert a report \"m\" severity error;", "assert a report \"m\" severity error"},
        {"report \"m\";", "report \"m\" severity -"},
        {"next lp when c;", "exit lp when c"},
        {"s <= transport a after 1 ns, b after 2 ns when c else d;",
         "sig s delay transport [(a after 1 ns)(b after 2 ns)(c)(d after -)]"},
        {"s <= force '1';", "sig s force delay - [('1')]"},
        {"v(1) := f(2) when c else 0;", "var v(1) := f(2) when c else 0"},
        {"p(1, x);", "call p(1, x)"},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.decl);
        // The fragment becomes the only content of an unlabelled process, so the first process
        // found is the wrapper and its statements are exactly those of the case.
        auto p = parse(std::string("architecture a of e is begin process begin ") + c.decl +
                       " end process; end;");
        auto proc = find(*p, NodeKind::ProcessStmt);
        ASSERT_TRUE(proc);
        std::string got;
        for (NodeRef st : ProcessStmtView(*proc).statements()) got += describe_stmt(st);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(NodeViews, ConcurrentStatements) {
    const DeclCase cases[] = {
        {"p: postponed process (all) is variable v : bit; begin wait; end process p;",
         "p: process postponed all [] decls[VariableDecl] stmts[WaitStmt] end p"},
        {"process (a, b.c) begin end process;",
         "process [a|b.c] decls[] stmts[] end -"},
        {"b: block (en = '1') is generic (n : natural); generic map (n => 1); signal s : bit; "
         "begin s <= guarded '1'; end block;",
         "b: block guard (en = '1') g generic (n : natural); gm generic map (n => 1) "
         "decls[SignalDecl] stmts[SignalAssignmentStmt]"},
        {"u: entity work.e(rtl) generic map (1) port map (a => s);",
         "u: inst kw work.e(rtl) gm generic map (1) pm port map (a => s)"},
        {"u: c port map (s);", "u: inst c gm - pm port map (s)"},
        {"g: for i in t'range generate signal s : bit; begin s <= '0'; end generate;",
         "g: for-generate i in t'range decls[SignalDecl] stmts[SignalAssignmentStmt]"},
        {"g: for i in 0 to 1 generate s <= '0'; end generate;",
         "g: for-generate i in 0 to 1 decls[] stmts[SignalAssignmentStmt]"},
        {"g: if a1: c generate s <= '0'; elsif d generate else a3: generate end generate g;",
         "g: if {a1: c ? GenerateBody} {d ? GenerateBody} {a3: - ? GenerateBody} end g"},
        {"s <= a when c else b;", "sig s delay - [(a after -)(c)(b after -)]"},
    };
    for (const DeclCase& c : cases) {
        SCOPED_TRACE(c.decl);
        // Errors are checked in this test as well as the view text. The fragment stands directly
        // in the architecture's statement part, so its statements are read from the architecture
        // instead of being searched for by kind.
        auto p = parse(std::string("architecture a of e is begin ") + c.decl + " end;");
        for (const auto& d : p->file.diagnostics)
            if (d.level == DiagLevel::Error) ADD_FAILURE() << d.message;
        auto arch = find(*p, NodeKind::ArchitectureBody);
        ASSERT_TRUE(arch);
        std::string got;
        for (NodeRef st : ArchitectureBodyView(*arch).statements()) got += describe_stmt(st);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace vexa::syntax
