// Golden tree dumps and diagnostics for declarative items, interface lists and map aspects.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "vhdl-syntax/grammar.h"
#include "vhdl-syntax/tests/parse_harness.h"

namespace vexa::syntax {
namespace {

using testing::describe;
using testing::parse_snippet;
using TK = TokenKind;

constexpr VhdlVersion V93 = VhdlVersion::Vhdl1993;
constexpr VhdlVersion V02 = VhdlVersion::Vhdl2002;
constexpr VhdlVersion V08 = VhdlVersion::Vhdl2008;
constexpr VhdlVersion V19 = VhdlVersion::Vhdl2019;

// Only the grammar's messages: lexer warnings about future reserved words are not checked here.
std::string syntax_messages(const std::vector<Diagnostic>& diags) {
    return describe(testing::syntax_only(diags));
}

void parse_items(VhdlParser& p) {
    while (!p.at_end()) grammar::parse_declarative_item(p);
}

// Runs interface lists, generic/port clauses and map aspects in sequence; a token that none of
// them takes is left to the root.
void parse_interface_constructs(VhdlParser& p) {
    while (!p.at_end()) {
        size_t before = p.cursor;
        TK k = p.nth_kind(0);
        bool map = p.nth_kind(1) == TK::KwMap;
        if (k == TK::LParen) {
            grammar::parse_interface_list(p);
        } else if ((k == TK::KwGeneric || k == TK::KwPort) && map) {
            grammar::parse_map_aspects(p);
        } else if (k == TK::KwGeneric) {
            grammar::parse_generic_clause(p);
        } else if (k == TK::KwPort) {
            grammar::parse_port_clause(p);
        }
        if (p.cursor == before) p.bump();
    }
}

struct ItemCase {
    const char* name;
    VhdlVersion version;
    std::string_view input;
    std::string_view dump;
    std::string_view diagnostics;
};

// Each row: declarative items parsed until the end of the snippet.
const ItemCase kItemCases[] = {
    {"constant", V08, "constant c : integer := 5;",
     R"d(DesignFile [0,12)
  ConstantDecl [0,12) constant c : := ;
    SubtypeIndication [6,7)
      SimpleName [6,7) integer
    Literal [10,11) 5
)d",
     ""},
    {"constant_list_conditional", V08, "constant a, b : integer := 1 when g else 2;",
     R"d(DesignFile [0,23)
  ConstantDecl [0,23) constant a , b : := ;
    SubtypeIndication [9,10)
      SimpleName [9,10) integer
    ConditionalExpr [13,22) when else
      Literal [13,14) 1
      SimpleName [17,18) g
      Literal [21,22) 2
)d",
     ""},
    {"constant_physical_range_default", V08, "constant c : time range 10 ns to 20 ns := 10 ns;",
     R"d(DesignFile [0,26)
  ConstantDecl [0,26) constant c : := ;
    SubtypeIndication [6,19)
      SimpleName [6,7) time
      RangeConstraint [8,19) range
        Range [10,19) to
          PhysicalLiteral [10,13) 10 ns
          PhysicalLiteral [16,19) 20 ns
    PhysicalLiteral [22,25) 10 ns
)d",
     ""},
    {"signal_physical_range_default", V08, "signal s : time range 0 ns to 5 ns := 1 ns;",
     R"d(DesignFile [0,26)
  SignalDecl [0,26) signal s : := ;
    SubtypeIndication [6,19)
      SimpleName [6,7) time
      RangeConstraint [8,19) range
        Range [10,19) to
          PhysicalLiteral [10,13) 0 ns
          PhysicalLiteral [16,19) 5 ns
    PhysicalLiteral [22,25) 1 ns
)d",
     ""},
    {"variable_physical_range_default", V08, "variable v : time range 0 fs to 9 ps := 2 ps;",
     R"d(DesignFile [0,26)
  VariableDecl [0,26) variable v : := ;
    SubtypeIndication [6,19)
      SimpleName [6,7) time
      RangeConstraint [8,19) range
        Range [10,19) to
          PhysicalLiteral [10,13) 0 fs
          PhysicalLiteral [16,19) 9 ps
    PhysicalLiteral [22,25) 2 ps
)d",
     ""},
    {"deferred_constant", V08, "constant d : t;",
     R"d(DesignFile [0,8)
  ConstantDecl [0,8) constant d : ;
    SubtypeIndication [6,7)
      SimpleName [6,7) t
)d",
     ""},
    {"signal_register", V08, "signal s : rbit register := '0';",
     R"d(DesignFile [0,14)
  SignalDecl [0,14) signal s : register := ;
    SubtypeIndication [6,7)
      SimpleName [6,7) rbit
    Literal [12,13) '0'
)d",
     ""},
    {"signal_list_bus", V08, "signal s, t : bit bus;",
     R"d(DesignFile [0,13)
  SignalDecl [0,13) signal s , t : bus ;
    SubtypeIndication [9,10)
      SimpleName [9,10) bit
)d",
     ""},
    {"variable_range", V08, "variable v : natural range 0 to 7;",
     R"d(DesignFile [0,16)
  VariableDecl [0,16) variable v : ;
    SubtypeIndication [6,15)
      SimpleName [6,7) natural
      RangeConstraint [8,15) range
        Range [10,15) to
          Literal [10,11) 0
          Literal [14,15) 7
)d",
     ""},
    {"shared_variable", V08, "shared variable sv : counter_t;",
     R"d(DesignFile [0,10)
  VariableDecl [0,10) shared variable sv : ;
    SubtypeIndication [8,9)
      SimpleName [8,9) counter_t
)d",
     ""},
    {"private_variable_2019", V19, "private variable pv : integer;",
     R"d(DesignFile [0,10)
  VariableDecl [0,10) private variable pv : ;
    SubtypeIndication [8,9)
      SimpleName [8,9) integer
)d",
     ""},
    {"private_is_identifier_2008", V08, "private variable pv : integer;",
     R"d(DesignFile [0,10)
  Error [0,1) private
  VariableDecl [2,10) variable pv : ;
    SubtypeIndication [8,9)
      SimpleName [8,9) integer
)d",
     "0..7: expected a declaration, found `private`"},
    {"object_generic_map", V19, "variable q : queue_t generic map (width => 8);",
     R"d(DesignFile [0,20)
  VariableDecl [0,20) variable q : ;
    SubtypeIndication [6,7)
      SimpleName [6,7) queue_t
    GenericMap [8,19) generic map
      AssociationList [12,19) ( )
        AssociationElement [13,18) =>
          SimpleName [13,14) width
          Literal [17,18) 8
)d",
     ""},
    {"file_open_is", V08, "file f : text open read_mode is \"in.txt\";",
     R"d(DesignFile [0,16)
  FileDecl [0,16) file f : open is ;
    SubtypeIndication [6,7)
      SimpleName [6,7) text
    SimpleName [10,11) read_mode
    Literal [14,15) "in.txt"
)d",
     ""},
    {"file_is_in", V93, "file g, h : text is in \"a.txt\";",
     R"d(DesignFile [0,17)
  FileDecl [0,17) file g , h : is in ;
    SubtypeIndication [9,10)
      SimpleName [9,10) text
    Literal [15,16) "a.txt"
)d",
     ""},
    {"alias_object", V08, "alias msb : bit is word(7);",
     R"d(DesignFile [0,15)
  AliasDecl [0,15) alias msb : is ;
    SubtypeIndication [6,7)
      SimpleName [6,7) bit
    CallOrIndexName [10,14)
      SimpleName [10,11) word
      AssociationList [11,14) ( )
        AssociationElement [12,13)
          Literal [12,13) 7
)d",
     ""},
    {"alias_signature", V08, "alias add is \"+\" [integer, integer return integer];",
     R"d(DesignFile [0,19)
  AliasDecl [0,19) alias add is ;
    Signature [6,18) [ , return ]
      SimpleName [6,7) "+"
      SimpleName [9,10) integer
      SimpleName [12,13) integer
      SimpleName [16,17) integer
)d",
     ""},
    {"alias_operator", V08,
     "alias \"and\" is ieee.std_logic_1164.\"and\" [std_ulogic, std_ulogic return ux01];",
     R"d(DesignFile [0,23)
  AliasDecl [0,23) alias "and" is ;
    Signature [6,22) [ , return ]
      SelectedName [6,11) . "and"
        SelectedName [6,9) . std_logic_1164
          SimpleName [6,7) ieee
      SimpleName [13,14) std_ulogic
      SimpleName [16,17) std_ulogic
      SimpleName [20,21) ux01
)d",
     ""},
    {"alias_character", V08, "alias '0' is std.standard.'0' [return bit];",
     R"d(DesignFile [0,18)
  AliasDecl [0,18) alias '0' is ;
    Signature [6,17) [ return ]
      SelectedName [6,11) . '0'
        SelectedName [6,9) . standard
          SimpleName [6,7) std
      SimpleName [15,16) bit
)d",
     ""},
    {"attribute_decl", V08, "attribute keep : boolean;",
     R"d(DesignFile [0,8)
  AttributeDecl [0,8) attribute keep : ;
    SimpleName [6,7) boolean
)d",
     ""},
    {"attribute_spec", V08, "attribute keep of s, t : signal is true;",
     R"d(DesignFile [0,19)
  AttributeSpec [0,19) attribute keep of is ;
    EntitySpecification [6,14) s , t : signal
    SimpleName [17,18) true
)d",
     ""},
    {"attribute_spec_conditional", V19, "attribute a of all : label is 1 when g else 2;",
     R"d(DesignFile [0,24)
  AttributeSpec [0,24) attribute a of is ;
    EntitySpecification [6,11) all : label
    ConditionalExpr [14,23) when else
      Literal [14,15) 1
      SimpleName [18,19) g
      Literal [22,23) 2
)d",
     ""},
    {"group_template_and_group", V08,
     "group pair_t is (signal, signal);\ngroup g : pair_t (a, (b));",
     R"d(DesignFile [0,31)
  GroupDecl [0,13) group pair_t is ( signal , signal ) ;
  GroupDecl [14,31) group g : pair_t ( a , ( b ) ) ;
)d",
     ""},
    {"subtype", V08, "subtype byte is std_logic_vector(7 downto 0);",
     R"d(DesignFile [0,15)
  SubtypeDecl [0,15) subtype byte is ;
    SubtypeIndication [6,14)
      CallOrIndexName [6,14)
        SimpleName [6,7) std_logic_vector
        AssociationList [7,14) ( )
          AssociationElement [8,13)
            Range [8,13) downto
              Literal [8,9) 7
              Literal [12,13) 0
)d",
     ""},
    {"subtype_resolved", V08, "subtype r is resolved std_ulogic;",
     R"d(DesignFile [0,10)
  SubtypeDecl [0,10) subtype r is ;
    SubtypeIndication [6,9)
      SimpleName [6,7) resolved
      SimpleName [8,9) std_ulogic
)d",
     ""},
    {"type_incomplete", V08, "type node;",
     R"d(DesignFile [0,4)
  TypeDecl [0,4) type node ;
)d",
     ""},
    {"type_enumeration", V08, "type state is (idle, 'x', run);",
     R"d(DesignFile [0,16)
  TypeDecl [0,16) type state is ;
    EnumerationTypeDef [6,15) ( idle , 'x' , run )
)d",
     ""},
    {"type_range", V08, "type small is range 0 to 15;",
     R"d(DesignFile [0,14)
  TypeDecl [0,14) type small is ;
    RangeTypeDef [6,13)
      RangeConstraint [6,13) range
        Range [8,13) to
          Literal [8,9) 0
          Literal [12,13) 15
)d",
     ""},
    {"type_range_box", V19, "type r is range <>;",
     R"d(DesignFile [0,10)
  TypeDecl [0,10) type r is ;
    RangeTypeDef [6,9)
      RangeConstraint [6,9) range <>
)d",
     ""},
    {"type_physical", V08, "type dist is range 0 to 1e9 units um; mm = 1000 um; end units dist;",
     R"d(DesignFile [0,34)
  TypeDecl [0,34) type dist is ;
    RangeTypeDef [6,33)
      RangeConstraint [6,13) range
        Range [8,13) to
          Literal [8,9) 0
          Literal [12,13) 1e9
      PhysicalUnits [14,33) units end units dist
        UnitDecl [16,18) um ;
        UnitDecl [19,27) mm = ;
          PhysicalLiteral [23,26) 1000 um
)d",
     ""},
    {"type_array_unconstrained", V08, "type mem is array (natural range <>) of word;",
     R"d(DesignFile [0,20)
  TypeDecl [0,20) type mem is ;
    ArrayTypeDef [6,19) array of
      AssociationList [8,15) ( )
        AssociationElement [9,14)
          SubtypeIndication [9,14)
            SimpleName [9,10) natural
            RangeConstraint [11,14) range <>
      SubtypeIndication [18,19)
        SimpleName [18,19) word
)d",
     ""},
    {"type_array_constrained", V08, "type m2 is array (0 to 3, bit) of integer;",
     R"d(DesignFile [0,23)
  TypeDecl [0,23) type m2 is ;
    ArrayTypeDef [6,22) array of
      AssociationList [8,18) ( , )
        AssociationElement [9,14)
          Range [9,14) to
            Literal [9,10) 0
            Literal [13,14) 3
        AssociationElement [16,17)
          SimpleName [16,17) bit
      SubtypeIndication [21,22)
        SimpleName [21,22) integer
)d",
     ""},
    {"type_record", V08, "type pt is record x, y : integer; c : color; end record pt;",
     R"d(DesignFile [0,31)
  TypeDecl [0,31) type pt is
    RecordTypeDef [6,31) record end record pt ;
      ElementDecl [8,17) x , y : ;
        SubtypeIndication [15,16)
          SimpleName [15,16) integer
      ElementDecl [18,24) c : ;
        SubtypeIndication [22,23)
          SimpleName [22,23) color
)d",
     ""},
    {"type_access", V08, "type ptr is access node;",
     R"d(DesignFile [0,10)
  TypeDecl [0,10) type ptr is ;
    AccessTypeDef [6,9) access
      SubtypeIndication [8,9)
        SimpleName [8,9) node
)d",
     ""},
    {"type_access_generic_map", V19, "type qp is access queue generic map (n => 4);",
     R"d(DesignFile [0,22)
  TypeDecl [0,22) type qp is ;
    AccessTypeDef [6,21) access
      SubtypeIndication [8,9)
        SimpleName [8,9) queue
      GenericMap [10,21) generic map
        AssociationList [14,21) ( )
          AssociationElement [15,20) =>
            SimpleName [15,16) n
            Literal [19,20) 4
)d",
     ""},
    {"type_file", V08, "type tf is file of string;",
     R"d(DesignFile [0,12)
  TypeDecl [0,12) type tf is ;
    FileTypeDef [6,11) file of
      SimpleName [10,11) string
)d",
     ""},
    {"type_instantiation", V19, "type q8 is new queue generic map (n => 8);",
     R"d(DesignFile [0,22)
  TypeDecl [0,22) type q8 is ;
    TypeInstantiation [6,21) new
      SimpleName [8,9) queue
      GenericMap [10,21) generic map
        AssociationList [14,21) ( )
          AssociationElement [15,20) =>
            SimpleName [15,16) n
            Literal [19,20) 8
)d",
     ""},
    {"protected_decl", V08,
     "type counter is protected procedure inc; impure function get return natural; end protected "
     "counter;",
     R"d(DesignFile [0,30)
  TypeDecl [0,30) type counter is
    ProtectedTypeDecl [6,30) protected end protected counter ;
      SubprogramDecl [8,12) ;
        SubprogramSpec [8,11) procedure inc
      SubprogramDecl [13,23) ;
        SubprogramSpec [13,22) impure function get return
          SimpleName [21,22) natural
)d",
     ""},
    {"protected_generic", V19,
     "type box is protected generic (type t); procedure put (x : t); end protected;",
     R"d(DesignFile [0,34)
  TypeDecl [0,34) type box is
    ProtectedTypeDecl [6,34) protected end protected ;
      GenericClause [8,16) generic ;
        InterfaceList [10,15) ( )
          InterfaceTypeDecl [11,14) type t
      SubprogramDecl [17,29) ;
        SubprogramSpec [17,28) procedure put
          InterfaceList [21,28) ( )
            InterfaceObjectDecl [22,27) x :
              SubtypeIndication [26,27)
                SimpleName [26,27) t
)d",
     ""},
    {"protected_body", V08,
     "type counter is protected body variable n : natural := 0; procedure inc is begin n := n + 1; "
     "end procedure; end protected body counter;",
     R"d(DesignFile [0,55)
  TypeDecl [0,55) type counter is
    ProtectedTypeBody [6,55) protected body end protected body counter ;
      VariableDecl [10,22) variable n : := ;
        SubtypeIndication [16,17)
          SimpleName [16,17) natural
        Literal [20,21) 0
      SubprogramBody [23,46) is begin end procedure ;
        SubprogramSpec [23,26) procedure inc
        VariableAssignmentStmt [31,41) := ;
          SimpleName [31,32) n
          BinaryExpr [35,40) +
            SimpleName [35,36) n
            Literal [39,40) 1
)d",
     ""},
    {"function_decl", V08, "function f (a : integer; b : bit := '0') return integer;",
     R"d(DesignFile [0,27)
  SubprogramDecl [0,27) ;
    SubprogramSpec [0,26) function f return
      InterfaceList [4,22) ( ; )
        InterfaceObjectDecl [5,10) a :
          SubtypeIndication [9,10)
            SimpleName [9,10) integer
        InterfaceObjectDecl [12,21) b : :=
          SubtypeIndication [16,17)
            SimpleName [16,17) bit
          Literal [20,21) '0'
      SimpleName [25,26) integer
)d",
     ""},
    {"pure_impure_decls", V08, "pure function p return bit; impure function q return bit;",
     R"d(DesignFile [0,21)
  SubprogramDecl [0,10) ;
    SubprogramSpec [0,9) pure function p return
      SimpleName [8,9) bit
  SubprogramDecl [11,21) ;
    SubprogramSpec [11,20) impure function q return
      SimpleName [19,20) bit
)d",
     ""},
    {"procedure_generic_parameter", V08,
     "procedure swap generic (type t) parameter (a, b : inout t);",
     R"d(DesignFile [0,27)
  SubprogramDecl [0,27) ;
    SubprogramSpec [0,26) procedure swap parameter
      GenericClause [4,11) generic
        InterfaceList [6,11) ( )
          InterfaceTypeDecl [7,10) type t
      InterfaceList [14,26) ( )
        InterfaceObjectDecl [15,25) a , b : inout
          SubtypeIndication [24,25)
            SimpleName [24,25) t
)d",
     ""},
    {"function_generic_map_in_spec", V08,
     "function f generic (n : natural) generic map (n => 3) return integer;",
     R"d(DesignFile [0,30)
  SubprogramDecl [0,30) ;
    SubprogramSpec [0,29) function f return
      GenericClause [4,13) generic
        InterfaceList [6,13) ( )
          InterfaceObjectDecl [7,12) n :
            SubtypeIndication [11,12)
              SimpleName [11,12) natural
      GenericMap [14,25) generic map
        AssociationList [18,25) ( )
          AssociationElement [19,24) =>
            SimpleName [19,20) n
            Literal [23,24) 3
      SimpleName [28,29) integer
)d",
     ""},
    {"operator_function", V08, "function \"+\" (l, r : v) return v;",
     R"d(DesignFile [0,19)
  SubprogramDecl [0,19) ;
    SubprogramSpec [0,18) function "+" return
      InterfaceList [4,14) ( )
        InterfaceObjectDecl [5,13) l , r :
          SubtypeIndication [12,13)
            SimpleName [12,13) v
      SimpleName [17,18) v
)d",
     ""},
    {"named_return", V19, "function f return r of rec_t;",
     R"d(DesignFile [0,12)
  SubprogramDecl [0,12) ;
    SubprogramSpec [0,11) function f return r of
      SimpleName [10,11) rec_t
)d",
     ""},
    {"function_body", V08,
     "function inc (x : integer) return integer is\n  constant one : integer := 1;\nbegin\n  "
     "return x + one;\nend function inc;",
     R"d(DesignFile [0,50)
  SubprogramBody [0,50) is begin end function inc ;
    SubprogramSpec [0,15) function inc return
      InterfaceList [4,11) ( )
        InterfaceObjectDecl [5,10) x :
          SubtypeIndication [9,10)
            SimpleName [9,10) integer
      SimpleName [14,15) integer
    ConstantDecl [19,31) constant one : := ;
      SubtypeIndication [25,26)
        SimpleName [25,26) integer
      Literal [29,30) 1
    ReturnStmt [35,43) return ;
      BinaryExpr [37,42) +
        SimpleName [37,38) x
        SimpleName [41,42) one
)d",
     ""},
    {"operator_body", V08, "function \"+\" (l, r : v) return v is begin return l; end \"+\";",
     R"d(DesignFile [0,32)
  SubprogramBody [0,32) is begin end "+" ;
    SubprogramSpec [0,18) function "+" return
      InterfaceList [4,14) ( )
        InterfaceObjectDecl [5,13) l , r :
          SubtypeIndication [12,13)
            SimpleName [12,13) v
      SimpleName [17,18) v
    ReturnStmt [23,27) return ;
      SimpleName [25,26) l
)d",
     ""},
    {"procedure_body_short_end", V08, "procedure p is begin null; end;",
     R"d(DesignFile [0,13)
  SubprogramBody [0,13) is begin end ;
    SubprogramSpec [0,3) procedure p
    NullStmt [8,10) null ;
)d",
     ""},
    {"function_instantiation", V08, "function add_int is new add generic map (t => integer);",
     R"d(DesignFile [0,22)
  SubprogramInstantiation [0,22) is new ;
    SubprogramSpec [0,3) function add_int
    SimpleName [8,9) add
    GenericMap [10,21) generic map
      AssociationList [14,21) ( )
        AssociationElement [15,20) =>
          SimpleName [15,16) t
          SimpleName [19,20) integer
)d",
     ""},
    {"procedure_instantiation", V08, "procedure sw is new swap;",
     R"d(DesignFile [0,10)
  SubprogramInstantiation [0,10) is new ;
    SubprogramSpec [0,3) procedure sw
    SimpleName [8,9) swap
)d",
     ""},
    {"package_decl", V08, "package p is constant c : integer := 1; end package p;",
     R"d(DesignFile [0,25)
  PackageDecl [0,25) package p is end package p ;
    ConstantDecl [6,18) constant c : := ;
      SubtypeIndication [12,13)
        SimpleName [12,13) integer
      Literal [16,17) 1
)d",
     ""},
    {"generic_package_with_map", V08,
     "package gp is generic (n : natural); generic map (n => 4); end;",
     R"d(DesignFile [0,32)
  PackageDecl [0,32) package gp is ; end ;
    GenericClause [6,16) generic ;
      InterfaceList [8,15) ( )
        InterfaceObjectDecl [9,14) n :
          SubtypeIndication [13,14)
            SimpleName [13,14) natural
    GenericMap [17,28) generic map
      AssociationList [21,28) ( )
        AssociationElement [22,27) =>
          SimpleName [22,23) n
          Literal [26,27) 4
)d",
     ""},
    {"package_body", V08, "package body p is end package body p;",
     R"d(DesignFile [0,16)
  PackageBody [0,16) package body p is end package body p ;
)d",
     ""},
    {"package_instantiation", V08, "package ip is new work.gp generic map (n => 8);",
     R"d(DesignFile [0,24)
  PackageInstantiation [0,24) package ip is new ;
    SelectedName [8,11) . gp
      SimpleName [8,9) work
    GenericMap [12,23) generic map
      AssociationList [16,23) ( )
        AssociationElement [17,22) =>
          SimpleName [17,18) n
          Literal [21,22) 8
)d",
     ""},
    {"component", V08,
     "component c is generic (n : integer := 4); port (a : in bit; y : out bit_vector(n - 1 downto "
     "0)); end component c;",
     R"d(DesignFile [0,60)
  ComponentDecl [0,60) component c is end component c ;
    GenericClause [6,20) generic ;
      InterfaceList [8,19) ( )
        InterfaceObjectDecl [9,18) n : :=
          SubtypeIndication [13,14)
            SimpleName [13,14) integer
          Literal [17,18) 4
    PortClause [21,53) port ;
      InterfaceList [23,52) ( ; )
        InterfaceObjectDecl [24,31) a : in
          SubtypeIndication [30,31)
            SimpleName [30,31) bit
        InterfaceObjectDecl [33,51) y : out
          SubtypeIndication [39,51)
            CallOrIndexName [39,51)
              SimpleName [39,40) bit_vector
              AssociationList [40,51) ( )
                AssociationElement [41,50)
                  Range [41,50) downto
                    BinaryExpr [41,46) -
                      SimpleName [41,42) n
                      Literal [45,46) 1
                    Literal [49,50) 0
)d",
     ""},
    {"component_end_2019", V19, "component c port (a : in bit); end;",
     R"d(DesignFile [0,19)
  ComponentDecl [0,19) component c end ;
    PortClause [4,16) port ;
      InterfaceList [6,15) ( )
        InterfaceObjectDecl [7,14) a : in
          SubtypeIndication [13,14)
            SimpleName [13,14) bit
)d",
     ""},
    {"component_end_2008", V08, "component c port (a : in bit); end;",
     R"d(DesignFile [0,19)
  ComponentDecl [0,19) component c end ;
    PortClause [4,16) port ;
      InterfaceList [6,15) ( )
        InterfaceObjectDecl [7,14) a : in
          SubtypeIndication [13,14)
            SimpleName [13,14) bit
)d",
     "34..34: expected `component` after `end` to close the component, found `;` [insert "
     "`component`]"},
    {"use_clause", V08, "use work.p.all, ieee.numeric_std.all;",
     R"d(DesignFile [0,15)
  UseClause [0,15) use , ;
    SelectedName [2,7) . all
      SelectedName [2,5) . p
        SimpleName [2,3) work
    SelectedName [9,14) . all
      SelectedName [9,12) . numeric_std
        SimpleName [9,10) ieee
)d",
     ""},
    {"psl_default_clock", V08, "default clock is clk;",
     R"d(DesignFile [0,8)
  PslDefaultClock [0,8) default clock is ;
    SimpleName [6,7) clk
)d",
     ""},
    {"psl_word_identifier_2002", V02, "Sequence s is {a; b};",
     R"d(DesignFile [0,13)
  PslDecl [0,13) Sequence s is ;
    PslBracedSequence [6,12) { }
      PslBinaryExpr [7,11) ;
        SimpleName [7,8) a
        SimpleName [10,11) b
)d",
     ""},
    {"configuration_spec", V08, "for u1 : c use entity work.e(rtl);",
     R"d(DesignFile [0,19)
  ConfigurationSpec [0,19) for u1 : c
    BindingIndication [8,19) use entity ;
      CallOrIndexName [12,18)
        SelectedName [12,15) . e
          SimpleName [12,13) work
        AssociationList [15,18) ( )
          AssociationElement [16,17)
            SimpleName [16,17) rtl
)d",
     ""},
    {"disconnection_spec", V08, "disconnect s : bit after 2 ns;",
     R"d(DesignFile [0,14)
  DisconnectionSpec [0,14) disconnect : after ;
    EntitySpecification [2,3) s
    SimpleName [6,7) bit
    PhysicalLiteral [10,13) 2 ns
)d",
     ""},
    {"mode_view_2019", V19, "view v of rec is a : in; b : out; end view;",
     R"d(DesignFile [0,28)
  ModeViewDecl [0,28) view v of is end view ;
    SubtypeIndication [6,7)
      SimpleName [6,7) rec
    ModeViewElement [10,16) a : in ;
    ModeViewElement [17,23) b : out ;
)d",
     ""},
    {"mode_view_2008", V08, "view v of rec is a : in; end view;",
     R"d(DesignFile [0,21)
  Error [0,16) view v of rec is a : in ;
  Error [17,21) end view ;
)d",
     "0..4: expected a declaration, found `view`\n"
     "25..28: expected a declaration, found `end`"},
    {"stray_assignment", V08, "s <= '1';\nsignal t : bit;",
     R"d(DesignFile [0,15)
  Error [0,6) s <= '1' ;
  SignalDecl [7,15) signal t : ;
    SubtypeIndication [13,14)
      SimpleName [13,14) bit
)d",
     "0..1: expected a declaration, found `s`"},
    {"recovery_stops_at_declaration", V08, "junk more signal t : bit;",
     R"d(DesignFile [0,12)
  Error [0,3) junk more
  SignalDecl [4,12) signal t : ;
    SubtypeIndication [10,11)
      SimpleName [10,11) bit
)d",
     "0..4: expected a declaration, found `junk`"},
    {"recovery_stops_at_begin", V08, "procedure p is junk begin null; end;",
     R"d(DesignFile [0,15)
  SubprogramBody [0,15) is begin end ;
    SubprogramSpec [0,3) procedure p
    Error [6,7) junk
    NullStmt [10,12) null ;
)d",
     "15..19: expected a declaration, found `junk`"},
    {"recovery_stops_before_end", V08, "junk more end; signal t : bit;",
     R"d(DesignFile [0,15)
  Error [0,3) junk more
  Error [4,6) end ;
  SignalDecl [7,15) signal t : ;
    SubtypeIndication [13,14)
      SimpleName [13,14) bit
)d",
     "0..4: expected a declaration, found `junk`\n"
     "10..13: expected a declaration, found `end`"},
    {"recovery_counts_brackets", V08, "x (a; b); constant c : t := 1;",
     R"d(DesignFile [0,22)
  Error [0,9) x ( a ; b ) ;
  ConstantDecl [10,22) constant c : := ;
    SubtypeIndication [16,17)
      SimpleName [16,17) t
    Literal [20,21) 1
)d",
     "0..1: expected a declaration, found `x`"},
    {"type_is_semicolon", V08, "type t is ;",
     R"d(DesignFile [0,7)
  TypeDecl [0,7) type t is
    Error [6,7) ;
)d",
     "10..11: expected a type definition, found `;`"},
    {"type_missing_is", V08, "type t (a, b);",
     R"d(DesignFile [0,11)
  TypeDecl [0,11) type t ;
    EnumerationTypeDef [4,10) ( a , b )
)d",
     "6..6: expected `is` after the type name, found `(` [insert `is`]"},
    {"record_end_without_record", V08, "type r is record a : bit; end;",
     R"d(DesignFile [0,17)
  TypeDecl [0,17) type r is
    RecordTypeDef [6,17) record end ;
      ElementDecl [8,14) a : ;
        SubtypeIndication [12,13)
          SimpleName [12,13) bit
)d",
     "29..29: expected `record` after `end` to close the record, found `;` [insert `record`]"},
    {"record_element_recovery", V08, "type r is record a : bit; 5; b : bit; end record;",
     R"d(DesignFile [0,29)
  TypeDecl [0,29) type r is
    RecordTypeDef [6,29) record end record ;
      ElementDecl [8,14) a : ;
        SubtypeIndication [12,13)
          SimpleName [12,13) bit
      ElementDecl [15,15)
        SubtypeIndication [15,15)
      Error [15,17) 5 ;
      ElementDecl [18,24) b : ;
        SubtypeIndication [22,23)
          SimpleName [22,23) bit
)d",
     "26..27: expected a record element name, found `5`\n"
     "25..25: expected `:` after the element name, found `5` [insert `:`]\n"
     "26..27: expected a name, found `5`\n"
     "25..25: expected `;` at the end of the record element, found `5` [insert `;`]\n"
     "26..27: expected a record element, found `5`"},
    {"record_element_recovery_stops_before_end", V08, "type r is record 5 end record;",
     R"d(DesignFile [0,14)
  TypeDecl [0,14) type r is
    RecordTypeDef [6,14) record end record ;
      ElementDecl [8,8)
        SubtypeIndication [8,8)
      Error [8,9) 5
)d",
     "17..18: expected a record element name, found `5`\n"
     "16..16: expected `:` after the element name, found `5` [insert `:`]\n"
     "17..18: expected a name, found `5`\n"
     "16..16: expected `;` at the end of the record element, found `5` [insert `;`]\n"
     "17..18: expected a record element, found `5`"},
    {"units_values", V08, "type d is range 0 to 9 units a = 1; b; c = 2 a; end units;",
     R"d(DesignFile [0,39)
  TypeDecl [0,39) type d is ;
    RangeTypeDef [6,38)
      RangeConstraint [6,13) range
        Range [8,13) to
          Literal [8,9) 0
          Literal [12,13) 9
      PhysicalUnits [14,38) units end units
        UnitDecl [16,22) a = ;
          Literal [20,21) 1
        UnitDecl [23,25) b ;
        UnitDecl [26,34) c = ;
          PhysicalLiteral [30,33) 2 a
)d",
     "33..34: the first unit is the primary unit and has no value (LRM 5.2.4.1)\n"
     "37..38: expected `=` and the unit's value: only the first unit is the primary unit (LRM "
     "5.2.4.1)"},
    {"units_recovery", V08, "type d is range 0 to 9 units a; (x; y); end units;",
     R"d(DesignFile [0,31)
  TypeDecl [0,31) type d is ;
    RangeTypeDef [6,30)
      RangeConstraint [6,13) range
        Range [8,13) to
          Literal [8,9) 0
          Literal [12,13) 9
      PhysicalUnits [14,30) units end units
        UnitDecl [16,18) a ;
        UnitDecl [19,19)
        Error [19,26) ( x ; y ) ;
)d",
     "32..33: expected a unit name, found `(`\n"
     "31..31: expected `;` at the end of the unit declaration, found `(` [insert `;`]\n"
     "32..33: expected a unit declaration, found `(`"},
    {"shared_variable_missing_name", V08, "shared variable : integer;",
     R"d(DesignFile [0,8)
  VariableDecl [0,8) shared variable : ;
    SubtypeIndication [6,7)
      SimpleName [6,7) integer
)d",
     "16..17: expected a variable name, found `:`"},
    {"signal_missing_colon", V08, "signal s bit;",
     R"d(DesignFile [0,6)
  SignalDecl [0,6) signal s ;
    SubtypeIndication [4,5)
      SimpleName [4,5) bit
)d",
     "8..8: expected `:` after the signal name, found `bit` [insert `:`]"},
    {"constant_missing_semicolon", V08, "constant c : integer := 1",
     R"d(DesignFile [0,11)
  ConstantDecl [0,11) constant c : :=
    SubtypeIndication [6,7)
      SimpleName [6,7) integer
    Literal [10,11) 1
)d",
     "25..25: expected `;` at the end of the constant declaration, found the end of the file "
     "[insert `;`]"},
    {"subprogram_body_missing_begin", V08, "procedure p is end;",
     R"d(DesignFile [0,8)
  SubprogramBody [0,8) is end ;
    SubprogramSpec [0,3) procedure p
)d",
     "14..14: expected `begin` before the subprogram's statements, found `end` [insert `begin`]"},
    {"package_missing_end", V08, "package p is constant c : integer := 1;",
     R"d(DesignFile [0,18)
  PackageDecl [0,18) package p is
    ConstantDecl [6,18) constant c : := ;
      SubtypeIndication [12,13)
        SimpleName [12,13) integer
      Literal [16,17) 1
)d",
     "39..39: expected `end` to close the package, found the end of the file [insert `end`]\n"
     "39..39: expected `;` after `end` of the package, found the end of the file [insert `;`]"},
    {"package_end_missing_semicolon", V08, "package p is end package q",
     R"d(DesignFile [0,11)
  PackageDecl [0,11) package p is end package q
)d",
     "26..26: expected `;` after `end` of the package, found the end of the file [insert `;`]"},
    {"protected_end_without_protected", V08, "type pt is protected end;",
     R"d(DesignFile [0,10)
  TypeDecl [0,10) type pt is
    ProtectedTypeDecl [6,10) protected end ;
)d",
     "24..24: expected `protected` after `end` to close the protected type, found `;` [insert "
     "`protected`]"},
    {"protected_body_end_without_body", V08, "type pt is protected body end protected;",
     R"d(DesignFile [0,14)
  TypeDecl [0,14) type pt is
    ProtectedTypeBody [6,14) protected body end protected ;
)d",
     "39..39: expected `body` after `end` to close the protected type, found `;` [insert `body`]"},
    {"file_type_missing_of", V08, "type f is file string;",
     R"d(DesignFile [0,10)
  TypeDecl [0,10) type f is ;
    FileTypeDef [6,9) file
      SimpleName [8,9) string
)d",
     "14..14: expected `of` after `file`, found `string` [insert `of`]"},
    {"enumeration_unclosed", V08, "type e is (a, b;",
     R"d(DesignFile [0,12)
  TypeDecl [0,12) type e is ;
    EnumerationTypeDef [6,11) ( a , b
)d",
     "15..15: expected `)` to close the enumeration, found `;` [insert `)`]"},
    {"array_missing_paren", V08, "type a is array of bit;",
     R"d(DesignFile [0,12)
  TypeDecl [0,12) type a is ;
    ArrayTypeDef [6,11) array of
      SubtypeIndication [10,11)
        SimpleName [10,11) bit
)d",
     "15..15: expected `(` before the index ranges, found `of` [insert `(`]"},
    {"attribute_spec_missing_is", V08, "attribute a of e : entity;",
     R"d(DesignFile [0,12)
  AttributeSpec [0,12) attribute a of ;
    EntitySpecification [6,11) e : entity
)d",
     "25..25: expected `is` after the entity specification, found `;` [insert `is`]\n"
     "25..26: expected an expression, found `;`"},
    {"alias_missing_name", V08, "alias : bit is s;",
     R"d(DesignFile [0,10)
  AliasDecl [0,10) alias : is ;
    SubtypeIndication [4,5)
      SimpleName [4,5) bit
    SimpleName [8,9) s
)d",
     "6..7: expected an alias name, found `:`"},
    {"subprogram_missing_name", V08, "function return bit;",
     R"d(DesignFile [0,6)
  SubprogramDecl [0,6) ;
    SubprogramSpec [0,5) function return
      SimpleName [4,5) bit
)d",
     "9..15: expected a subprogram name, found `return`"},
};

class DeclarativeItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(DeclarativeItems, TreeAndDiagnostics) {
    const ItemCase& c = GetParam();
    auto r = parse_snippet(c.input, parse_items, c.version);
    EXPECT_EQ(r.unparsed, 0u);
    EXPECT_EQ(r.dump, c.dump) << c.input;
    EXPECT_EQ(syntax_messages(r.diagnostics), c.diagnostics) << c.input;
}

INSTANTIATE_TEST_SUITE_P(Grammar, DeclarativeItems, ::testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Entry { Interface, GenericMap, PortMap };

struct InterfaceCase {
    const char* name;
    Entry entry;
    VhdlVersion version;
    std::string_view input;
    std::string_view dump;
    std::string_view diagnostics;
};

// Interface: lists, clauses and map aspects in sequence; GenericMap/PortMap: that one function
// at the first token.
const InterfaceCase kInterfaceCases[] = {
    {"generic_physical_range_default", Entry::Interface, V08,
     "generic (t : time range 0 ns to 9 ns := 1 ns);",
     R"d(DesignFile [0,28)
  GenericClause [0,28) generic ;
    InterfaceList [2,27) ( )
      InterfaceObjectDecl [3,26) t : :=
        SubtypeIndication [7,20)
          SimpleName [7,8) time
          RangeConstraint [9,20) range
            Range [11,20) to
              PhysicalLiteral [11,14) 0 ns
              PhysicalLiteral [17,20) 9 ns
        PhysicalLiteral [23,26) 1 ns
)d",
     ""},
    {"generic_clause", Entry::Interface, V08, "generic (n : natural := 8; type t; constant k : t);",
     R"d(DesignFile [0,28)
  GenericClause [0,28) generic ;
    InterfaceList [2,27) ( ; ; )
      InterfaceObjectDecl [3,12) n : :=
        SubtypeIndication [7,8)
          SimpleName [7,8) natural
        Literal [11,12) 8
      InterfaceTypeDecl [14,17) type t
      InterfaceObjectDecl [19,26) constant k :
        SubtypeIndication [25,26)
          SimpleName [25,26) t
)d",
     ""},
    {"interface_type_definitions_2019", Entry::Interface, V19,
     "generic (type t is (<>); type u is array (natural range <>) of t; type p is private);",
     R"d(DesignFile [0,44)
  GenericClause [0,44) generic ;
    InterfaceList [2,43) ( ; ; )
      InterfaceTypeDecl [3,12) type t is ( <> )
      InterfaceTypeDecl [14,33) type u is array ( natural range <> ) of t
      InterfaceTypeDecl [35,42) type p is private
)d",
     ""},
    {"formal_array_index_constraints_2019", Entry::Interface, V19,
     "generic (type a is array (0 to 7, natural range <>, t) of bit_vector(1 downto 0); type b);",
     R"d(DesignFile [0,46)
  GenericClause [0,46) generic ;
    InterfaceList [2,45) ( ; )
      InterfaceTypeDecl [3,39) type a is array ( , natural range <> , t ) of
        Range [12,17) to
          Literal [12,13) 0
          Literal [16,17) 7
        SubtypeIndication [31,39)
          CallOrIndexName [31,39)
            SimpleName [31,32) bit_vector
            AssociationList [32,39) ( )
              AssociationElement [33,38)
                Range [33,38) downto
                  Literal [33,34) 1
                  Literal [37,38) 0
      InterfaceTypeDecl [41,44) type b
)d",
     ""},
    {"formal_array_broken_index_2019", Entry::Interface, V19,
     "generic (type a is array (0 to 3, => ) of t; type b);",
     R"d(DesignFile [0,33)
  GenericClause [0,33) generic ;
    InterfaceList [2,32) ( ; )
      InterfaceTypeDecl [3,26) type a is array ( , => ) of t
        Range [12,17) to
          Literal [12,13) 0
          Literal [16,17) 3
      InterfaceTypeDecl [28,31) type b
)d",
     "34..36: expected an expression, found `=>`"},
    {"interface_subprograms", Entry::Interface, V08,
     "generic (function f (x : t) return t is <>; procedure p is q; impure function g return t);",
     R"d(DesignFile [0,44)
  GenericClause [0,44) generic ;
    InterfaceList [2,43) ( ; ; )
      InterfaceSubprogramDecl [3,22) is <>
        SubprogramSpec [3,18) function f return
          InterfaceList [7,14) ( )
            InterfaceObjectDecl [8,13) x :
              SubtypeIndication [12,13)
                SimpleName [12,13) t
          SimpleName [17,18) t
      InterfaceSubprogramDecl [24,31) is
        SubprogramSpec [24,27) procedure p
        SimpleName [30,31) q
      InterfaceSubprogramDecl [33,42)
        SubprogramSpec [33,42) impure function g return
          SimpleName [41,42) t
)d",
     ""},
    {"interface_packages", Entry::Interface, V08,
     "generic (package p is new work.gp generic map (<>); package q is new work.gp generic map "
     "(default); package r is new work.gp);",
     R"d(DesignFile [0,58)
  GenericClause [0,58) generic ;
    InterfaceList [2,57) ( ; ; )
      InterfacePackageDecl [3,22) package p is new
        SelectedName [11,14) . gp
          SimpleName [11,12) work
        GenericMap [15,22) generic map
          AssociationList [19,22) ( )
            AssociationElement [20,21)
              Literal [20,21) <>
      InterfacePackageDecl [24,43) package q is new
        SelectedName [32,35) . gp
          SimpleName [32,33) work
        GenericMap [36,43) generic map ( default )
      InterfacePackageDecl [45,56) package r is new
        SelectedName [53,56) . gp
          SimpleName [53,54) work
)d",
     ""},
    {"port_clause", Entry::Interface, V08,
     "port (signal a, b : in std_logic; y : out std_logic_vector(7 downto 0) bus := (others => "
     "'0'); x : linkage bit; z : buffer bit; w : inout bit);",
     R"d(DesignFile [0,72)
  PortClause [0,72) port ;
    InterfaceList [2,71) ( ; ; ; ; )
      InterfaceObjectDecl [3,15) signal a , b : in
        SubtypeIndication [14,15)
          SimpleName [14,15) std_logic
      InterfaceObjectDecl [17,43) y : out bus :=
        SubtypeIndication [23,31)
          CallOrIndexName [23,31)
            SimpleName [23,24) std_logic_vector
            AssociationList [24,31) ( )
              AssociationElement [25,30)
                Range [25,30) downto
                  Literal [25,26) 7
                  Literal [29,30) 0
        Aggregate [36,43) ( )
          ElementAssociation [37,42) =>
            Choices [37,38)
              Literal [37,38) others
            Literal [41,42) '0'
      InterfaceObjectDecl [45,52) x : linkage
        SubtypeIndication [51,52)
          SimpleName [51,52) bit
      InterfaceObjectDecl [54,61) z : buffer
        SubtypeIndication [60,61)
          SimpleName [60,61) bit
      InterfaceObjectDecl [63,70) w : inout
        SubtypeIndication [69,70)
          SimpleName [69,70) bit
)d",
     ""},
    {"parameter_list", Entry::Interface, V08,
     "(variable v : inout integer; file f : text; constant c : in bit := '1' when g else '0')",
     R"d(DesignFile [0,43)
  InterfaceList [0,43) ( ; ; )
    InterfaceObjectDecl [1,10) variable v : inout
      SubtypeIndication [9,10)
        SimpleName [9,10) integer
    InterfaceObjectDecl [12,19) file f :
      SubtypeIndication [18,19)
        SimpleName [18,19) text
    InterfaceObjectDecl [21,42) constant c : in :=
      SubtypeIndication [29,30)
        SimpleName [29,30) bit
      ConditionalExpr [33,42) when else
        Literal [33,34) '1'
        SimpleName [37,38) g
        Literal [41,42) '0'
)d",
     ""},
    {"mode_views_2019", Entry::Interface, V19,
     "port (m : view master_v; s : view (slave_v) of bus_array_t; t : view work.p.v of rec);",
     R"d(DesignFile [0,44)
  PortClause [0,44) port ;
    InterfaceList [2,43) ( ; ; )
      InterfaceObjectDecl [3,10) m :
        ModeViewIndication [7,10) view
          SimpleName [9,10) master_v
      InterfaceObjectDecl [12,25) s :
        ModeViewIndication [16,25) view of
          ParenExpr [18,21) ( )
            SimpleName [19,20) slave_v
          SubtypeIndication [24,25)
            SimpleName [24,25) bus_array_t
      InterfaceObjectDecl [27,42) t :
        ModeViewIndication [31,42) view of
          SelectedName [33,38) . v
            SelectedName [33,36) . p
              SimpleName [33,34) work
          SubtypeIndication [41,42)
            SimpleName [41,42) rec
)d",
     ""},
    {"mode_view_2008", Entry::Interface, V08,
     "port (m : view master_v; s : VIEW (slave_v) of arr);",
     R"d(DesignFile [0,27)
  PortClause [0,27) port ;
    InterfaceList [2,26) ( ; )
      InterfaceObjectDecl [3,10) m :
        ModeViewIndication [7,10) view
          SimpleName [9,10) master_v
      InterfaceObjectDecl [12,25) s :
        ModeViewIndication [16,25) VIEW of
          ParenExpr [18,21) ( )
            SimpleName [19,20) slave_v
          SubtypeIndication [24,25)
            SimpleName [24,25) arr
)d",
     "10..14: mode views are VHDL-2019; this file is analyzed as VHDL-2008 [analyze the file with "
     "--std 19]\n"
     "29..33: mode views are VHDL-2019; this file is analyzed as VHDL-2008 [analyze the file with "
     "--std 19]"},
    {"view_named_type_2008", Entry::Interface, V08, "port (m : view; n : in view);",
     R"d(DesignFile [0,19)
  PortClause [0,19) port ;
    InterfaceList [2,18) ( ; )
      InterfaceObjectDecl [3,8) m :
        SubtypeIndication [7,8)
          SimpleName [7,8) view
      InterfaceObjectDecl [10,17) n : in
        SubtypeIndication [16,17)
          SimpleName [16,17) view
)d",
     ""},
    {"anonymous_type_port", Entry::Interface, V19, "port (d : type is (<>));",
     R"d(DesignFile [0,16)
  PortClause [0,16) port ;
    InterfaceList [2,15) ( )
      InterfaceObjectDecl [3,14) d :
        AnonymousType [7,14) type is ( <> )
)d",
     ""},
    {"trailing_semicolon_2019", Entry::Interface, V19, "(a : bit;)",
     R"d(DesignFile [0,8)
  InterfaceList [0,8) ( ; )
    InterfaceObjectDecl [1,6) a :
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
)d",
     ""},
    {"trailing_semicolon_2008", Entry::Interface, V08, "(a : bit;)",
     R"d(DesignFile [0,8)
  InterfaceList [0,8) ( ; )
    InterfaceObjectDecl [1,6) a :
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
)d",
     "9..10: `;` before `)` ends an interface list only in VHDL-2019"},
    {"missing_semicolon_between", Entry::Interface, V08, "(a : bit := '0' b : bit (0); c : bit)",
     R"d(DesignFile [0,28)
  InterfaceList [0,28) ( ; )
    InterfaceObjectDecl [1,10) a : :=
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
      Literal [9,10) '0'
    Error [11,20) b : bit ( 0 )
    InterfaceObjectDecl [22,27) c :
      SubtypeIndication [26,27)
        SimpleName [26,27) bit
)d",
     "16..17: expected `;` or `)` in the interface list, found `b`"},
    {"element_error_then_close", Entry::Interface, V08, "(a : bit := '0' => (x))",
     R"d(DesignFile [0,17)
  InterfaceList [0,17) ( )
    InterfaceObjectDecl [1,10) a : :=
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
      Literal [9,10) '0'
    Error [11,16) => ( x )
)d",
     "16..18: expected `;` or `)` in the interface list, found `=>`"},
    {"empty_list", Entry::Interface, V08, "()",
     R"d(DesignFile [0,2)
  InterfaceList [0,2) ( )
)d",
     ""},
    {"list_unclosed", Entry::Interface, V08, "(a : bit",
     R"d(DesignFile [0,6)
  InterfaceList [0,6) (
    InterfaceObjectDecl [1,6) a :
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
    Error [6,6)
)d",
     "8..8: expected `;` or `)` in the interface list, found the end of the file\n"
     "8..8: expected `)` to close the interface list, found the end of the file [insert `)`]"},
    {"interface_missing_colon", Entry::Interface, V08, "(a bit)",
     R"d(DesignFile [0,5)
  InterfaceList [0,5) ( )
    InterfaceObjectDecl [1,4) a
      SubtypeIndication [3,4)
        SimpleName [3,4) bit
)d",
     "2..2: expected `:` after the interface name, found `bit` [insert `:`]"},
    {"interface_missing_name", Entry::Interface, V08, "(signal : bit)",
     R"d(DesignFile [0,7)
  InterfaceList [0,7) ( )
    InterfaceObjectDecl [1,6) signal :
      SubtypeIndication [5,6)
        SimpleName [5,6) bit
)d",
     "8..9: expected an interface name, found `:`"},
    {"interface_package_missing_new", Entry::Interface, V08, "(package p is work.gp)",
     R"d(DesignFile [0,11)
  InterfaceList [0,11) ( )
    InterfacePackageDecl [1,10) package p is
      SelectedName [7,10) . gp
        SimpleName [7,8) work
)d",
     "13..13: expected `new` after `is`, found `work` [insert `new`]"},
    {"generic_clause_missing_paren", Entry::Interface, V08, "generic n",
     R"d(DesignFile [0,3) n
  GenericClause [0,1) generic
)d",
     "7..7: expected `(` after `generic`, found `n` [insert `(`]\n"
     "7..7: expected `;` after the generic clause, found `n` [insert `;`]"},
    {"port_clause_missing_semicolon", Entry::Interface, V08, "port (a : bit)",
     R"d(DesignFile [0,9)
  PortClause [0,9) port
    InterfaceList [2,9) ( )
      InterfaceObjectDecl [3,8) a :
        SubtypeIndication [7,8)
          SimpleName [7,8) bit
)d",
     "14..14: expected `;` after the port clause, found the end of the file [insert `;`]"},
    {"generic_map", Entry::Interface, V08, "generic map (n => 4, t => integer)",
     R"d(DesignFile [0,18)
  GenericMap [0,18) generic map
    AssociationList [4,18) ( , )
      AssociationElement [5,10) =>
        SimpleName [5,6) n
        Literal [9,10) 4
      AssociationElement [12,17) =>
        SimpleName [12,13) t
        SimpleName [16,17) integer
)d",
     ""},
    {"generic_map_default", Entry::Interface, V08, "generic map (default)",
     R"d(DesignFile [0,7)
  GenericMap [0,7) generic map ( default )
)d",
     ""},
    {"generic_map_box", Entry::Interface, V08, "generic map (<>)",
     R"d(DesignFile [0,7)
  GenericMap [0,7) generic map
    AssociationList [4,7) ( )
      AssociationElement [5,6)
        Literal [5,6) <>
)d",
     ""},
    {"generic_map_default_2002", Entry::Interface, V02, "generic map (default)",
     R"d(DesignFile [0,7)
  GenericMap [0,7) generic map
    AssociationList [4,7) ( )
      AssociationElement [5,6)
        SimpleName [5,6) default
)d",
     ""},
    {"port_map", Entry::Interface, V08, "port map (a => open, b => s(0), c => inertial x, d)",
     R"d(DesignFile [0,33)
  PortMap [0,33) port map
    AssociationList [4,33) ( , , , )
      AssociationElement [5,10) => open
        SimpleName [5,6) a
      AssociationElement [12,20) =>
        SimpleName [12,13) b
        CallOrIndexName [16,20)
          SimpleName [16,17) s
          AssociationList [17,20) ( )
            AssociationElement [18,19)
              Literal [18,19) 0
      AssociationElement [22,29) => inertial
        SimpleName [22,23) c
        SimpleName [28,29) x
      AssociationElement [31,32)
        SimpleName [31,32) d
)d",
     ""},
    {"map_aspects", Entry::Interface, V08, "generic map (n => 1) port map (x, y)",
     R"d(DesignFile [0,22)
  GenericMap [0,11) generic map
    AssociationList [4,11) ( )
      AssociationElement [5,10) =>
        SimpleName [5,6) n
        Literal [9,10) 1
  PortMap [12,22) port map
    AssociationList [16,22) ( , )
      AssociationElement [17,18)
        SimpleName [17,18) x
      AssociationElement [20,21)
        SimpleName [20,21) y
)d",
     ""},
    {"generic_map_missing_map", Entry::GenericMap, V08, "generic (n => 1)",
     R"d(DesignFile [0,9)
  GenericMap [0,9) generic
    AssociationList [2,9) ( )
      AssociationElement [3,8) =>
        SimpleName [3,4) n
        Literal [7,8) 1
)d",
     "7..7: expected `map` after `generic`, found `(` [insert `map`]"},
    {"port_map_missing_map", Entry::PortMap, V08, "port (a => s)",
     R"d(DesignFile [0,9)
  PortMap [0,9) port
    AssociationList [2,9) ( )
      AssociationElement [3,8) =>
        SimpleName [3,4) a
        SimpleName [7,8) s
)d",
     "4..4: expected `map` after `port`, found `(` [insert `map`]"},
    {"generic_map_missing_paren", Entry::Interface, V08, "generic map n",
     R"d(DesignFile [0,5) n
  GenericMap [0,3) generic map
)d",
     "11..11: expected `(` after `generic map`, found `n` [insert `(`]"},
    {"port_map_missing_paren", Entry::Interface, V08, "port map x",
     R"d(DesignFile [0,5) x
  PortMap [0,3) port map
)d",
     "8..8: expected `(` after `port map`, found `x` [insert `(`]"},
};

