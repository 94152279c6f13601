#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using testing::parse_snippet;

enum class Entry { Expr, ExprOrRange, Cond, Name, Subtype, Assoc, Choices, Paren, PslExpr };

struct Row {
    const char* label;
    Entry entry;
    std::string_view text;
    std::string_view dump;   // may start with a newline for readability
    std::string_view diags;  // describe() of all diagnostics, empty when none
    VhdlVersion version = VhdlVersion::Vhdl2008;
};

void run(Entry entry, VhdlParser& p) {
    switch (entry) {
        case Entry::Expr:
            grammar::parse_expression(p);
            break;
        case Entry::ExprOrRange:
            grammar::parse_expression_or_range(p);
            break;
        case Entry::Cond:
            grammar::parse_conditional_expression(p);
            break;
        case Entry::Name:
            grammar::parse_name(p);
            break;
        case Entry::Subtype:
            grammar::parse_subtype_indication(p);
            break;
        case Entry::Assoc:
            grammar::parse_association_list(p);
            break;
        case Entry::Choices:
            grammar::parse_choices(p);
            break;
        case Entry::Paren:
            grammar::parse_parenthesized(p);
            break;
        case Entry::PslExpr:
            p.psl_mode = true;
            grammar::parse_expression(p);
            p.psl_mode = false;
            break;
    }
}

std::string_view strip_newline(std::string_view s) {
    if (!s.empty() && s.front() == '\n') s.remove_prefix(1);
    return s;
}

void check(const Row& row) {
    SCOPED_TRACE(::testing::Message() << row.label << ": " << row.text);
    auto r = parse_snippet(
        row.text, [&](VhdlParser& p) { run(row.entry, p); }, row.version);
    EXPECT_EQ(r.dump, strip_newline(row.dump));
    EXPECT_EQ(describe(r.diagnostics), row.diags);
}

