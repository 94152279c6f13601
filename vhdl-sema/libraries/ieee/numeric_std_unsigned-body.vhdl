-- Vexara built-in library: package body IEEE.NUMERIC_STD_UNSIGNED (VHDL-2008 and later).
-- Each operation is the NUMERIC_STD operation on the vector taken as UNSIGNED.
-- This text is part of the Vexara simulator.

library IEEE;
use IEEE.STD_LOGIC_1164.all;
use IEEE.NUMERIC_STD.all;

package body NUMERIC_STD_UNSIGNED is

  --============================================================================
  -- Arithmetic operators
  --============================================================================

  function "+" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) + UNRESOLVED_UNSIGNED(R));
  end function "+";

  function "+" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) + R);
  end function "+";

  function "+" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L + UNRESOLVED_UNSIGNED(R));
  end function "+";

  function "+" (L : STD_ULOGIC_VECTOR; R : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) + R);
  end function "+";

  function "+" (L : STD_ULOGIC; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L + UNRESOLVED_UNSIGNED(R));
  end function "+";

  function "-" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) - UNRESOLVED_UNSIGNED(R));
  end function "-";

  function "-" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) - R);
  end function "-";

  function "-" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L - UNRESOLVED_UNSIGNED(R));
  end function "-";

  function "-" (L : STD_ULOGIC_VECTOR; R : STD_ULOGIC) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) - R);
  end function "-";

  function "-" (L : STD_ULOGIC; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L - UNRESOLVED_UNSIGNED(R));
  end function "-";

  function "*" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) * UNRESOLVED_UNSIGNED(R));
  end function "*";

  function "*" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) * R);
  end function "*";

  function "*" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L * UNRESOLVED_UNSIGNED(R));
  end function "*";

  function "/" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) / UNRESOLVED_UNSIGNED(R));
  end function "/";

  function "/" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) / R);
  end function "/";

  function "/" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L / UNRESOLVED_UNSIGNED(R));
  end function "/";

  function "rem" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) rem UNRESOLVED_UNSIGNED(R));
  end function "rem";

  function "rem" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) rem R);
  end function "rem";

  function "rem" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L rem UNRESOLVED_UNSIGNED(R));
  end function "rem";

  function "mod" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) mod UNRESOLVED_UNSIGNED(R));
  end function "mod";

  function "mod" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(L) mod R);
  end function "mod";

  function "mod" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(L mod UNRESOLVED_UNSIGNED(R));
  end function "mod";

  function find_leftmost (ARG : STD_ULOGIC_VECTOR; Y : STD_ULOGIC) return INTEGER is
  begin
    return find_leftmost(UNRESOLVED_UNSIGNED(ARG), Y);
  end function find_leftmost;

  function find_rightmost (ARG : STD_ULOGIC_VECTOR; Y : STD_ULOGIC) return INTEGER is
  begin
    return find_rightmost(UNRESOLVED_UNSIGNED(ARG), Y);
  end function find_rightmost;

  --============================================================================
  -- Comparison operators
  --============================================================================

  function ">" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) > UNRESOLVED_UNSIGNED(R);
  end function ">";

  function ">" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L > UNRESOLVED_UNSIGNED(R);
  end function ">";

  function ">" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) > R;
  end function ">";

  function "<" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) < UNRESOLVED_UNSIGNED(R);
  end function "<";

  function "<" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L < UNRESOLVED_UNSIGNED(R);
  end function "<";

  function "<" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) < R;
  end function "<";

  function "<=" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) <= UNRESOLVED_UNSIGNED(R);
  end function "<=";

  function "<=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L <= UNRESOLVED_UNSIGNED(R);
  end function "<=";

  function "<=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) <= R;
  end function "<=";

  function ">=" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) >= UNRESOLVED_UNSIGNED(R);
  end function ">=";

  function ">=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L >= UNRESOLVED_UNSIGNED(R);
  end function ">=";

  function ">=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) >= R;
  end function ">=";

  function "=" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) = UNRESOLVED_UNSIGNED(R);
  end function "=";

  function "=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L = UNRESOLVED_UNSIGNED(R);
  end function "=";

  function "=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) = R;
  end function "=";

  function "/=" (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) /= UNRESOLVED_UNSIGNED(R);
  end function "/=";

  function "/=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return L /= UNRESOLVED_UNSIGNED(R);
  end function "/=";

  function "/=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return BOOLEAN is
  begin
    return UNRESOLVED_UNSIGNED(L) /= R;
  end function "/=";

  function MINIMUM (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MINIMUM(UNRESOLVED_UNSIGNED(L), UNRESOLVED_UNSIGNED(R)));
  end function MINIMUM;

  function MINIMUM (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MINIMUM(L, UNRESOLVED_UNSIGNED(R)));
  end function MINIMUM;

  function MINIMUM (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MINIMUM(UNRESOLVED_UNSIGNED(L), R));
  end function MINIMUM;

  function MAXIMUM (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MAXIMUM(UNRESOLVED_UNSIGNED(L), UNRESOLVED_UNSIGNED(R)));
  end function MAXIMUM;

  function MAXIMUM (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MAXIMUM(L, UNRESOLVED_UNSIGNED(R)));
  end function MAXIMUM;

  function MAXIMUM (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(MAXIMUM(UNRESOLVED_UNSIGNED(L), R));
  end function MAXIMUM;

  function "?>" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?> UNRESOLVED_UNSIGNED(R);
  end function "?>";

  function "?>" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?> UNRESOLVED_UNSIGNED(R);
  end function "?>";

  function "?>" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?> R;
  end function "?>";

  function "?<" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?< UNRESOLVED_UNSIGNED(R);
  end function "?<";

  function "?<" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?< UNRESOLVED_UNSIGNED(R);
  end function "?<";

  function "?<" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?< R;
  end function "?<";

  function "?<=" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?<= UNRESOLVED_UNSIGNED(R);
  end function "?<=";

  function "?<=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?<= UNRESOLVED_UNSIGNED(R);
  end function "?<=";

  function "?<=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?<= R;
  end function "?<=";

  function "?>=" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?>= UNRESOLVED_UNSIGNED(R);
  end function "?>=";

  function "?>=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?>= UNRESOLVED_UNSIGNED(R);
  end function "?>=";

  function "?>=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?>= R;
  end function "?>=";

  function "?=" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?= UNRESOLVED_UNSIGNED(R);
  end function "?=";

  function "?=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?= UNRESOLVED_UNSIGNED(R);
  end function "?=";

  function "?=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?= R;
  end function "?=";

  function "?/=" (L, R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?/= UNRESOLVED_UNSIGNED(R);
  end function "?/=";

  function "?/=" (L : NATURAL; R : STD_ULOGIC_VECTOR) return STD_ULOGIC is
  begin
    return L ?/= UNRESOLVED_UNSIGNED(R);
  end function "?/=";

  function "?/=" (L : STD_ULOGIC_VECTOR; R : NATURAL) return STD_ULOGIC is
  begin
    return UNRESOLVED_UNSIGNED(L) ?/= R;
  end function "?/=";

  --============================================================================
  -- Shift and rotate functions
  --============================================================================

  function SHIFT_LEFT (ARG : STD_ULOGIC_VECTOR; COUNT : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(SHIFT_LEFT(UNRESOLVED_UNSIGNED(ARG), COUNT));
  end function SHIFT_LEFT;

  function SHIFT_RIGHT (ARG : STD_ULOGIC_VECTOR; COUNT : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(SHIFT_RIGHT(UNRESOLVED_UNSIGNED(ARG), COUNT));
  end function SHIFT_RIGHT;

  function ROTATE_LEFT (ARG : STD_ULOGIC_VECTOR; COUNT : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(ROTATE_LEFT(UNRESOLVED_UNSIGNED(ARG), COUNT));
  end function ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : STD_ULOGIC_VECTOR; COUNT : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(ROTATE_RIGHT(UNRESOLVED_UNSIGNED(ARG), COUNT));
  end function ROTATE_RIGHT;

  function "sla" (ARG : STD_ULOGIC_VECTOR; COUNT : INTEGER) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(ARG) sla COUNT);
  end function "sla";

  function "sra" (ARG : STD_ULOGIC_VECTOR; COUNT : INTEGER) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(UNRESOLVED_UNSIGNED(ARG) sra COUNT);
  end function "sra";

  --============================================================================
  -- Conversion and resize functions
  --============================================================================

  function TO_INTEGER (ARG : STD_ULOGIC_VECTOR) return NATURAL is
  begin
    return TO_INTEGER(UNRESOLVED_UNSIGNED(ARG));
  end function TO_INTEGER;

  function To_StdLogicVector (ARG, SIZE : NATURAL) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(TO_UNSIGNED(ARG, SIZE));
  end function To_StdLogicVector;

  function To_StdLogicVector (ARG : NATURAL; SIZE_RES : STD_ULOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(TO_UNSIGNED(ARG, SIZE_RES'length));
  end function To_StdLogicVector;

  function To_StdULogicVector (ARG, SIZE : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(TO_UNSIGNED(ARG, SIZE));
  end function To_StdULogicVector;

  function To_StdULogicVector (ARG : NATURAL; SIZE_RES : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(TO_UNSIGNED(ARG, SIZE_RES'length));
  end function To_StdULogicVector;

  function RESIZE (ARG : STD_ULOGIC_VECTOR; NEW_SIZE : NATURAL) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(RESIZE(UNRESOLVED_UNSIGNED(ARG), NEW_SIZE));
  end function RESIZE;

  function RESIZE (ARG, SIZE_RES : STD_ULOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(RESIZE(UNRESOLVED_UNSIGNED(ARG), SIZE_RES'length));
  end function RESIZE;

end package body NUMERIC_STD_UNSIGNED;