class InterfaceLists : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceLists, TreeAndDiagnostics) {
    const InterfaceCase& c = GetParam();
    auto grammar = [&](VhdlParser& p) {
        switch (c.entry) {
            case Entry::Interface:
                parse_interface_constructs(p);
                break;
            case Entry::GenericMap:
                grammar::parse_generic_map(p);
                break;
            case Entry::PortMap:
                grammar::parse_port_map(p);
                break;
        }
    };
    auto r = parse_snippet(c.input, grammar, c.version);
    EXPECT_EQ(r.unparsed, 0u);
    EXPECT_EQ(r.dump, c.dump) << c.input;
    EXPECT_EQ(syntax_messages(r.diagnostics), c.diagnostics) << c.input;
}

INSTANTIATE_TEST_SUITE_P(Grammar, InterfaceLists, ::testing::ValuesIn(kInterfaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceLists, ModeViewBefore2019CarriesHelpAndSection) {
    for (VhdlVersion v : {V93, V02, V08}) {
        auto r = parse_snippet(
            "(m : view master_v)", [](VhdlParser& p) { grammar::parse_interface_list(p); }, v);
        const Diagnostic* found = nullptr;
        for (const auto& d : r.diagnostics)
            if (d.rule == Rule::Syntax) found = &d;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->message, "mode views are VHDL-2019; this file is analyzed as " +
                                      std::string(version_display_name(v)));
        EXPECT_EQ(found->help, "analyze the file with --std 19");
        ASSERT_NE(found->lrm, nullptr);
        EXPECT_STREQ(found->lrm, "6.5.2");
        EXPECT_EQ(found->level, DiagLevel::Error);
        EXPECT_EQ(found->span, (Span{5, 9}));
        EXPECT_NE(r.dump.find("ModeViewIndication"), std::string::npos);
    }
}