// Precedence levels, associativity, prefix operators.
const Row kOperators[] = {
    {"multiplying binds tighter than adding", Entry::Expr, "a+b*c", R"(
DesignFile [0,5)
  BinaryExpr [0,5) +
    SimpleName [0,1) a
    BinaryExpr [2,5) *
      SimpleName [2,3) b
      SimpleName [4,5) c
)",
     ""},
    {"adding is left associative", Entry::Expr, "a-b-c", R"(
DesignFile [0,5)
  BinaryExpr [0,5) -
    BinaryExpr [0,3) -
      SimpleName [0,1) a
      SimpleName [2,3) b
    SimpleName [4,5) c
)",
     ""},
    {"logical below relational", Entry::Expr, "a=b and c<d", R"(
DesignFile [0,9)
  BinaryExpr [0,9) and
    BinaryExpr [0,3) =
      SimpleName [0,1) a
      SimpleName [2,3) b
    BinaryExpr [6,9) <
      SimpleName [6,7) c
      SimpleName [8,9) d
)",
     ""},
    {"shift below adding", Entry::Expr, "a sll b+c", R"(
DesignFile [0,7)
  BinaryExpr [0,7) sll
    SimpleName [0,1) a
    BinaryExpr [4,7) +
      SimpleName [4,5) b
      SimpleName [6,7) c
)",
     ""},
    {"shift above relational", Entry::Expr, "a ror b /= c", R"(
DesignFile [0,9)
  BinaryExpr [0,9) /=
    BinaryExpr [0,5) ror
      SimpleName [0,1) a
      SimpleName [4,5) b
    SimpleName [8,9) c
)",
     ""},
    {"concatenation shares the adding level", Entry::Expr, "a&b+c", R"(
DesignFile [0,5)
  BinaryExpr [0,5) +
    BinaryExpr [0,3) &
      SimpleName [0,1) a
      SimpleName [2,3) b
    SimpleName [4,5) c
)",
     ""},
    {"exponent above multiplying", Entry::Expr, "a mod b**c", R"(
DesignFile [0,7)
  BinaryExpr [0,7) mod
    SimpleName [0,1) a
    BinaryExpr [4,7) **
      SimpleName [4,5) b
      SimpleName [6,7) c
)",
     ""},
    {"matching operators at the relational level", Entry::Expr, "a?=b or c?/=d", R"(
DesignFile [0,9)
  BinaryExpr [0,9) or
    BinaryExpr [0,3) ?=
      SimpleName [0,1) a
      SimpleName [2,3) b
    BinaryExpr [6,9) ?/=
      SimpleName [6,7) c
      SimpleName [8,9) d
)",
     ""},
    {"ordering matching operators", Entry::Expr, "a?<b xnor c?>=d nand e?<=f nor g?>h", R"(
DesignFile [0,21)
  BinaryExpr [0,21) nor
    BinaryExpr [0,15) nand
      BinaryExpr [0,9) xnor
        BinaryExpr [0,3) ?<
          SimpleName [0,1) a
          SimpleName [2,3) b
        BinaryExpr [6,9) ?>=
          SimpleName [6,7) c
          SimpleName [8,9) d
      BinaryExpr [12,15) ?<=
        SimpleName [12,13) e
        SimpleName [14,15) f
    BinaryExpr [18,21) ?>
      SimpleName [18,19) g
      SimpleName [20,21) h
)",
     ""},
    // factor ::= primary [** primary]: a second `**` is an error; the tree reads it left to right.
    {"exponent does not chain", Entry::Expr, "a**b**c", R"(
DesignFile [0,5)
  BinaryExpr [0,5) **
    BinaryExpr [0,3) **
      SimpleName [0,1) a
      SimpleName [2,3) b
    SimpleName [4,5) c
)",
     "4..6: `**` cannot take a `**` expression as its operand: put one of them in parentheses"},
    {"abs takes an exponent as its operand", Entry::Expr, "abs a**b", R"(
DesignFile [0,5)
  UnaryExpr [0,5) abs
    BinaryExpr [2,5) **
      SimpleName [2,3) a
      SimpleName [4,5) b
)",
     ""},
    {"not binds tighter than and", Entry::Expr, "not a and b", R"(
DesignFile [0,7)
  BinaryExpr [0,7) and
    UnaryExpr [0,3) not
      SimpleName [2,3) a
    SimpleName [6,7) b
)",
     ""},
    {"sign takes a product as its operand", Entry::Expr, "-a*b", R"(
DesignFile [0,4)
  UnaryExpr [0,4) -
    BinaryExpr [1,4) *
      SimpleName [1,2) a
      SimpleName [3,4) b
)",
     ""},
    {"sign is the left operand of adding", Entry::Expr, "-a+b", R"(
DesignFile [0,4)
  BinaryExpr [0,4) +
    UnaryExpr [0,2) -
      SimpleName [1,2) a
    SimpleName [3,4) b
)",
     ""},
    {"condition operator", Entry::Expr, "?? a or b", R"(
DesignFile [0,7)
  BinaryExpr [0,7) or
    UnaryExpr [0,3) ??
      SimpleName [2,3) a
    SimpleName [6,7) b
)",
     ""},
    {"condition operator in VHDL-1993 needs no version", Entry::Expr, "??a", R"(
DesignFile [0,2)
  UnaryExpr [0,2) ??
    SimpleName [1,2) a
)",
     "", VhdlVersion::Vhdl1993},
    {"reduction operators", Entry::Expr, "xor a & nand b", R"(
DesignFile [0,9)
  BinaryExpr [0,9) &
    UnaryExpr [0,3) xor
      SimpleName [2,3) a
    UnaryExpr [6,9) nand
      SimpleName [8,9) b
)",
     ""},
    {"sign after adding", Entry::Expr, "a + -b", R"(
DesignFile [0,6)
  BinaryExpr [0,6) +
    SimpleName [0,1) a
    UnaryExpr [4,6) -
      SimpleName [5,6) b
)",
     "4..5: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after multiplying", Entry::Expr, "a * +b", R"(
DesignFile [0,6)
  BinaryExpr [0,6) *
    SimpleName [0,1) a
    UnaryExpr [4,6) +
      SimpleName [5,6) b
)",
     "4..5: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after exponent", Entry::Expr, "a**-b", R"(
DesignFile [0,4)
  BinaryExpr [0,4) **
    SimpleName [0,1) a
    UnaryExpr [2,4) -
      SimpleName [3,4) b
)",
     "3..4: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after sign", Entry::Expr, "- - a", R"(
DesignFile [0,5)
  UnaryExpr [0,5) -
    UnaryExpr [2,5) -
      SimpleName [4,5) a
)",
     "2..3: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after abs", Entry::Expr, "abs -a", R"(
DesignFile [0,4)
  UnaryExpr [0,4) abs
    UnaryExpr [2,4) -
      SimpleName [3,4) a
)",
     "4..5: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after not", Entry::Expr, "not -a", R"(
DesignFile [0,4)
  UnaryExpr [0,4) not
    UnaryExpr [2,4) -
      SimpleName [3,4) a
)",
     "4..5: a sign cannot follow this operator: put the signed operand in parentheses"},
    {"sign after relational, shift and logical operators", Entry::Expr, "a = -b sll -c and -d", R"(
DesignFile [0,16)
  BinaryExpr [0,16) and
    BinaryExpr [0,11) =
      SimpleName [0,1) a
      BinaryExpr [4,11) sll
        UnaryExpr [4,6) -
          SimpleName [5,6) b
        UnaryExpr [9,11) -
          SimpleName [10,11) c
    UnaryExpr [14,16) -
      SimpleName [15,16) d
)",
     ""},
};

