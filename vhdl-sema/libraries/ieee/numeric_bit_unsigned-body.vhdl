-- Vexara built-in library: package body IEEE.NUMERIC_BIT_UNSIGNED (VHDL-2008 and later).
-- Each operation is the NUMERIC_BIT operation on the vector taken as UNSIGNED.
-- This text is part of the Vexara simulator.

library IEEE;
use IEEE.NUMERIC_BIT.all;

package body NUMERIC_BIT_UNSIGNED is

  --============================================================================
  -- Arithmetic operators
  --============================================================================

  function "+" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) + UNSIGNED(R));
  end function "+";

  function "+" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) + R);
  end function "+";

  function "+" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L + UNSIGNED(R));
  end function "+";

  function "+" (L : BIT_VECTOR; R : BIT) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) + R);
  end function "+";

  function "+" (L : BIT; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L + UNSIGNED(R));
  end function "+";

  function "-" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) - UNSIGNED(R));
  end function "-";

  function "-" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) - R);
  end function "-";

  function "-" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L - UNSIGNED(R));
  end function "-";

  function "-" (L : BIT_VECTOR; R : BIT) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) - R);
  end function "-";

  function "-" (L : BIT; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L - UNSIGNED(R));
  end function "-";

  function "*" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) * UNSIGNED(R));
  end function "*";

  function "*" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) * R);
  end function "*";

  function "*" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L * UNSIGNED(R));
  end function "*";

  function "/" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) / UNSIGNED(R));
  end function "/";

  function "/" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) / R);
  end function "/";

  function "/" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L / UNSIGNED(R));
  end function "/";

  function "rem" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) rem UNSIGNED(R));
  end function "rem";

  function "rem" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) rem R);
  end function "rem";

  function "rem" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L rem UNSIGNED(R));
  end function "rem";

  function "mod" (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) mod UNSIGNED(R));
  end function "mod";

  function "mod" (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(L) mod R);
  end function "mod";

  function "mod" (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(L mod UNSIGNED(R));
  end function "mod";

  function find_leftmost (ARG : BIT_VECTOR; Y : BIT) return INTEGER is
  begin
    return find_leftmost(UNSIGNED(ARG), Y);
  end function find_leftmost;

  function find_rightmost (ARG : BIT_VECTOR; Y : BIT) return INTEGER is
  begin
    return find_rightmost(UNSIGNED(ARG), Y);
  end function find_rightmost;

  --============================================================================
  -- Comparison operators
  --============================================================================

  function ">" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) > UNSIGNED(R);
  end function ">";

  function ">" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L > UNSIGNED(R);
  end function ">";

  function ">" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) > R;
  end function ">";

  function "<" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) < UNSIGNED(R);
  end function "<";

  function "<" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L < UNSIGNED(R);
  end function "<";

  function "<" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) < R;
  end function "<";

  function "<=" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) <= UNSIGNED(R);
  end function "<=";

  function "<=" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L <= UNSIGNED(R);
  end function "<=";

  function "<=" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) <= R;
  end function "<=";

  function ">=" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) >= UNSIGNED(R);
  end function ">=";

  function ">=" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L >= UNSIGNED(R);
  end function ">=";

  function ">=" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) >= R;
  end function ">=";

  function "=" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) = UNSIGNED(R);
  end function "=";

  function "=" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L = UNSIGNED(R);
  end function "=";

  function "=" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) = R;
  end function "=";

  function "/=" (L, R : BIT_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) /= UNSIGNED(R);
  end function "/=";

  function "/=" (L : NATURAL; R : BIT_VECTOR) return BOOLEAN is
  begin
    return L /= UNSIGNED(R);
  end function "/=";

  function "/=" (L : BIT_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNSIGNED(L) /= R;
  end function "/=";

  function MINIMUM (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MINIMUM(UNSIGNED(L), UNSIGNED(R)));
  end function MINIMUM;

  function MINIMUM (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MINIMUM(L, UNSIGNED(R)));
  end function MINIMUM;

  function MINIMUM (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MINIMUM(UNSIGNED(L), R));
  end function MINIMUM;

  function MAXIMUM (L, R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MAXIMUM(UNSIGNED(L), UNSIGNED(R)));
  end function MAXIMUM;

  function MAXIMUM (L : NATURAL; R : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MAXIMUM(L, UNSIGNED(R)));
  end function MAXIMUM;

  function MAXIMUM (L : BIT_VECTOR; R : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(MAXIMUM(UNSIGNED(L), R));
  end function MAXIMUM;

  function "?>" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?> UNSIGNED(R);
  end function "?>";

  function "?>" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?> UNSIGNED(R);
  end function "?>";

  function "?>" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?> R;
  end function "?>";

  function "?<" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?< UNSIGNED(R);
  end function "?<";

  function "?<" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?< UNSIGNED(R);
  end function "?<";

  function "?<" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?< R;
  end function "?<";

  function "?<=" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?<= UNSIGNED(R);
  end function "?<=";

  function "?<=" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?<= UNSIGNED(R);
  end function "?<=";

  function "?<=" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?<= R;
  end function "?<=";

  function "?>=" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?>= UNSIGNED(R);
  end function "?>=";

  function "?>=" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?>= UNSIGNED(R);
  end function "?>=";

  function "?>=" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?>= R;
  end function "?>=";

  function "?=" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?= UNSIGNED(R);
  end function "?=";

  function "?=" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?= UNSIGNED(R);
  end function "?=";

  function "?=" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?= R;
  end function "?=";

  function "?/=" (L, R : BIT_VECTOR) return BIT is
  begin
    return UNSIGNED(L) ?/= UNSIGNED(R);
  end function "?/=";

  function "?/=" (L : NATURAL; R : BIT_VECTOR) return BIT is
  begin
    return L ?/= UNSIGNED(R);
  end function "?/=";

  function "?/=" (L : BIT_VECTOR; R : NATURAL) return BIT is
  begin
    return UNSIGNED(L) ?/= R;
  end function "?/=";

  --============================================================================
  -- Shift and rotate functions
  --============================================================================

  function SHIFT_LEFT (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(SHIFT_LEFT(UNSIGNED(ARG), COUNT));
  end function SHIFT_LEFT;

  function SHIFT_RIGHT (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(SHIFT_RIGHT(UNSIGNED(ARG), COUNT));
  end function SHIFT_RIGHT;

  function ROTATE_LEFT (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(ROTATE_LEFT(UNSIGNED(ARG), COUNT));
  end function ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : BIT_VECTOR; COUNT : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(ROTATE_RIGHT(UNSIGNED(ARG), COUNT));
  end function ROTATE_RIGHT;

  function "sll" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) sll COUNT);
  end function "sll";

  function "srl" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) srl COUNT);
  end function "srl";

  function "rol" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) rol COUNT);
  end function "rol";

  function "ror" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) ror COUNT);
  end function "ror";

  function "sla" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) sla COUNT);
  end function "sla";

  function "sra" (ARG : BIT_VECTOR; COUNT : INTEGER) return BIT_VECTOR is
  begin
    return BIT_VECTOR(UNSIGNED(ARG) sra COUNT);
  end function "sra";

  --============================================================================
  -- Conversion and resize functions
  --============================================================================

  function TO_INTEGER (ARG : BIT_VECTOR) return NATURAL is
  begin
    return TO_INTEGER(UNSIGNED(ARG));
  end function TO_INTEGER;

  function To_BitVector (ARG, SIZE : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(TO_UNSIGNED(ARG, SIZE));
  end function To_BitVector;

  function To_BitVector (ARG : NATURAL; SIZE_RES : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(TO_UNSIGNED(ARG, SIZE_RES'length));
  end function To_BitVector;

  function RESIZE (ARG : BIT_VECTOR; NEW_SIZE : NATURAL) return BIT_VECTOR is
  begin
    return BIT_VECTOR(RESIZE(UNSIGNED(ARG), NEW_SIZE));
  end function RESIZE;

  function RESIZE (ARG, SIZE_RES : BIT_VECTOR) return BIT_VECTOR is
  begin
    return BIT_VECTOR(RESIZE(UNSIGNED(ARG), SIZE_RES'length));
  end function RESIZE;

end package body NUMERIC_BIT_UNSIGNED;
