-- Vexara built-in library: package IEEE.FIXED_GENERIC_PKG (VHDL-2008 and later).
-- Fixed-point arithmetic on vectors of STD_ULOGIC indexed by powers of two: index I is
-- worth 2**I, so UFIXED(3 downto -4) holds four integer and four fraction bits.
-- Declarations follow the standard interface; the body (fixed_generic_pkg-body.vhdl) is
-- ours. This text is part of the Vexara simulator.

use STD.TEXTIO.all;

library IEEE;
use IEEE.STD_LOGIC_1164.all;
use IEEE.NUMERIC_STD.all;
use IEEE.FIXED_FLOAT_TYPES.all;

package FIXED_GENERIC_PKG is
  generic (
    -- Rounding of results with fewer fraction bits: fixed_round or fixed_truncate.
    fixed_round_style    : fixed_round_style_type    := fixed_round;
    -- Results too large for their integer bits: fixed_saturate or fixed_wrap.
    fixed_overflow_style : fixed_overflow_style_type := fixed_saturate;
    -- Extra bits kept by division and by conversions from REAL before rounding.
    fixed_guard_bits     : NATURAL                   := 3;
    -- TRUE silences the warnings of this package.
    no_warning           : BOOLEAN                   := false);

  --============================================================================
  -- Types
  --============================================================================

  type UNRESOLVED_ufixed is array (INTEGER range <>) of STD_ULOGIC;
  type UNRESOLVED_sfixed is array (INTEGER range <>) of STD_ULOGIC;

  alias U_ufixed is UNRESOLVED_ufixed;
  alias U_sfixed is UNRESOLVED_sfixed;

  subtype ufixed is (resolved) UNRESOLVED_ufixed;
  subtype sfixed is (resolved) UNRESOLVED_sfixed;

  --============================================================================
  -- Arithmetic (result sizes as given by ufixed_high/ufixed_low and
  -- sfixed_high/sfixed_low)
  --============================================================================

  function "abs" (arg : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "-" (arg : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  function "+" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "+" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "-" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "-" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "*" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "*" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "/" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "/" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "rem" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "rem" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "mod" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "mod" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  -- Addition with carry in and carry out; the result has the size of the larger operand.
  procedure add_carry (L, R   : in  UNRESOLVED_ufixed;
                       c_in   : in  STD_ULOGIC;
                       result : out UNRESOLVED_ufixed;
                       c_out  : out STD_ULOGIC);
  procedure add_carry (L, R   : in  UNRESOLVED_sfixed;
                       c_in   : in  STD_ULOGIC;
                       result : out UNRESOLVED_sfixed;
                       c_out  : out STD_ULOGIC);

  function divide (l, r                 : UNRESOLVED_ufixed;
                   constant round_style : fixed_round_style_type := fixed_round_style;
                   constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function divide (l, r                 : UNRESOLVED_sfixed;
                   constant round_style : fixed_round_style_type := fixed_round_style;
                   constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_sfixed;
  function reciprocal (arg                  : UNRESOLVED_ufixed;
                       constant round_style : fixed_round_style_type := fixed_round_style;
                       constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function reciprocal (arg                  : UNRESOLVED_sfixed;
                       constant round_style : fixed_round_style_type := fixed_round_style;
                       constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_sfixed;
  function remainder (l, r                 : UNRESOLVED_ufixed;
                      constant round_style : fixed_round_style_type := fixed_round_style;
                      constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function remainder (l, r                 : UNRESOLVED_sfixed;
                      constant round_style : fixed_round_style_type := fixed_round_style;
                      constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_sfixed;
  function modulo (l, r                 : UNRESOLVED_ufixed;
                   constant round_style : fixed_round_style_type := fixed_round_style;
                   constant guard_bits  : NATURAL                := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function modulo (l, r                    : UNRESOLVED_sfixed;
                   constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                   constant round_style    : fixed_round_style_type    := fixed_round_style;
                   constant guard_bits     : NATURAL                   := fixed_guard_bits)
    return UNRESOLVED_sfixed;

  -- Multiplication by a power of two: the indexes move by N.
  function scalb (y : UNRESOLVED_ufixed; N : INTEGER) return UNRESOLVED_ufixed;
  function scalb (y : UNRESOLVED_ufixed; N : UNRESOLVED_SIGNED) return UNRESOLVED_ufixed;
  function scalb (y : UNRESOLVED_sfixed; N : INTEGER) return UNRESOLVED_sfixed;
  function scalb (y : UNRESOLVED_sfixed; N : UNRESOLVED_SIGNED) return UNRESOLVED_sfixed;

  function Is_Negative (arg : UNRESOLVED_sfixed) return BOOLEAN;

  --============================================================================
  -- Comparison
  --============================================================================

  function "=" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function "=" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function "/=" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function "/=" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<=" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<=" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">=" (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">=" (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function "?=" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?=" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?/=" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?/=" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<=" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<=" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>=" (l, r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>=" (l, r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function std_match (l, r : UNRESOLVED_ufixed) return BOOLEAN;
  function std_match (l, r : UNRESOLVED_sfixed) return BOOLEAN;
  function maximum (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function maximum (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function minimum (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function minimum (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  --============================================================================
  -- Operations with REAL and integer operands: the number is converted to the
  -- size of the fixed-point operand (integers to its integer bits) first
  --============================================================================

  function "+" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "+" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "+" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "+" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "-" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "-" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "-" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "-" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "*" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "*" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "*" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "*" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "/" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "/" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "/" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "/" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "rem" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "rem" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "rem" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "rem" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "mod" (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function "mod" (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "mod" (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function "mod" (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;

  function "=" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function "=" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "=" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function "=" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "/=" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function "/=" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "/=" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function "/=" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">=" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function ">=" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">=" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function ">=" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<=" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function "<=" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<=" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function "<=" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function ">" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function ">" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function ">" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<" (l : UNRESOLVED_ufixed; r : NATURAL) return BOOLEAN;
  function "<" (l : NATURAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "<" (l : UNRESOLVED_ufixed; r : REAL) return BOOLEAN;
  function "<" (l : REAL; r : UNRESOLVED_ufixed) return BOOLEAN;
  function "?=" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?=" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?=" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?=" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?/=" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?/=" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?/=" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?/=" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>=" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?>=" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>=" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?>=" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<=" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?<=" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<=" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?<=" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?>" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?>" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?>" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<" (l : UNRESOLVED_ufixed; r : NATURAL) return STD_ULOGIC;
  function "?<" (l : NATURAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "?<" (l : UNRESOLVED_ufixed; r : REAL) return STD_ULOGIC;
  function "?<" (l : REAL; r : UNRESOLVED_ufixed) return STD_ULOGIC;
  function maximum (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function maximum (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function maximum (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function maximum (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function minimum (l : UNRESOLVED_ufixed; r : NATURAL) return UNRESOLVED_ufixed;
  function minimum (l : NATURAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function minimum (l : UNRESOLVED_ufixed; r : REAL) return UNRESOLVED_ufixed;
  function minimum (l : REAL; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;

  function "+" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "+" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "+" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "+" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "-" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "-" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "-" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "-" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "*" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "*" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "*" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "*" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "/" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "/" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "/" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "/" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "rem" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "rem" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "rem" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "rem" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "mod" (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function "mod" (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "mod" (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function "mod" (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  function "=" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function "=" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "=" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function "=" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "/=" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function "/=" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "/=" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function "/=" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">=" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function ">=" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">=" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function ">=" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<=" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function "<=" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<=" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function "<=" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function ">" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function ">" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function ">" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<" (l : UNRESOLVED_sfixed; r : INTEGER) return BOOLEAN;
  function "<" (l : INTEGER; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "<" (l : UNRESOLVED_sfixed; r : REAL) return BOOLEAN;
  function "<" (l : REAL; r : UNRESOLVED_sfixed) return BOOLEAN;
  function "?=" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?=" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?=" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?=" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?/=" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?/=" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?/=" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?/=" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>=" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?>=" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>=" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?>=" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<=" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?<=" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<=" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?<=" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?>" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?>" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?>" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<" (l : UNRESOLVED_sfixed; r : INTEGER) return STD_ULOGIC;
  function "?<" (l : INTEGER; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "?<" (l : UNRESOLVED_sfixed; r : REAL) return STD_ULOGIC;
  function "?<" (l : REAL; r : UNRESOLVED_sfixed) return STD_ULOGIC;
  function maximum (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function maximum (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function maximum (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function maximum (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function minimum (l : UNRESOLVED_sfixed; r : INTEGER) return UNRESOLVED_sfixed;
  function minimum (l : INTEGER; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function minimum (l : UNRESOLVED_sfixed; r : REAL) return UNRESOLVED_sfixed;
  function minimum (l : REAL; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  --============================================================================
  -- Shift and rotate (the size and indexes stay)
  --============================================================================

  function "sll" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function "srl" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function "rol" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function "ror" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function "sla" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function "sra" (ARG : UNRESOLVED_ufixed; COUNT : INTEGER) return UNRESOLVED_ufixed;
  function SHIFT_LEFT (ARG : UNRESOLVED_ufixed; COUNT : NATURAL) return UNRESOLVED_ufixed;
  function SHIFT_RIGHT (ARG : UNRESOLVED_ufixed; COUNT : NATURAL) return UNRESOLVED_ufixed;
  function "sll" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function "srl" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function "rol" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function "ror" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function "sla" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function "sra" (ARG : UNRESOLVED_sfixed; COUNT : INTEGER) return UNRESOLVED_sfixed;
  function SHIFT_LEFT (ARG : UNRESOLVED_sfixed; COUNT : NATURAL) return UNRESOLVED_sfixed;
  function SHIFT_RIGHT (ARG : UNRESOLVED_sfixed; COUNT : NATURAL) return UNRESOLVED_sfixed;

  --============================================================================
  -- Logical operators (bit by bit; vectors of one size)
  --============================================================================

  function "not" (l : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "and" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "or" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "nand" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "nor" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "xor" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "xnor" (l, r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "and" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "and" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "or" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "or" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "nand" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "nand" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "nor" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "nor" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "xor" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "xor" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "xnor" (l : STD_ULOGIC; r : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function "xnor" (l : UNRESOLVED_ufixed; r : STD_ULOGIC) return UNRESOLVED_ufixed;
  function "and" (l : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "or" (l : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "nand" (l : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "nor" (l : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "xor" (l : UNRESOLVED_ufixed) return STD_ULOGIC;
  function "xnor" (l : UNRESOLVED_ufixed) return STD_ULOGIC;

  function "not" (l : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "and" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "or" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "nand" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "nor" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "xor" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "xnor" (l, r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "and" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "and" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "or" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "or" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "nand" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "nand" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "nor" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "nor" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "xor" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "xor" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "xnor" (l : STD_ULOGIC; r : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function "xnor" (l : UNRESOLVED_sfixed; r : STD_ULOGIC) return UNRESOLVED_sfixed;
  function "and" (l : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "or" (l : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "nand" (l : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "nor" (l : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "xor" (l : UNRESOLVED_sfixed) return STD_ULOGIC;
  function "xnor" (l : UNRESOLVED_sfixed) return STD_ULOGIC;

  -- Index of the leftmost (rightmost) bit equal to y; above the high index (below the low
  -- index) when there is none.
  function find_leftmost (arg : UNRESOLVED_ufixed; y : STD_ULOGIC) return INTEGER;
  function find_rightmost (arg : UNRESOLVED_ufixed; y : STD_ULOGIC) return INTEGER;
  function find_leftmost (arg : UNRESOLVED_sfixed; y : STD_ULOGIC) return INTEGER;
  function find_rightmost (arg : UNRESOLVED_sfixed; y : STD_ULOGIC) return INTEGER;

  --============================================================================
  -- Resizing and conversion
  --============================================================================

  function resize (arg                     : UNRESOLVED_ufixed;
                   constant left_index     : INTEGER;
                   constant right_index    : INTEGER;
                   constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                   constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  function resize (arg                     : UNRESOLVED_ufixed;
                   size_res                : UNRESOLVED_ufixed;
                   constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                   constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  function resize (arg                     : UNRESOLVED_sfixed;
                   constant left_index     : INTEGER;
                   constant right_index    : INTEGER;
                   constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                   constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;
  function resize (arg                     : UNRESOLVED_sfixed;
                   size_res                : UNRESOLVED_sfixed;
                   constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                   constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;

  function to_ufixed (arg                     : NATURAL;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER                   := 0;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg                     : NATURAL;
                     size_res                : UNRESOLVED_ufixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg                     : REAL;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style;
                     constant guard_bits     : NATURAL                   := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg                     : REAL;
                     size_res                : UNRESOLVED_ufixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style;
                     constant guard_bits     : NATURAL                   := fixed_guard_bits)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg                     : UNRESOLVED_UNSIGNED;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER                   := 0;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg                     : UNRESOLVED_UNSIGNED;
                     size_res                : UNRESOLVED_ufixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_ufixed;
  -- The vector as a whole number: indexes length-1 downto 0.
  function to_ufixed (arg : UNRESOLVED_UNSIGNED) return UNRESOLVED_ufixed;

  function to_sfixed (arg                     : INTEGER;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER                   := 0;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg                     : INTEGER;
                     size_res                : UNRESOLVED_sfixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg                     : REAL;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style;
                     constant guard_bits     : NATURAL                   := fixed_guard_bits)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg                     : REAL;
                     size_res                : UNRESOLVED_sfixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style;
                     constant guard_bits     : NATURAL                   := fixed_guard_bits)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg                     : UNRESOLVED_SIGNED;
                     constant left_index     : INTEGER;
                     constant right_index    : INTEGER                   := 0;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg                     : UNRESOLVED_SIGNED;
                     size_res                : UNRESOLVED_sfixed;
                     constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                     constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_sfixed;
  -- The vector as a whole number: indexes length-1 downto 0.
  function to_sfixed (arg : UNRESOLVED_SIGNED) return UNRESOLVED_sfixed;

  -- An unsigned value with one more (sign) bit.
  function to_sfixed (arg : UNRESOLVED_ufixed) return UNRESOLVED_sfixed;

  function to_unsigned (arg                     : UNRESOLVED_ufixed;
                        constant size           : NATURAL;
                        constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                        constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_UNSIGNED;
  function to_unsigned (arg                     : UNRESOLVED_ufixed;
                        size_res                : UNRESOLVED_UNSIGNED;
                        constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                        constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_UNSIGNED;
  function to_signed (arg                     : UNRESOLVED_sfixed;
                      constant size           : NATURAL;
                      constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                      constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_SIGNED;
  function to_signed (arg                     : UNRESOLVED_sfixed;
                      size_res                : UNRESOLVED_SIGNED;
                      constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                      constant round_style    : fixed_round_style_type    := fixed_round_style)
    return UNRESOLVED_SIGNED;

  function to_real (arg : UNRESOLVED_ufixed) return REAL;
  function to_real (arg : UNRESOLVED_sfixed) return REAL;

  function to_integer (arg                     : UNRESOLVED_ufixed;
                       constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                       constant round_style    : fixed_round_style_type    := fixed_round_style)
    return NATURAL;
  function to_integer (arg                     : UNRESOLVED_sfixed;
                       constant overflow_style : fixed_overflow_style_type := fixed_overflow_style;
                       constant round_style    : fixed_round_style_type    := fixed_round_style)
    return INTEGER;

  -- Metavalue handling
  function to_01 (s : UNRESOLVED_ufixed; constant XMAP : STD_ULOGIC := '0') return UNRESOLVED_ufixed;
  function to_01 (s : UNRESOLVED_sfixed; constant XMAP : STD_ULOGIC := '0') return UNRESOLVED_sfixed;
  function Is_X (arg : UNRESOLVED_ufixed) return BOOLEAN;
  function Is_X (arg : UNRESOLVED_sfixed) return BOOLEAN;
  function To_X01 (arg : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function To_X01 (arg : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function To_X01Z (arg : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function To_X01Z (arg : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;
  function To_UX01 (arg : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function To_UX01 (arg : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  -- Result sizes of the operations: operation is '+', '-', '*', '/', '1' (reciprocal),
  -- 'r' or 'R' (remainder), 'm' or 'M' (modulo), 'a' or 'A' (abs), 'n' or 'N' (negation);
  -- any other character gives the larger of the two operands.
  function ufixed_high (left_index, right_index   : INTEGER;
                       operation                 : CHARACTER := 'X';
                       left_index2, right_index2 : INTEGER   := 0)
    return INTEGER;
  function ufixed_low (left_index, right_index   : INTEGER;
                       operation                 : CHARACTER := 'X';
                       left_index2, right_index2 : INTEGER   := 0)
    return INTEGER;
  function sfixed_high (left_index, right_index   : INTEGER;
                       operation                 : CHARACTER := 'X';
                       left_index2, right_index2 : INTEGER   := 0)
    return INTEGER;
  function sfixed_low (left_index, right_index   : INTEGER;
                       operation                 : CHARACTER := 'X';
                       left_index2, right_index2 : INTEGER   := 0)
    return INTEGER;
  function ufixed_high (size_res  : UNRESOLVED_ufixed;
                       operation : CHARACTER := 'X';
                       size_res2 : UNRESOLVED_ufixed)
    return INTEGER;
  function ufixed_low (size_res  : UNRESOLVED_ufixed;
                       operation : CHARACTER := 'X';
                       size_res2 : UNRESOLVED_ufixed)
    return INTEGER;
  function sfixed_high (size_res  : UNRESOLVED_sfixed;
                       operation : CHARACTER := 'X';
                       size_res2 : UNRESOLVED_sfixed)
    return INTEGER;
  function sfixed_low (size_res  : UNRESOLVED_sfixed;
                       operation : CHARACTER := 'X';
                       size_res2 : UNRESOLVED_sfixed)
    return INTEGER;

  -- The largest value of a size.
  function saturate (constant left_index, right_index : INTEGER) return UNRESOLVED_ufixed;
  function saturate (constant left_index, right_index : INTEGER) return UNRESOLVED_sfixed;
  function saturate (size_res : UNRESOLVED_ufixed) return UNRESOLVED_ufixed;
  function saturate (size_res : UNRESOLVED_sfixed) return UNRESOLVED_sfixed;

  --============================================================================
  -- Conversion to and from plain vectors (indexes length-1 downto 0)
  --============================================================================

  function to_slv (arg : UNRESOLVED_ufixed) return STD_LOGIC_VECTOR;
  alias to_StdLogicVector is to_slv [UNRESOLVED_ufixed return STD_LOGIC_VECTOR];
  alias to_Std_Logic_Vector is to_slv [UNRESOLVED_ufixed return STD_LOGIC_VECTOR];
  function to_slv (arg : UNRESOLVED_sfixed) return STD_LOGIC_VECTOR;
  alias to_StdLogicVector is to_slv [UNRESOLVED_sfixed return STD_LOGIC_VECTOR];
  alias to_Std_Logic_Vector is to_slv [UNRESOLVED_sfixed return STD_LOGIC_VECTOR];
  function to_sulv (arg : UNRESOLVED_ufixed) return STD_ULOGIC_VECTOR;
  alias to_StdULogicVector is to_sulv [UNRESOLVED_ufixed return STD_ULOGIC_VECTOR];
  alias to_Std_ULogic_Vector is to_sulv [UNRESOLVED_ufixed return STD_ULOGIC_VECTOR];
  function to_sulv (arg : UNRESOLVED_sfixed) return STD_ULOGIC_VECTOR;
  alias to_StdULogicVector is to_sulv [UNRESOLVED_sfixed return STD_ULOGIC_VECTOR];
  alias to_Std_ULogic_Vector is to_sulv [UNRESOLVED_sfixed return STD_ULOGIC_VECTOR];

  function to_ufixed (arg                  : STD_ULOGIC_VECTOR;
                     constant left_index  : INTEGER;
                     constant right_index : INTEGER)
    return UNRESOLVED_ufixed;
  function to_ufixed (arg      : STD_ULOGIC_VECTOR;
                     size_res : UNRESOLVED_ufixed)
    return UNRESOLVED_ufixed;
  function to_sfixed (arg                  : STD_ULOGIC_VECTOR;
                     constant left_index  : INTEGER;
                     constant right_index : INTEGER)
    return UNRESOLVED_sfixed;
  function to_sfixed (arg      : STD_ULOGIC_VECTOR;
                     size_res : UNRESOLVED_sfixed)
    return UNRESOLVED_sfixed;

  -- Vectors read as WIDTH bits with FRACTION fraction bits.
  function to_UFix (arg : STD_ULOGIC_VECTOR; width : NATURAL; fraction : NATURAL)
    return UNRESOLVED_ufixed;
  function to_SFix (arg : STD_ULOGIC_VECTOR; width : NATURAL; fraction : NATURAL)
    return UNRESOLVED_sfixed;
  function UFix_high (width, fraction   : NATURAL;
                     operation         : CHARACTER := 'X';
                     width2, fraction2 : NATURAL   := 0)
    return INTEGER;
  function UFix_low (width, fraction   : NATURAL;
                     operation         : CHARACTER := 'X';
                     width2, fraction2 : NATURAL   := 0)
    return INTEGER;
  function SFix_high (width, fraction   : NATURAL;
                     operation         : CHARACTER := 'X';
                     width2, fraction2 : NATURAL   := 0)
    return INTEGER;
  function SFix_low (width, fraction   : NATURAL;
                     operation         : CHARACTER := 'X';
                     width2, fraction2 : NATURAL   := 0)
    return INTEGER;

  --============================================================================
  -- Text input and output: the binary point is written as '.', and may be read
  -- as '.' (or left out); '_' may separate digits on input
  --============================================================================

  procedure WRITE (L : inout LINE; VALUE : in UNRESOLVED_ufixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure OWRITE (L : inout LINE; VALUE : in UNRESOLVED_ufixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure HWRITE (L : inout LINE; VALUE : in UNRESOLVED_ufixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure READ (L : inout LINE; VALUE : out UNRESOLVED_ufixed);
  procedure READ (L : inout LINE; VALUE : out UNRESOLVED_ufixed; GOOD : out BOOLEAN);
  procedure OREAD (L : inout LINE; VALUE : out UNRESOLVED_ufixed);
  procedure OREAD (L : inout LINE; VALUE : out UNRESOLVED_ufixed; GOOD : out BOOLEAN);
  procedure HREAD (L : inout LINE; VALUE : out UNRESOLVED_ufixed);
  procedure HREAD (L : inout LINE; VALUE : out UNRESOLVED_ufixed; GOOD : out BOOLEAN);
  alias bread is READ [LINE, UNRESOLVED_ufixed, BOOLEAN];
  alias bread is READ [LINE, UNRESOLVED_ufixed];
  alias binary_read is READ [LINE, UNRESOLVED_ufixed, BOOLEAN];
  alias binary_read is READ [LINE, UNRESOLVED_ufixed];
  alias octal_read is OREAD [LINE, UNRESOLVED_ufixed, BOOLEAN];
  alias octal_read is OREAD [LINE, UNRESOLVED_ufixed];
  alias hex_read is HREAD [LINE, UNRESOLVED_ufixed, BOOLEAN];
  alias hex_read is HREAD [LINE, UNRESOLVED_ufixed];
  alias bwrite is WRITE [LINE, UNRESOLVED_ufixed, SIDE, WIDTH];
  alias binary_write is WRITE [LINE, UNRESOLVED_ufixed, SIDE, WIDTH];
  alias octal_write is OWRITE [LINE, UNRESOLVED_ufixed, SIDE, WIDTH];
  alias hex_write is HWRITE [LINE, UNRESOLVED_ufixed, SIDE, WIDTH];

  procedure WRITE (L : inout LINE; VALUE : in UNRESOLVED_sfixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure OWRITE (L : inout LINE; VALUE : in UNRESOLVED_sfixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure HWRITE (L : inout LINE; VALUE : in UNRESOLVED_sfixed;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);
  procedure READ (L : inout LINE; VALUE : out UNRESOLVED_sfixed);
  procedure READ (L : inout LINE; VALUE : out UNRESOLVED_sfixed; GOOD : out BOOLEAN);
  procedure OREAD (L : inout LINE; VALUE : out UNRESOLVED_sfixed);
  procedure OREAD (L : inout LINE; VALUE : out UNRESOLVED_sfixed; GOOD : out BOOLEAN);
  procedure HREAD (L : inout LINE; VALUE : out UNRESOLVED_sfixed);
  procedure HREAD (L : inout LINE; VALUE : out UNRESOLVED_sfixed; GOOD : out BOOLEAN);
  alias bread is READ [LINE, UNRESOLVED_sfixed, BOOLEAN];
  alias bread is READ [LINE, UNRESOLVED_sfixed];
  alias binary_read is READ [LINE, UNRESOLVED_sfixed, BOOLEAN];
  alias binary_read is READ [LINE, UNRESOLVED_sfixed];
  alias octal_read is OREAD [LINE, UNRESOLVED_sfixed, BOOLEAN];
  alias octal_read is OREAD [LINE, UNRESOLVED_sfixed];
  alias hex_read is HREAD [LINE, UNRESOLVED_sfixed, BOOLEAN];
  alias hex_read is HREAD [LINE, UNRESOLVED_sfixed];
  alias bwrite is WRITE [LINE, UNRESOLVED_sfixed, SIDE, WIDTH];
  alias binary_write is WRITE [LINE, UNRESOLVED_sfixed, SIDE, WIDTH];
  alias octal_write is OWRITE [LINE, UNRESOLVED_sfixed, SIDE, WIDTH];
  alias hex_write is HWRITE [LINE, UNRESOLVED_sfixed, SIDE, WIDTH];

  function to_string (value : UNRESOLVED_ufixed) return STRING;
  alias to_bstring is to_string [UNRESOLVED_ufixed return STRING];
  alias to_binary_string is to_string [UNRESOLVED_ufixed return STRING];
  function to_ostring (value : UNRESOLVED_ufixed) return STRING;
  alias to_octal_string is to_ostring [UNRESOLVED_ufixed return STRING];
  function to_hstring (value : UNRESOLVED_ufixed) return STRING;
  alias to_hex_string is to_hstring [UNRESOLVED_ufixed return STRING];
  function to_string (value : UNRESOLVED_sfixed) return STRING;
  alias to_bstring is to_string [UNRESOLVED_sfixed return STRING];
  alias to_binary_string is to_string [UNRESOLVED_sfixed return STRING];
  function to_ostring (value : UNRESOLVED_sfixed) return STRING;
  alias to_octal_string is to_ostring [UNRESOLVED_sfixed return STRING];
  function to_hstring (value : UNRESOLVED_sfixed) return STRING;
  alias to_hex_string is to_hstring [UNRESOLVED_sfixed return STRING];

  function from_string (bstring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_ufixed;
  alias from_bstring is from_string [STRING, INTEGER, INTEGER return UNRESOLVED_ufixed];
  alias from_binary_string is from_string [STRING, INTEGER, INTEGER return UNRESOLVED_ufixed];
  function from_string (bstring  : STRING;
                        size_res : UNRESOLVED_ufixed)
    return UNRESOLVED_ufixed;
  alias from_bstring is from_string [STRING, UNRESOLVED_ufixed return UNRESOLVED_ufixed];
  alias from_binary_string is from_string [STRING, UNRESOLVED_ufixed return UNRESOLVED_ufixed];
  function from_ostring (ostring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_ufixed;
  alias from_octal_string is from_ostring [STRING, INTEGER, INTEGER return UNRESOLVED_ufixed];
  function from_ostring (ostring  : STRING;
                        size_res : UNRESOLVED_ufixed)
    return UNRESOLVED_ufixed;
  alias from_octal_string is from_ostring [STRING, UNRESOLVED_ufixed return UNRESOLVED_ufixed];
  function from_hstring (hstring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_ufixed;
  alias from_hex_string is from_hstring [STRING, INTEGER, INTEGER return UNRESOLVED_ufixed];
  function from_hstring (hstring  : STRING;
                        size_res : UNRESOLVED_ufixed)
    return UNRESOLVED_ufixed;
  alias from_hex_string is from_hstring [STRING, UNRESOLVED_ufixed return UNRESOLVED_ufixed];
  function from_string (bstring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_sfixed;
  alias from_bstring is from_string [STRING, INTEGER, INTEGER return UNRESOLVED_sfixed];
  alias from_binary_string is from_string [STRING, INTEGER, INTEGER return UNRESOLVED_sfixed];
  function from_string (bstring  : STRING;
                        size_res : UNRESOLVED_sfixed)
    return UNRESOLVED_sfixed;
  alias from_bstring is from_string [STRING, UNRESOLVED_sfixed return UNRESOLVED_sfixed];
  alias from_binary_string is from_string [STRING, UNRESOLVED_sfixed return UNRESOLVED_sfixed];
  function from_ostring (ostring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_sfixed;
  alias from_octal_string is from_ostring [STRING, INTEGER, INTEGER return UNRESOLVED_sfixed];
  function from_ostring (ostring  : STRING;
                        size_res : UNRESOLVED_sfixed)
    return UNRESOLVED_sfixed;
  alias from_octal_string is from_ostring [STRING, UNRESOLVED_sfixed return UNRESOLVED_sfixed];
  function from_hstring (hstring              : STRING;
                        constant left_index  : INTEGER;
                        constant right_index : INTEGER)
    return UNRESOLVED_sfixed;
  alias from_hex_string is from_hstring [STRING, INTEGER, INTEGER return UNRESOLVED_sfixed];
  function from_hstring (hstring  : STRING;
                        size_res : UNRESOLVED_sfixed)
    return UNRESOLVED_sfixed;
  alias from_hex_string is from_hstring [STRING, UNRESOLVED_sfixed return UNRESOLVED_sfixed];
  function from_string (bstring : STRING) return UNRESOLVED_ufixed;
  alias from_bstring is from_string [STRING return UNRESOLVED_ufixed];
  alias from_binary_string is from_string [STRING return UNRESOLVED_ufixed];
  function from_ostring (ostring : STRING) return UNRESOLVED_ufixed;
  alias from_octal_string is from_ostring [STRING return UNRESOLVED_ufixed];
  function from_hstring (hstring : STRING) return UNRESOLVED_ufixed;
  alias from_hex_string is from_hstring [STRING return UNRESOLVED_ufixed];
  function from_string (bstring : STRING) return UNRESOLVED_sfixed;
  alias from_bstring is from_string [STRING return UNRESOLVED_sfixed];
  alias from_binary_string is from_string [STRING return UNRESOLVED_sfixed];
  function from_ostring (ostring : STRING) return UNRESOLVED_sfixed;
  alias from_octal_string is from_ostring [STRING return UNRESOLVED_sfixed];
  function from_hstring (hstring : STRING) return UNRESOLVED_sfixed;
  alias from_hex_string is from_hstring [STRING return UNRESOLVED_sfixed];

end package FIXED_GENERIC_PKG;