// Primaries: literals, physical literals, allocators, parentheses, conditional expressions.
const Row kPrimaries[] = {
    {"physical literal", Entry::Expr, "10 ns", R"(
DesignFile [0,3)
  PhysicalLiteral [0,3) 10 ns
)",
     ""},
    {"unit as extended identifier", Entry::Expr, "2.5 \\Ps\\", R"(
DesignFile [0,3)
  PhysicalLiteral [0,3) 2.5 \Ps\
)",
     ""},
    {"identifier before := is no unit", Entry::Expr, "10 y := 5", R"(
DesignFile [0,7) y := 5
  Literal [0,1) 10
)",
     ""},
    {"identifier before : is no unit", Entry::Expr, "1 l : x", R"(
DesignFile [0,7) l : x
  Literal [0,1) 1
)",
     ""},
    {"abstract literal", Entry::Expr, "16#FF#", R"(
DesignFile [0,1)
  Literal [0,1) 16#FF#
)",
     ""},
    {"character literal", Entry::Expr, "'1'", R"(
DesignFile [0,1)
  Literal [0,1) '1'
)",
     ""},
    {"string literal", Entry::Expr, "\"10\" & x\"F\"", R"(
DesignFile [0,5)
  BinaryExpr [0,5) &
    Literal [0,1) "10"
    Literal [4,5) x"F"
)",
     ""},
    {"null and box", Entry::Expr, "null = <>", R"(
DesignFile [0,5)
  BinaryExpr [0,5) =
    Literal [0,1) null
    Literal [4,5) <>
)",
     ""},
    {"operator symbol called as a function", Entry::Expr, "\"and\"(a, b)", R"(
DesignFile [0,7)
  CallOrIndexName [0,7)
    SimpleName [0,1) "and"
    AssociationList [1,7) ( , )
      AssociationElement [2,3)
        SimpleName [2,3) a
      AssociationElement [5,6)
        SimpleName [5,6) b
)",
     ""},
    {"string literal with a selection", Entry::Expr, "\"ab\".c", R"(
DesignFile [0,3)
  SelectedName [0,3) . c
    Literal [0,1) "ab"
)",
     ""},
    {"character literal with a signature", Entry::Expr, "'0'[return bit]", R"(
DesignFile [0,6)
  Signature [0,6) [ return ]
    Literal [0,1) '0'
    SimpleName [4,5) bit
)",
     ""},
    {"allocator with a qualified expression", Entry::Expr, "new integer'(5)", R"(
DesignFile [0,7)
  Allocator [0,7) new
    SubtypeIndication [2,7)
      QualifiedExpr [2,7) '
        SimpleName [2,3) integer
        ParenExpr [4,7) ( )
          Literal [5,6) 5
)",
     ""},
    {"allocator with a constraint", Entry::Expr, "new bit_vector(0 to n)", R"(
DesignFile [0,10)
  Allocator [0,10) new
    SubtypeIndication [2,10)
      CallOrIndexName [2,10)
        SimpleName [2,3) bit_vector
        AssociationList [3,10) ( )
          AssociationElement [4,9)
            Range [4,9) to
              Literal [4,5) 0
              SimpleName [8,9) n
)",
     ""},
    {"allocator with a generic map", Entry::Expr, "new q generic map (n => 1)", R"(
DesignFile [0,15)
  Allocator [0,15) new
    SubtypeIndication [2,3)
      SimpleName [2,3) q
    GenericMap [4,15) generic map
      AssociationList [8,15) ( )
        AssociationElement [9,14) =>
          SimpleName [9,10) n
          Literal [13,14) 1
)",
     ""},
    {"parenthesis", Entry::Expr, "(a)", R"(
DesignFile [0,3)
  ParenExpr [0,3) ( )
    SimpleName [1,2) a
)",
     ""},
    {"nested parentheses and operators", Entry::Expr, "(a+b)*c", R"(
DesignFile [0,7)
  BinaryExpr [0,7) *
    ParenExpr [0,5) ( )
      BinaryExpr [1,4) +
        SimpleName [1,2) a
        SimpleName [3,4) b
    SimpleName [6,7) c
)",
     ""},
    {"generic map call", Entry::Expr, "f generic map (g => 1) (x)", R"(
DesignFile [0,17)
  CallOrIndexName [0,17)
    SimpleName [0,1) f
    GenericMap [2,13) generic map
      AssociationList [6,13) ( )
        AssociationElement [7,12) =>
          SimpleName [7,8) g
          Literal [11,12) 1
    AssociationList [14,17) ( )
      AssociationElement [15,16)
        SimpleName [15,16) x
)",
     ""},
    {"generic map call with parameter map and a suffix", Entry::Expr,
     "f generic map (1) parameter map (x).r", R"(
DesignFile [0,19)
  SelectedName [0,19) . r
    CallOrIndexName [0,17) parameter map
      SimpleName [0,1) f
      GenericMap [2,9) generic map
        AssociationList [6,9) ( )
          AssociationElement [7,8)
            Literal [7,8) 1
      AssociationList [14,17) ( )
        AssociationElement [15,16)
          SimpleName [15,16) x
)",
     ""},
    {"generic without map stays after the name", Entry::Expr, "f generic", R"(
DesignFile [0,3) generic
  SimpleName [0,1) f
)",
     ""},
    {"conditional expression", Entry::Cond, "a when c else b when d else e", R"(
DesignFile [0,17)
  ConditionalExpr [0,17) when else when else
    SimpleName [0,1) a
    SimpleName [4,5) c
    SimpleName [8,9) b
    SimpleName [12,13) d
    SimpleName [16,17) e
)",
     ""},
    {"conditional expression without else", Entry::Cond, "a when c", R"(
DesignFile [0,5)
  ConditionalExpr [0,5) when
    SimpleName [0,1) a
    SimpleName [4,5) c
)",
     ""},
    {"conditional expression without when", Entry::Cond, "a or b", R"(
DesignFile [0,5)
  BinaryExpr [0,5) or
    SimpleName [0,1) a
    SimpleName [4,5) b
)",
     ""},
};

