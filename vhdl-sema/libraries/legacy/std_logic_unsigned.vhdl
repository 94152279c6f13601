-- Vexara built-in library: package IEEE.STD_LOGIC_UNSIGNED (the widely used legacy package).
-- Unsigned arithmetic and comparison on STD_LOGIC_VECTOR, built on STD_LOGIC_ARITH.
-- Declarations follow the common interface; the body is ours. This text is part of the
-- Vexara simulator and is valid at every VHDL version.

library IEEE;
use IEEE.STD_LOGIC_1164.all;
use IEEE.STD_LOGIC_ARITH.all;

package STD_LOGIC_UNSIGNED is

  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "+" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR;
  function "+" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR;
  function "+" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;

  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "-" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR;
  function "-" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR;
  function "-" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;

  function "+" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "*" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;

  function "<" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function "<" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function "<" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function "<=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function "<=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function "<=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function ">" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function ">" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function ">" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function ">=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function ">=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function ">=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function "=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function "=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function "=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function "/=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN;
  function "/=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN;
  function "/=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN;

  function SHL (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function SHR (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;

  function CONV_INTEGER (ARG : STD_LOGIC_VECTOR) return INTEGER;

end package STD_LOGIC_UNSIGNED;

package body STD_LOGIC_UNSIGNED is

  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) + UNSIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) + R;
  end function;

  function "+" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L + UNSIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) + R;
  end function;

  function "+" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L + UNSIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) - UNSIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) - R;
  end function;

  function "-" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L - UNSIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) - R;
  end function;

  function "-" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L - UNSIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return +UNSIGNED(L);
  end function;

  function "*" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return UNSIGNED(L) * UNSIGNED(R);
  end function;

  function "<" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) < UNSIGNED(R);
  end function;

  function "<" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) < R;
  end function;

  function "<" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L < UNSIGNED(R);
  end function;

  function "<=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) <= UNSIGNED(R);
  end function;

  function "<=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) <= R;
  end function;

  function "<=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L <= UNSIGNED(R);
  end function;

  function ">" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) > UNSIGNED(R);
  end function;

  function ">" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) > R;
  end function;

  function ">" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L > UNSIGNED(R);
  end function;

  function ">=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) >= UNSIGNED(R);
  end function;

  function ">=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) >= R;
  end function;

  function ">=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L >= UNSIGNED(R);
  end function;

  function "=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) = UNSIGNED(R);
  end function;

  function "=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) = R;
  end function;

  function "=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L = UNSIGNED(R);
  end function;

  function "/=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return UNSIGNED(L) /= UNSIGNED(R);
  end function;

  function "/=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return UNSIGNED(L) /= R;
  end function;

  function "/=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L /= UNSIGNED(R);
  end function;

  function SHL (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SHL(UNSIGNED(ARG), UNSIGNED(COUNT)));
  end function;

  function SHR (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SHR(UNSIGNED(ARG), UNSIGNED(COUNT)));
  end function;

  function CONV_INTEGER (ARG : STD_LOGIC_VECTOR) return INTEGER is
  begin
    return CONV_INTEGER(UNSIGNED(ARG));
  end function;

end package body STD_LOGIC_UNSIGNED;
