-- Vexara built-in library: package IEEE.STD_LOGIC_SIGNED (the widely used legacy package).
-- Signed (two's complement) arithmetic and comparison on STD_LOGIC_VECTOR, built on STD_LOGIC_ARITH.
-- Declarations follow the common interface; the body is ours. This text is part of the
-- Vexara simulator and is valid at every VHDL version.

library IEEE;
use IEEE.STD_LOGIC_1164.all;
use IEEE.STD_LOGIC_ARITH.all;

package STD_LOGIC_SIGNED is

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
  function "-" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function "ABS" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR;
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

end package STD_LOGIC_SIGNED;

package body STD_LOGIC_SIGNED is

  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) + SIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) + R;
  end function;

  function "+" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L + SIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) + R;
  end function;

  function "+" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L + SIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) - SIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) - R;
  end function;

  function "-" (L : INTEGER; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L - SIGNED(R);
  end function;

  function "-" (L : STD_LOGIC_VECTOR; R : STD_LOGIC) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) - R;
  end function;

  function "-" (L : STD_LOGIC; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return L - SIGNED(R);
  end function;

  function "+" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return +SIGNED(L);
  end function;

  function "-" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return -SIGNED(L);
  end function;

  function "ABS" (L : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return abs SIGNED(L);
  end function;

  function "*" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return SIGNED(L) * SIGNED(R);
  end function;

  function "<" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) < SIGNED(R);
  end function;

  function "<" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) < R;
  end function;

  function "<" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L < SIGNED(R);
  end function;

  function "<=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) <= SIGNED(R);
  end function;

  function "<=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) <= R;
  end function;

  function "<=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L <= SIGNED(R);
  end function;

  function ">" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) > SIGNED(R);
  end function;

  function ">" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) > R;
  end function;

  function ">" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L > SIGNED(R);
  end function;

  function ">=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) >= SIGNED(R);
  end function;

  function ">=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) >= R;
  end function;

  function ">=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L >= SIGNED(R);
  end function;

  function "=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) = SIGNED(R);
  end function;

  function "=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) = R;
  end function;

  function "=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L = SIGNED(R);
  end function;

  function "/=" (L : STD_LOGIC_VECTOR; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return SIGNED(L) /= SIGNED(R);
  end function;

  function "/=" (L : STD_LOGIC_VECTOR; R : INTEGER) return BOOLEAN is
  begin
    return SIGNED(L) /= R;
  end function;

  function "/=" (L : INTEGER; R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return L /= SIGNED(R);
  end function;

  function SHL (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SHL(SIGNED(ARG), UNSIGNED(COUNT)));
  end function;

  function SHR (ARG : STD_LOGIC_VECTOR; COUNT : STD_LOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SHR(SIGNED(ARG), UNSIGNED(COUNT)));
  end function;

  function CONV_INTEGER (ARG : STD_LOGIC_VECTOR) return INTEGER is
  begin
    return CONV_INTEGER(SIGNED(ARG));
  end function;

end package body STD_LOGIC_SIGNED;