// Names and their suffixes.
const Row kNames[] = {
    {"selected names", Entry::Name, "work.pkg.all", R"(
DesignFile [0,5)
  SelectedName [0,5) . all
    SelectedName [0,3) . pkg
      SimpleName [0,1) work
)",
     ""},
    {"selected operator symbol and character literal", Entry::Name, "p.\"+\".'a'", R"(
DesignFile [0,5)
  SelectedName [0,5) . 'a'
    SelectedName [0,3) . "+"
      SimpleName [0,1) p
)",
     ""},
    {"extended identifier", Entry::Name, "\\a b\\.c", R"(
DesignFile [0,3)
  SelectedName [0,3) . c
    SimpleName [0,1) \a b\
)",
     ""},
    {"attribute names", Entry::Name, "x'base'high", R"(
DesignFile [0,5)
  AttributeName [0,5) ' high
    AttributeName [0,3) ' base
      SimpleName [0,1) x
)",
     ""},
    {"reserved words as attribute designators", Entry::Name, "a'range", R"(
DesignFile [0,3)
  AttributeName [0,3) ' range
    SimpleName [0,1) a
)",
     ""},
    {"subtype attribute", Entry::Name, "s'subtype", R"(
DesignFile [0,3)
  AttributeName [0,3) ' subtype
    SimpleName [0,1) s
)",
     ""},
    {"attribute with a parameter", Entry::Name, "a'length(1)", R"(
DesignFile [0,6)
  CallOrIndexName [0,6)
    AttributeName [0,3) ' length
      SimpleName [0,1) a
    AssociationList [3,6) ( )
      AssociationElement [4,5)
        Literal [4,5) 1
)",
     ""},
    {"extended identifier after a tick ends the name", Entry::Name, "x'\\e\\", R"(
DesignFile [0,3) ' \e\
  SimpleName [0,1) x
)",
     ""},
    {"index and slice", Entry::Name, "m(i)(7 downto 0)", R"(
DesignFile [0,11)
  CallOrIndexName [0,11)
    CallOrIndexName [0,4)
      SimpleName [0,1) m
      AssociationList [1,4) ( )
        AssociationElement [2,3)
          SimpleName [2,3) i
    AssociationList [4,11) ( )
      AssociationElement [5,10)
        Range [5,10) downto
          Literal [5,6) 7
          Literal [9,10) 0
)",
     ""},
    {"qualified expression", Entry::Name, "t'(a)", R"(
DesignFile [0,5)
  QualifiedExpr [0,5) '
    SimpleName [0,1) t
    ParenExpr [2,5) ( )
      SimpleName [3,4) a
)",
     ""},
    {"qualified aggregate", Entry::Name, "t'(a, b)", R"(
DesignFile [0,8)
  QualifiedExpr [0,8) '
    SimpleName [0,1) t
    Aggregate [2,8) ( , )
      SimpleName [3,4) a
      SimpleName [6,7) b
)",
     ""},
    {"qualified empty parentheses", Entry::Name, "t'()", R"(
DesignFile [0,4)
  QualifiedExpr [0,4) '
    SimpleName [0,1) t
    ParenExpr [2,4) ( )
)",
     ""},
    {"qualified expression qualified again", Entry::Name, "t'(a)'(b)", R"(
DesignFile [0,9)
  QualifiedExpr [0,9) '
    QualifiedExpr [0,5) '
      SimpleName [0,1) t
      ParenExpr [2,5) ( )
        SimpleName [3,4) a
    ParenExpr [6,9) ( )
      SimpleName [7,8) b
)",
     ""},
    {"qualified expression selected", Entry::Name, "x'(a).f", R"(
DesignFile [0,7)
  SelectedName [0,7) . f
    QualifiedExpr [0,5) '
      SimpleName [0,1) x
      ParenExpr [2,5) ( )
        SimpleName [3,4) a
)",
     "5..6: a qualified expression is not a name and cannot be a prefix (LRM 8.1); assign it to "
     "an object, or qualify the whole expression"},
    {"qualified expression indexed", Entry::Name, "x'(a)(i)", R"(
DesignFile [0,8)
  CallOrIndexName [0,8)
    QualifiedExpr [0,5) '
      SimpleName [0,1) x
      ParenExpr [2,5) ( )
        SimpleName [3,4) a
    AssociationList [5,8) ( )
      AssociationElement [6,7)
        SimpleName [6,7) i
)",
     "5..6: a qualified expression is not a name and cannot be a prefix (LRM 8.1); assign it to "
     "an object, or qualify the whole expression"},
    {"qualified expression with an attribute", Entry::Name, "x'(a)'y", R"(
DesignFile [0,7)
  AttributeName [0,7) ' y
    QualifiedExpr [0,5) '
      SimpleName [0,1) x
      ParenExpr [2,5) ( )
        SimpleName [3,4) a
)",
     "5..6: a qualified expression is not a name and cannot be a prefix (LRM 8.1); assign it to "
     "an object, or qualify the whole expression"},
    {"signature", Entry::Name, "f[integer, std.bit return bit]", R"(
DesignFile [0,13)
  Signature [0,13) [ , return ]
    SimpleName [0,1) f
    SimpleName [2,3) integer
    SelectedName [5,8) . bit
      SimpleName [5,6) std
    SimpleName [11,12) bit
)",
     ""},
    {"signature with a stray name", Entry::Name, "f[integer bit]", R"(
DesignFile [0,6)
  Signature [0,6) [ ]
    SimpleName [0,1) f
    SimpleName [2,3) integer
    SimpleName [4,5) bit
)",
     ""},
    {"signature with a token that is no name", Entry::Name, "f[integer; bit]", R"(
DesignFile [0,7)
  Signature [0,7) [ ; ]
    SimpleName [0,1) f
    SimpleName [2,3) integer
    SimpleName [5,6) bit
)",
     "9..10: expected a name, found `;`"},
    {"unclosed signature", Entry::Name, "f[bit", R"(
DesignFile [0,3)
  Signature [0,3) [
    SimpleName [0,1) f
    SimpleName [2,3) bit
)",
     "5..5: expected `]` to close the signature, found the end of the file [insert `]`]"},
    {"repetition brackets are no signature", Entry::Name, "a[*2]", R"(
DesignFile [0,5) [ * 2 ]
  SimpleName [0,1) a
)",
     ""},
    {"external signal name", Entry::Name, "<<signal .tb.dut.s : std_logic>>", R"(
DesignFile [0,14)
  ExternalName [0,14) << signal . tb . dut . s : >>
    SubtypeIndication [12,13)
      SimpleName [12,13) std_logic
)",
     ""},
    {"external constant with a relative path", Entry::Name, "<<constant ^.^.c : integer>>", R"(
DesignFile [0,13)
  ExternalName [0,13) << constant ^ . ^ . c : >>
    SubtypeIndication [11,12)
      SimpleName [11,12) integer
)",
     ""},
    {"external variable through a generate index, indexed", Entry::Name,
     "<<variable .g(2).v : bit_vector>>(0)", R"(
DesignFile [0,18)
  CallOrIndexName [0,18)
    ExternalName [0,15) << variable . g . v : >>
      ParenExpr [5,8) ( )
        Literal [6,7) 2
      SubtypeIndication [13,14)
        SimpleName [13,14) bit_vector
    AssociationList [15,18) ( )
      AssociationElement [16,17)
        Literal [16,17) 0
)",
     ""},
};