bool starts_declaration(std::string_view input, VhdlVersion version) {
    bool starts = false;
    parse_snippet(
        input,
        [&](VhdlParser& p) {
            starts = grammar::at_declaration_start(p);
            while (!p.at_end()) p.bump();
        },
        version);
    return starts;
}

TEST(DeclarationStart, ReservedWordsAndPslWords) {
    for (std::string_view word :
         {"alias",     "attribute", "component", "constant", "default", "disconnect",
          "file",      "for",       "function",  "group",    "impure",  "package",
          "procedure", "property",  "pure",      "sequence", "shared",  "signal",
          "subtype",   "type",      "use",       "variable"}) {
        EXPECT_TRUE(starts_declaration(word, V08)) << word;
    }
    struct Case {
        std::string_view input;
        VhdlVersion version;
        bool starts;
    };
    const Case cases[] = {
        {"private", V19, true},
        {"view", V19, true},
        {"private", V08, false},
        {"view", V08, false},
        {"begin", V08, false},
        {"end", V08, false},
        {"x <= y", V08, false},
        {"assert", V08, false},
        // PSL words spelt as identifiers before VHDL-2008; a label or a target is no declaration.
        {"Default clock", V02, true},
        {"property p", V93, true},
        {"sequence", V02, true},
        {"default : x", V02, false},
        {"sequence <= x", V02, false},
        {"defaults", V02, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(starts_declaration(c.input, c.version), c.starts) << c.input;
}

TEST(DeclarationStart, LooksCostNoFuel) {
    parse_snippet("signal", [](VhdlParser& p) {
        for (int i = 0; i < 1000; ++i) EXPECT_TRUE(grammar::at_declaration_start(p));
        p.bump();
    });
}

}  // namespace
}  // namespace vexa::syntax