// Aggregates, associations, choices, ranges and subtype indications.
const Row kCompound[] = {
    {"positional aggregate", Entry::Paren, "(a, b)", R"(
DesignFile [0,6)
  Aggregate [0,6) ( , )
    SimpleName [1,2) a
    SimpleName [4,5) b
)",
     ""},
    {"named aggregate of one element", Entry::Paren, "(a => 1)", R"(
DesignFile [0,7)
  Aggregate [0,7) ( )
    ElementAssociation [1,6) =>
      Choices [1,2)
        SimpleName [1,2) a
      Literal [5,6) 1
)",
     ""},
    {"others aggregate", Entry::Paren, "(others => '0')", R"(
DesignFile [0,7)
  Aggregate [0,7) ( )
    ElementAssociation [1,6) =>
      Choices [1,2)
        Literal [1,2) others
      Literal [5,6) '0'
)",
     ""},
    {"named then positional element", Entry::Paren, "(a => 1, 2)", R"(
DesignFile [0,10)
  Aggregate [0,10) ( , )
    ElementAssociation [1,6) =>
      Choices [1,2)
        SimpleName [1,2) a
      Literal [5,6) 1
    Literal [8,9) 2
)",
     ""},
    {"choices with bars and ranges", Entry::Paren, "(1|3 to 5|others => x)", R"(
DesignFile [0,15)
  Aggregate [0,15) ( )
    ElementAssociation [1,14) =>
      Choices [1,10) | |
        Literal [1,2) 1
        Range [3,8) to
          Literal [3,4) 3
          Literal [7,8) 5
        Literal [9,10) others
      SimpleName [13,14) x
)",
     ""},
    {"range-constrained choice", Entry::Paren, "(natural range 0 to 1 => b)", R"(
DesignFile [0,15)
  Aggregate [0,15) ( )
    ElementAssociation [1,14) =>
      Choices [1,10)
        SubtypeIndication [1,10)
          SimpleName [1,2) natural
          RangeConstraint [3,10) range
            Range [5,10) to
              Literal [5,6) 0
              Literal [9,10) 1
      SimpleName [13,14) b
)",
     ""},
    {"choice list", Entry::Choices, "1 | 3 downto 2 | others", R"(
DesignFile [0,13)
  Choices [0,13) | |
    Literal [0,1) 1
    Range [4,9) downto
      Literal [4,5) 3
      Literal [8,9) 2
    Literal [12,13) others
)",
     ""},
    {"association list with every part", Entry::Assoc, "(a => open, inertial b, c(1) => d, 0 to 3)",
     R"(
DesignFile [0,29)
  AssociationList [0,29) ( , , , )
    AssociationElement [1,6) => open
      SimpleName [1,2) a
    AssociationElement [8,11) inertial
      SimpleName [10,11) b
    AssociationElement [13,21) =>
      CallOrIndexName [13,17)
        SimpleName [13,14) c
        AssociationList [14,17) ( )
          AssociationElement [15,16)
            Literal [15,16) 1
      SimpleName [20,21) d
    AssociationElement [23,28)
      Range [23,28) to
        Literal [23,24) 0
        Literal [27,28) 3
)",
     ""},
    {"empty association list", Entry::Assoc, "()", R"(
DesignFile [0,2)
  AssociationList [0,2) ( )
)",
     ""},
    {"range to", Entry::ExprOrRange, "0 to n-1", R"(
DesignFile [0,7)
  Range [0,7) to
    Literal [0,1) 0
    BinaryExpr [4,7) -
      SimpleName [4,5) n
      Literal [6,7) 1
)",
     ""},
    {"attribute range is a name", Entry::ExprOrRange, "a'reverse_range", R"(
DesignFile [0,3)
  AttributeName [0,3) ' reverse_range
    SimpleName [0,1) a
)",
     ""},
    {"unbounded range", Entry::ExprOrRange, "natural range <>", R"(
DesignFile [0,5)
  SubtypeIndication [0,5)
    SimpleName [0,1) natural
    RangeConstraint [2,5) range <>
)",
     ""},
    {"index constraint", Entry::Subtype, "std_logic_vector(7 downto 0)", R"(
DesignFile [0,8)
  SubtypeIndication [0,8)
    CallOrIndexName [0,8)
      SimpleName [0,1) std_logic_vector
      AssociationList [1,8) ( )
        AssociationElement [2,7)
          Range [2,7) downto
            Literal [2,3) 7
            Literal [6,7) 0
)",
     ""},
    {"resolution function", Entry::Subtype, "resolved std_ulogic", R"(
DesignFile [0,3)
  SubtypeIndication [0,3)
    SimpleName [0,1) resolved
    SimpleName [2,3) std_ulogic
)",
     ""},
    {"range constraint", Entry::Subtype, "integer range 0 to 7", R"(
DesignFile [0,9)
  SubtypeIndication [0,9)
    SimpleName [0,1) integer
    RangeConstraint [2,9) range
      Range [4,9) to
        Literal [4,5) 0
        Literal [8,9) 7
)",
     ""},
    {"range constraint with an attribute", Entry::Subtype, "r.pkg.t range x'range", R"(
DesignFile [0,11)
  SubtypeIndication [0,11)
    SelectedName [0,5) . t
      SelectedName [0,3) . pkg
        SimpleName [0,1) r
    RangeConstraint [6,11) range
      AttributeName [8,11) ' range
        SimpleName [8,9) x
)",
     ""},
    {"element resolution", Entry::Subtype, "(resolved) std_ulogic_vector", R"(
DesignFile [0,5)
  SubtypeIndication [0,5)
    ResolutionIndication [0,3) ( resolved )
    SimpleName [4,5) std_ulogic_vector
)",
     ""},
    {"record element resolution", Entry::Subtype, "((a f(1), b g)) rec", R"(
DesignFile [0,17)
  SubtypeIndication [0,17)
    ResolutionIndication [0,15) ( ( a f ( 1 ) , b g ) )
    SimpleName [16,17) rec
)",
     ""},
    {"anonymous type", Entry::Subtype, "type is (<>));", R"(
DesignFile [0,9) ) ;
  AnonymousType [0,7) type is ( <> )
)",
     ""},
    {"anonymous type up to :=", Entry::Subtype, "type is range <> := 0", R"(
DesignFile [0,11) := 0
  AnonymousType [0,7) type is range <>
)",
     ""},
};

// Failures: their messages, help texts and spans, and what the tree keeps.
const Row kFailures[] = {
    {"no expression", Entry::Expr, ")", R"(
DesignFile [0,1) )
)",
     "0..1: expected an expression, found `)`"},
    {"a reserved word is lowered in the message", Entry::Expr, "END", R"(
DesignFile [0,1) END
)",
     "0..3: expected an expression, found `end`"},
    {"no expression at the end of the file", Entry::Expr, "", R"(
DesignFile [0,0)
)",
     "0..0: expected an expression, found the end of the file"},
    {"missing right operand", Entry::Expr, "a + ;", R"(
DesignFile [0,5) ;
  BinaryExpr [0,3) +
    SimpleName [0,1) a
)",
     "4..5: expected an expression, found `;`"},
    {"missing unary operand", Entry::Expr, "not", R"(
DesignFile [0,1)
  UnaryExpr [0,1) not
)",
     "3..3: expected an expression, found the end of the file"},
    {"name keeps the found text as written", Entry::Name, "END", R"(
DesignFile [0,1) END
)",
     "0..3: expected a name, found `END`"},
    {"bad selection suffix", Entry::Name, "a.BEGIN", R"(
DesignFile [0,3) BEGIN
  SelectedName [0,2) .
    SimpleName [0,1) a
)",
     "2..7: expected a name after `.`, found `begin`"},
    {"unclosed parenthesis", Entry::Expr, "(a", R"(
DesignFile [0,2)
  ParenExpr [0,2) (
    SimpleName [1,2) a
)",
     "2..2: expected `)` to close the parenthesis, found the end of the file [insert `)`]"},
    {"missing arrow after choices", Entry::Paren, "(a | b c)", R"(
DesignFile [0,9)
  Aggregate [0,9) ( )
    ElementAssociation [1,8)
      Choices [1,6) |
        SimpleName [1,2) a
        SimpleName [5,6) b
      SimpleName [7,8) c
)",
     "6..6: expected `=>` after the choices, found `c` [insert `=>`]"},
    {"element that is no expression", Entry::Paren, "(=> 1)", R"(
DesignFile [0,5) => 1 )
  ParenExpr [0,1) (
)",
     "1..3: expected an expression, found `=>`\n"
     "1..1: expected `)` to close the parenthesis, found `=>` [insert `)`]"},
    {"range without a right bound as a choice", Entry::Paren, "(1 to => x)", R"(
DesignFile [0,9)
  Aggregate [0,9) ( )
    ElementAssociation [1,8) =>
      Choices [1,4)
        Range [1,4) to
          Literal [1,2) 1
      SimpleName [7,8) x
)",
     "6..8: expected an expression, found `=>`"},
    {"unclosed association list", Entry::Assoc, "(a;", R"(
DesignFile [0,3) ;
  AssociationList [0,2) (
    AssociationElement [1,2)
      SimpleName [1,2) a
)",
     "2..2: expected `)` to close the association list, found `;` [insert `)`]"},
    {"external name without a class", Entry::Name, "<<Port .a : bit>>", R"(
DesignFile [0,10)
  ExternalName [0,10) << Port . a : >>
    SubtypeIndication [8,9)
      SimpleName [8,9) bit
)",
     "2..6: expected `signal`, `constant` or `variable` after `<<`, found `port`"},
    {"external name without a subtype", Entry::Name, "<<signal .a>>", R"(
DesignFile [0,6)
  ExternalName [0,6) << signal . a >>
)",
     "11..11: expected `:` after the path of the external name, found `>>` [insert `:`]"},
    {"unclosed external name", Entry::Name, "<<signal a : bit;", R"(
DesignFile [0,9) ;
  ExternalName [0,8) << signal a :
    SubtypeIndication [7,8)
      SimpleName [7,8) bit
)",
     "16..16: expected `>>` to close the external name, found `;` [insert `>>`]"},
    {"subtype indication without a name", Entry::Subtype, ";", R"(
DesignFile [0,1) ;
  SubtypeIndication [0,0)
)",
     "0..1: expected a name, found `;`"},
    {"resolution indication cut at a semicolon", Entry::Subtype, "(res; t", R"(
DesignFile [0,5) ; t
  SubtypeIndication [0,2)
    ResolutionIndication [0,2) ( res
)",
     "4..5: expected a name, found `;`"},
    {"anonymous type without is", Entry::Subtype, "type (<>)", R"(
DesignFile [0,5)
  AnonymousType [0,5) type ( <> )
)",
     "4..4: expected `is` after `type` in an anonymous type, found `(` [insert `is`]"},
};

// Forms that only PSL mode accepts.
const Row kPsl[] = {
    {"union", Entry::PslExpr, "a and b union c", R"(
DesignFile [0,9)
  PslBinaryExpr [0,9) union
    BinaryExpr [0,5) and
      SimpleName [0,1) a
      SimpleName [4,5) b
    SimpleName [8,9) c
)",
     ""},
    {"union is no unit in PSL mode", Entry::PslExpr, "10 union b", R"(
DesignFile [0,5)
  PslBinaryExpr [0,5) union
    Literal [0,1) 10
    SimpleName [4,5) b
)",
     ""},
    {"abort is no unit in PSL mode", Entry::PslExpr, "5 abort rst", R"(
DesignFile [0,5) abort rst
  Literal [0,1) 5
)",
     ""},
    {"async_abort is no unit in PSL mode", Entry::PslExpr, "5 ASYNC_ABORT rst", R"(
DesignFile [0,5) ASYNC_ABORT rst
  Literal [0,1) 5
)",
     ""},
    {"sync_abort is no unit in PSL mode", Entry::PslExpr, "5 sync_abort rst", R"(
DesignFile [0,5) sync_abort rst
  Literal [0,1) 5
)",
     ""},
    {"before is no unit in PSL mode", Entry::PslExpr, "5 before b", R"(
DesignFile [0,5) before b
  Literal [0,1) 5
)",
     ""},
    {"before_ is no unit in PSL mode", Entry::PslExpr, "5 before_ b", R"(
DesignFile [0,5) before_ b
  Literal [0,1) 5
)",
     ""},
    {"until_ is no unit in PSL mode", Entry::PslExpr, "5 until_ b", R"(
DesignFile [0,5) until_ b
  Literal [0,1) 5
)",
     ""},
    {"union is a unit outside PSL mode", Entry::Expr, "10 union", R"(
DesignFile [0,3)
  PhysicalLiteral [0,3) 10 union
)",
     ""},
    {"parenthesised property", Entry::PslExpr, "(a -> b)", R"(
DesignFile [0,7)
  PslParenExpr [0,7) ( )
    PslBinaryExpr [1,6) ->
      SimpleName [1,2) a
      SimpleName [5,6) b
)",
     ""},
    {"parentheses without a property", Entry::PslExpr, "(a)", R"(
DesignFile [0,3)
  ParenExpr [0,3) ( )
    SimpleName [1,2) a
)",
     ""},
    {"braced sequence", Entry::PslExpr, "{a;b}", R"(
DesignFile [0,5)
  PslBracedSequence [0,5) { }
    PslBinaryExpr [1,4) ;
      SimpleName [1,2) a
      SimpleName [3,4) b
)",
     ""},
    {"braces outside PSL mode", Entry::Expr, "{a}", R"(
DesignFile [0,3) { a }
)",
     "0..1: expected an expression, found `{`"},
};

class GrammarExpr : public ::testing::TestWithParam<Row> {};

TEST_P(GrammarExpr, DumpAndDiagnostics) {
    check(GetParam());
}

std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.label; *c; ++c) {
        char ch = *c;
        bool alnum =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        name += alnum ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Operators, GrammarExpr, ::testing::ValuesIn(kOperators), row_name);
INSTANTIATE_TEST_SUITE_P(Primaries, GrammarExpr, ::testing::ValuesIn(kPrimaries), row_name);
INSTANTIATE_TEST_SUITE_P(Names, GrammarExpr, ::testing::ValuesIn(kNames), row_name);
INSTANTIATE_TEST_SUITE_P(Compound, GrammarExpr, ::testing::ValuesIn(kCompound), row_name);
INSTANTIATE_TEST_SUITE_P(Failures, GrammarExpr, ::testing::ValuesIn(kFailures), row_name);
INSTANTIATE_TEST_SUITE_P(Psl, GrammarExpr, ::testing::ValuesIn(kPsl), row_name);

// Every enclosing level meets the same failing token; that must not read as a stuck grammar.
TEST(GrammarExprNesting, DeeplyNestedUnclosedParenthesesAtTheEndOfTheFile) {
    std::string text(60, '(');
    text += "f(a";
    auto r = parse_snippet(text, [](VhdlParser& p) { grammar::parse_expression(p); });
    EXPECT_EQ(r.unparsed, 0u);
    EXPECT_EQ(r.diagnostics.size(), 61u);  // one per unclosed bracket
}

}  // namespace
}  // namespace vexa::syntax
