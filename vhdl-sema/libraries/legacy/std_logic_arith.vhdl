-- Vexara built-in library: package IEEE.STD_LOGIC_ARITH (the widely used legacy package).
-- UNSIGNED and SIGNED vectors of STD_LOGIC with arithmetic, comparison, shift and
-- conversion functions. Declarations follow the common interface; the body is ours.
-- This text is part of the Vexara simulator and is valid at every VHDL version.

library IEEE;
use IEEE.STD_LOGIC_1164.all;

package STD_LOGIC_ARITH is

  type UNSIGNED is array (NATURAL range <>) of STD_LOGIC;
  type SIGNED is array (NATURAL range <>) of STD_LOGIC;
  subtype SMALL_INT is INTEGER range 0 to 1;

  -- Addition
  function "+" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "+" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : INTEGER) return UNSIGNED;
  function "+" (L : INTEGER; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : INTEGER) return SIGNED;
  function "+" (L : INTEGER; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED;
  function "+" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED; R : STD_ULOGIC) return SIGNED;
  function "+" (L : STD_ULOGIC; R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "+" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "+" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "+" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "+" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR;

  -- Subtraction
  function "-" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "-" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : INTEGER) return UNSIGNED;
  function "-" (L : INTEGER; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : INTEGER) return SIGNED;
  function "-" (L : INTEGER; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED;
  function "-" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED;
  function "-" (L : SIGNED; R : STD_ULOGIC) return SIGNED;
  function "-" (L : STD_ULOGIC; R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "-" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR;
  function "-" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "-" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function "-" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR;

  -- Unary operators
  function "+" (L : UNSIGNED) return UNSIGNED;
  function "+" (L : SIGNED) return SIGNED;
  function "-" (L : SIGNED) return SIGNED;
  function "ABS" (L : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED) return STD_LOGIC_VECTOR;
  function "+" (L : SIGNED) return STD_LOGIC_VECTOR;
  function "-" (L : SIGNED) return STD_LOGIC_VECTOR;
  function "ABS" (L : SIGNED) return STD_LOGIC_VECTOR;

  -- Multiplication
  function "*" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED;
  function "*" (L : SIGNED; R : SIGNED) return SIGNED;
  function "*" (L : SIGNED; R : UNSIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : SIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR;
  function "*" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR;

  -- Comparison
  function "<" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "<" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN;

  function "<=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "<=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN;

  function ">" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function ">" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN;

  function ">=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function ">=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN;

  function "=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN;

  function "/=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : SIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : SIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : INTEGER) return BOOLEAN;
  function "/=" (L : INTEGER; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN;
  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN;

  -- Shifts by an unsigned count (SHR of SIGNED keeps the sign)
  function SHL (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED;
  function SHL (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED;
  function SHR (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED;
  function SHR (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED;

  -- Conversions
  function CONV_INTEGER (ARG : INTEGER) return INTEGER;
  function CONV_INTEGER (ARG : UNSIGNED) return INTEGER;
  function CONV_INTEGER (ARG : SIGNED) return INTEGER;
  function CONV_INTEGER (ARG : STD_ULOGIC) return SMALL_INT;

  function CONV_UNSIGNED (ARG : INTEGER; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : UNSIGNED; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : SIGNED; SIZE : INTEGER) return UNSIGNED;
  function CONV_UNSIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return UNSIGNED;

  function CONV_SIGNED (ARG : INTEGER; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : UNSIGNED; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : SIGNED; SIZE : INTEGER) return SIGNED;
  function CONV_SIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return SIGNED;

  function CONV_STD_LOGIC_VECTOR (ARG : INTEGER; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : UNSIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : SIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function CONV_STD_LOGIC_VECTOR (ARG : STD_ULOGIC; SIZE : INTEGER) return STD_LOGIC_VECTOR;

  -- Zero and sign extension (or truncation) of a vector to SIZE bits
  function EXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR;
  function SXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR;

end package STD_LOGIC_ARITH;


package body STD_LOGIC_ARITH is

  -- Set to TRUE to silence the warnings of this package.
  constant NO_WARNING : BOOLEAN := FALSE;

  -- Bits compared against integers: enough for any INTEGER and a sign.
  constant INT_BITS : NATURAL := 65;

  --============================================================================
  -- Internal helpers. Working vectors are SIGNED with the range N-1 downto 0.
  --============================================================================

  function MAX (L, R : INTEGER) return INTEGER is
  begin
    if L > R then
      return L;
    end if;
    return R;
  end function MAX;

  function TO_01X (A : STD_ULOGIC) return STD_ULOGIC is
  begin
    case A is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when others => return 'X';
    end case;
  end function TO_01X;

  function HAS_META (A : SIGNED) return BOOLEAN is
  begin
    for I in A'range loop
      if TO_01X(A(I)) = 'X' then
        return TRUE;
      end if;
    end loop;
    return FALSE;
  end function HAS_META;

  function META_MESSAGE (WHAT : STRING) return STRING is
  begin
    return "STD_LOGIC_ARITH." & WHAT &
      ": there is a 'U', 'X', 'W', 'Z' or '-' in an arithmetic operand; the result will be 'X'(es)";
  end function META_MESSAGE;

  -- The bits of A as 0 and 1 (no metavalue may be present).
  function NORM (A : SIGNED) return SIGNED is
    variable AA : SIGNED(A'length - 1 downto 0) := A;
    variable R : SIGNED(A'length - 1 downto 0);
  begin
    for I in R'range loop
      R(I) := TO_01X(AA(I));
    end loop;
    return R;
  end function NORM;

  -- A zero-extended (or truncated) to N bits; the bits are copied as they are.
  function ZX (A : UNSIGNED; N : NATURAL) return SIGNED is
    variable AA : UNSIGNED(A'length - 1 downto 0) := A;
    variable R : SIGNED(N - 1 downto 0) := (others => '0');
  begin
    for I in 0 to N - 1 loop
      exit when I >= A'length;
      R(I) := AA(I);
    end loop;
    return R;
  end function ZX;

  -- A sign-extended (or truncated) to N bits.
  function SX (A : SIGNED; N : NATURAL) return SIGNED is
    variable AA : SIGNED(A'length - 1 downto 0) := A;
    variable R : SIGNED(N - 1 downto 0);
  begin
    if A'length = 0 then
      R := (others => '0');
      return R;
    end if;
    for I in 0 to N - 1 loop
      if I < A'length then
        R(I) := AA(I);
      else
        R(I) := AA(A'length - 1);
      end if;
    end loop;
    return R;
  end function SX;

  -- ARG in two's complement, modulo 2**N.
  function IX (ARG : INTEGER; N : NATURAL) return SIGNED is
    variable R : SIGNED(N - 1 downto 0);
    variable V : INTEGER := ARG;
  begin
    for I in 0 to N - 1 loop
      if V mod 2 = 0 then
        R(I) := '0';
      else
        R(I) := '1';
      end if;
      V := (V - (V mod 2)) / 2;
    end loop;
    return R;
  end function IX;

  -- A single bit zero-extended to N bits.
  function BX (A : STD_ULOGIC; N : NATURAL) return SIGNED is
    variable R : SIGNED(N - 1 downto 0) := (others => '0');
  begin
    if N > 0 then
      R(0) := A;
    end if;
    return R;
  end function BX;

  function ALL_X (N : NATURAL) return SIGNED is
    variable R : SIGNED(N - 1 downto 0) := (others => 'X');
  begin
    return R;
  end function ALL_X;

  -- A + B + C modulo 2**N, for A and B of N bits; all 'X' with a metavalue.
  function ADD (A, B : SIGNED; C : STD_ULOGIC; WHAT : STRING) return SIGNED is
    variable AA : SIGNED(A'length - 1 downto 0);
    variable BB : SIGNED(A'length - 1 downto 0);
    variable R : SIGNED(A'length - 1 downto 0);
    variable CY : STD_ULOGIC := C;
  begin
    if HAS_META(A) or HAS_META(B) then
      assert NO_WARNING report META_MESSAGE(WHAT) severity WARNING;
      return ALL_X(A'length);
    end if;
    AA := NORM(A);
    BB := NORM(B);
    for I in 0 to A'length - 1 loop
      R(I) := AA(I) xor BB(I) xor CY;
      CY := (AA(I) and BB(I)) or (CY and (AA(I) xor BB(I)));
    end loop;
    return R;
  end function ADD;

  function NOTV (A : SIGNED) return SIGNED is
    variable AA : SIGNED(A'length - 1 downto 0) := A;
    variable R : SIGNED(A'length - 1 downto 0);
  begin
    for I in R'range loop
      R(I) := not AA(I);
    end loop;
    return R;
  end function NOTV;

  -- A - B modulo 2**N.
  function SUB (A, B : SIGNED; WHAT : STRING) return SIGNED is
  begin
    if HAS_META(A) or HAS_META(B) then
      assert NO_WARNING report META_MESSAGE(WHAT) severity WARNING;
      return ALL_X(A'length);
    end if;
    return ADD(A, NOTV(NORM(B)), '1', WHAT);
  end function SUB;

  -- A * B modulo 2**N, for A and B of N bits.
  function MUL (A, B : SIGNED; WHAT : STRING) return SIGNED is
    variable SH : SIGNED(A'length - 1 downto 0);
    variable BB : SIGNED(A'length - 1 downto 0);
    variable R : SIGNED(A'length - 1 downto 0) := (others => '0');
  begin
    if HAS_META(A) or HAS_META(B) then
      assert NO_WARNING report META_MESSAGE(WHAT) severity WARNING;
      return ALL_X(A'length);
    end if;
    SH := NORM(A);
    BB := NORM(B);
    for I in 0 to A'length - 1 loop
      if BB(I) = '1' then
        R := ADD(R, SH, '0', WHAT);
      end if;
      if A'length > 1 then
        SH := SH(A'length - 2 downto 0) & '0';
      end if;
    end loop;
    return R;
  end function MUL;

  -- Signed comparison of A and B of N bits: -1, 0 or 1; 2 (with a warning) for a metavalue.
  function COMPARE (A, B : SIGNED; WHAT : STRING) return INTEGER is
    variable AA : SIGNED(A'length - 1 downto 0);
    variable BB : SIGNED(A'length - 1 downto 0);
  begin
    if HAS_META(A) or HAS_META(B) then
      assert NO_WARNING
        report "STD_LOGIC_ARITH." & WHAT &
          ": there is a 'U', 'X', 'W', 'Z' or '-' in an operand; the result is FALSE"
        severity WARNING;
      return 2;
    end if;
    if A'length = 0 then
      return 0;
    end if;
    AA := NORM(A);
    BB := NORM(B);
    if AA(A'length - 1) /= BB(A'length - 1) then
      if AA(A'length - 1) = '1' then
        return -1;
      end if;
      return 1;
    end if;
    for I in A'length - 2 downto 0 loop
      if AA(I) /= BB(I) then
        if BB(I) = '1' then
          return -1;
        end if;
        return 1;
      end if;
    end loop;
    return 0;
  end function COMPARE;

  -- The value of a signed working vector; 0 with a warning for a metavalue or when it does
  -- not fit INTEGER.
  function TO_INT (A : SIGNED; WHAT : STRING) return INTEGER is
    variable AA : SIGNED(A'length - 1 downto 0);
    variable V : INTEGER := 0;
    variable BIT_VALUE : INTEGER;
  begin
    if A'length = 0 then
      return 0;
    end if;
    if HAS_META(A) then
      assert NO_WARNING
        report "STD_LOGIC_ARITH." & WHAT &
          ": there is a 'U', 'X', 'W', 'Z' or '-' in the argument; it has been converted to 0"
        severity WARNING;
      return 0;
    end if;
    AA := NORM(A);
    if AA(A'length - 1) = '1' then
      V := -1;
    end if;
    for I in A'length - 2 downto 0 loop
      if AA(I) = '1' then
        BIT_VALUE := 1;
      else
        BIT_VALUE := 0;
      end if;
      if V > (INTEGER'high - BIT_VALUE) / 2 or V < INTEGER'low / 2 then
        assert FALSE
          report "STD_LOGIC_ARITH." & WHAT & ": the value does not fit INTEGER; the result is 0"
          severity ERROR;
        return 0;
      end if;
      V := V * 2 + BIT_VALUE;
    end loop;
    return V;
  end function TO_INT;

  -- The shift count COUNT, limited to LIMIT; -1 (with a warning) for a metavalue.
  function SHIFT_COUNT (COUNT : UNSIGNED; LIMIT : NATURAL; WHAT : STRING) return INTEGER is
    variable CC : UNSIGNED(COUNT'length - 1 downto 0) := COUNT;
    variable V : NATURAL := 0;
  begin
    if HAS_META(SIGNED(COUNT)) then
      assert NO_WARNING report META_MESSAGE(WHAT) severity WARNING;
      return -1;
    end if;
    for I in CC'range loop
      if V < LIMIT then
        V := V * 2;
        if TO_01X(CC(I)) = '1' then
          V := V + 1;
        end if;
      end if;
    end loop;
    if V > LIMIT then
      return LIMIT;
    end if;
    return V;
  end function SHIFT_COUNT;

  -- ARG shifted by COUNT bits (left when LEFT), filling with FILL.
  function SHIFT (ARG : SIGNED; COUNT : UNSIGNED; LEFT : BOOLEAN; FILL : STD_ULOGIC;
                  WHAT : STRING) return SIGNED is
    variable AA : SIGNED(ARG'length - 1 downto 0) := ARG;
    variable R : SIGNED(ARG'length - 1 downto 0) := (others => FILL);
    variable N : INTEGER;
  begin
    N := SHIFT_COUNT(COUNT, ARG'length, WHAT);
    if N < 0 then
      return ALL_X(ARG'length);
    end if;
    for I in 0 to ARG'length - 1 loop
      if LEFT and I + N < ARG'length then
        R(I + N) := AA(I);
      elsif not LEFT and I - N >= 0 then
        R(I - N) := AA(I);
      end if;
    end loop;
    return R;
  end function SHIFT;

  --============================================================================
  -- "+"
  --============================================================================

  function "+" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return UNSIGNED(ADD(ZX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return SIGNED(ADD(SX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length + 1, R'length);
  begin
    return SIGNED(ADD(ZX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : UNSIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length, R'length + 1);
  begin
    return SIGNED(ADD(SX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : INTEGER) return UNSIGNED is
    constant N : NATURAL := L'length;
  begin
    return UNSIGNED(ADD(ZX(L, N), IX(R, N), '0', """+"""));
  end function;

  function "+" (L : INTEGER; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := R'length;
  begin
    return UNSIGNED(ADD(IX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : INTEGER) return SIGNED is
    constant N : NATURAL := L'length;
  begin
    return SIGNED(ADD(SX(L, N), IX(R, N), '0', """+"""));
  end function;

  function "+" (L : INTEGER; R : SIGNED) return SIGNED is
    constant N : NATURAL := R'length;
  begin
    return SIGNED(ADD(IX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED is
    constant N : NATURAL := L'length;
  begin
    return UNSIGNED(ADD(ZX(L, N), BX(R, N), '0', """+"""));
  end function;

  function "+" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := R'length;
  begin
    return UNSIGNED(ADD(BX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : STD_ULOGIC) return SIGNED is
    constant N : NATURAL := L'length;
  begin
    return SIGNED(ADD(SX(L, N), BX(R, N), '0', """+"""));
  end function;

  function "+" (L : STD_ULOGIC; R : SIGNED) return SIGNED is
    constant N : NATURAL := R'length;
  begin
    return SIGNED(ADD(BX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return STD_LOGIC_VECTOR(ADD(ZX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return STD_LOGIC_VECTOR(ADD(SX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length + 1, R'length);
  begin
    return STD_LOGIC_VECTOR(ADD(ZX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length + 1);
  begin
    return STD_LOGIC_VECTOR(ADD(SX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(ADD(ZX(L, N), IX(R, N), '0', """+"""));
  end function;

  function "+" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(ADD(IX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(ADD(SX(L, N), IX(R, N), '0', """+"""));
  end function;

  function "+" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(ADD(IX(L, N), SX(R, N), '0', """+"""));
  end function;

  function "+" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(ADD(ZX(L, N), BX(R, N), '0', """+"""));
  end function;

  function "+" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(ADD(BX(L, N), ZX(R, N), '0', """+"""));
  end function;

  function "+" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(ADD(SX(L, N), BX(R, N), '0', """+"""));
  end function;

  function "+" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(ADD(BX(L, N), SX(R, N), '0', """+"""));
  end function;

  --============================================================================
  -- "-"
  --============================================================================

  function "-" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return UNSIGNED(SUB(ZX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return SIGNED(SUB(SX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length + 1, R'length);
  begin
    return SIGNED(SUB(ZX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : UNSIGNED) return SIGNED is
    constant N : NATURAL := MAX(L'length, R'length + 1);
  begin
    return SIGNED(SUB(SX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : INTEGER) return UNSIGNED is
    constant N : NATURAL := L'length;
  begin
    return UNSIGNED(SUB(ZX(L, N), IX(R, N), """-"""));
  end function;

  function "-" (L : INTEGER; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := R'length;
  begin
    return UNSIGNED(SUB(IX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : INTEGER) return SIGNED is
    constant N : NATURAL := L'length;
  begin
    return SIGNED(SUB(SX(L, N), IX(R, N), """-"""));
  end function;

  function "-" (L : INTEGER; R : SIGNED) return SIGNED is
    constant N : NATURAL := R'length;
  begin
    return SIGNED(SUB(IX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : STD_ULOGIC) return UNSIGNED is
    constant N : NATURAL := L'length;
  begin
    return UNSIGNED(SUB(ZX(L, N), BX(R, N), """-"""));
  end function;

  function "-" (L : STD_ULOGIC; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := R'length;
  begin
    return UNSIGNED(SUB(BX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : STD_ULOGIC) return SIGNED is
    constant N : NATURAL := L'length;
  begin
    return SIGNED(SUB(SX(L, N), BX(R, N), """-"""));
  end function;

  function "-" (L : STD_ULOGIC; R : SIGNED) return SIGNED is
    constant N : NATURAL := R'length;
  begin
    return SIGNED(SUB(BX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return STD_LOGIC_VECTOR(SUB(ZX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length);
  begin
    return STD_LOGIC_VECTOR(SUB(SX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length + 1, R'length);
  begin
    return STD_LOGIC_VECTOR(SUB(ZX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := MAX(L'length, R'length + 1);
  begin
    return STD_LOGIC_VECTOR(SUB(SX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(SUB(ZX(L, N), IX(R, N), """-"""));
  end function;

  function "-" (L : INTEGER; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(SUB(IX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : INTEGER) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(SUB(SX(L, N), IX(R, N), """-"""));
  end function;

  function "-" (L : INTEGER; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(SUB(IX(L, N), SX(R, N), """-"""));
  end function;

  function "-" (L : UNSIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(SUB(ZX(L, N), BX(R, N), """-"""));
  end function;

  function "-" (L : STD_ULOGIC; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(SUB(BX(L, N), ZX(R, N), """-"""));
  end function;

  function "-" (L : SIGNED; R : STD_ULOGIC) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length;
  begin
    return STD_LOGIC_VECTOR(SUB(SX(L, N), BX(R, N), """-"""));
  end function;

  function "-" (L : STD_ULOGIC; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := R'length;
  begin
    return STD_LOGIC_VECTOR(SUB(BX(L, N), SX(R, N), """-"""));
  end function;

  --============================================================================
  -- Unary operators
  --============================================================================

  function "+" (L : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(ADD(ZX(L, L'length), BX('0', L'length), '0', """+"""));
  end function;

  function "+" (L : SIGNED) return SIGNED is
  begin
    return ADD(SX(L, L'length), BX('0', L'length), '0', """+""");
  end function;

  function "-" (L : SIGNED) return SIGNED is
  begin
    return SUB(BX('0', L'length), SX(L, L'length), """-""");
  end function;

  function "ABS" (L : SIGNED) return SIGNED is
    variable A : SIGNED(L'length - 1 downto 0) := L;
  begin
    if L'length > 0 and TO_01X(A(L'length - 1)) = '1' then
      return SUB(BX('0', L'length), A, """ABS""");
    end if;
    return ADD(A, BX('0', L'length), '0', """ABS""");
  end function;

  function "+" (L : UNSIGNED) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(UNSIGNED'(+L));
  end function;

  function "+" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SIGNED'(+L));
  end function;

  function "-" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SIGNED'(-L));
  end function;

  function "ABS" (L : SIGNED) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SIGNED'(abs L));
  end function;

  --============================================================================
  -- Multiplication
  --============================================================================

  function "*" (L : UNSIGNED; R : UNSIGNED) return UNSIGNED is
    constant N : NATURAL := L'length + R'length;
  begin
    return UNSIGNED(MUL(ZX(L, N), ZX(R, N), """*"""));
  end function;

  function "*" (L : SIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := L'length + R'length;
  begin
    return SIGNED(MUL(SX(L, N), SX(R, N), """*"""));
  end function;

  function "*" (L : SIGNED; R : UNSIGNED) return SIGNED is
    constant N : NATURAL := L'length + R'length + 1;
  begin
    return SIGNED(MUL(SX(L, N), ZX(R, N), """*"""));
  end function;

  function "*" (L : UNSIGNED; R : SIGNED) return SIGNED is
    constant N : NATURAL := L'length + 1 + R'length;
  begin
    return SIGNED(MUL(ZX(L, N), SX(R, N), """*"""));
  end function;

  function "*" (L : UNSIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length + R'length;
  begin
    return STD_LOGIC_VECTOR(MUL(ZX(L, N), ZX(R, N), """*"""));
  end function;

  function "*" (L : SIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length + R'length;
  begin
    return STD_LOGIC_VECTOR(MUL(SX(L, N), SX(R, N), """*"""));
  end function;

  function "*" (L : SIGNED; R : UNSIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length + R'length + 1;
  begin
    return STD_LOGIC_VECTOR(MUL(SX(L, N), ZX(R, N), """*"""));
  end function;

  function "*" (L : UNSIGNED; R : SIGNED) return STD_LOGIC_VECTOR is
    constant N : NATURAL := L'length + 1 + R'length;
  begin
    return STD_LOGIC_VECTOR(MUL(ZX(L, N), SX(R, N), """*"""));
  end function;

  --============================================================================
  -- Comparison
  --============================================================================

  function "<" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """<""");
  begin
    return C = -1;
  end function;

  function "<=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """<=""");
  begin
    return C = -1 or C = 0;
  end function;

  function ">" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """>""");
  begin
    return C = 1;
  end function;

  function ">=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """>=""");
  begin
    return C = 0 or C = 1;
  end function;

  function "=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """=""");
  begin
    return C = 0;
  end function;

  function "/=" (L : UNSIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length) + 1;
    constant C : INTEGER := COMPARE(ZX(L, N), ZX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : SIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length);
    constant C : INTEGER := COMPARE(SX(L, N), SX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : UNSIGNED; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, R'length);
    constant C : INTEGER := COMPARE(ZX(L, N), SX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : SIGNED; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, R'length + 1);
    constant C : INTEGER := COMPARE(SX(L, N), ZX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : UNSIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(ZX(L, N), IX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : INTEGER; R : UNSIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length + 1, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), ZX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN is
    constant N : NATURAL := MAX(L'length, INT_BITS);
    constant C : INTEGER := COMPARE(SX(L, N), IX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN is
    constant N : NATURAL := MAX(R'length, INT_BITS);
    constant C : INTEGER := COMPARE(IX(L, N), SX(R, N), """/=""");
  begin
    return C /= 0;
  end function;

  --============================================================================
  -- Shifts
  --============================================================================

  function SHL (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SHIFT(SIGNED(ARG), COUNT, TRUE, '0', "SHL"));
  end function SHL;

  function SHL (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED is
  begin
    return SHIFT(ARG, COUNT, TRUE, '0', "SHL");
  end function SHL;

  function SHR (ARG : UNSIGNED; COUNT : UNSIGNED) return UNSIGNED is
  begin
    return UNSIGNED(SHIFT(SIGNED(ARG), COUNT, FALSE, '0', "SHR"));
  end function SHR;

  function SHR (ARG : SIGNED; COUNT : UNSIGNED) return SIGNED is
    variable AA : SIGNED(ARG'length - 1 downto 0) := ARG;
    variable FILL : STD_ULOGIC := '0';
  begin
    if ARG'length > 0 then
      FILL := AA(ARG'length - 1);
    end if;
    return SHIFT(ARG, COUNT, FALSE, FILL, "SHR");
  end function SHR;

  --============================================================================
  -- Conversions
  --============================================================================

  function CONV_INTEGER (ARG : INTEGER) return INTEGER is
  begin
    return ARG;
  end function CONV_INTEGER;

  function CONV_INTEGER (ARG : UNSIGNED) return INTEGER is
  begin
    return TO_INT(ZX(ARG, ARG'length + 1), "CONV_INTEGER");
  end function CONV_INTEGER;

  function CONV_INTEGER (ARG : SIGNED) return INTEGER is
  begin
    return TO_INT(ARG, "CONV_INTEGER");
  end function CONV_INTEGER;

  function CONV_INTEGER (ARG : STD_ULOGIC) return SMALL_INT is
  begin
    case TO_01X(ARG) is
      when '1' => return 1;
      when '0' => return 0;
      when others =>
        assert NO_WARNING
          report "STD_LOGIC_ARITH.CONV_INTEGER: there is a 'U', 'X', 'W', 'Z' or '-' in the argument; it has been converted to 0"
          severity WARNING;
        return 0;
    end case;
  end function CONV_INTEGER;

  function CONV_UNSIGNED (ARG : INTEGER; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(IX(ARG, SIZE));
  end function CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : UNSIGNED; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(ZX(ARG, SIZE));
  end function CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : SIGNED; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(SX(ARG, SIZE));
  end function CONV_UNSIGNED;

  function CONV_UNSIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return UNSIGNED is
  begin
    return UNSIGNED(BX(ARG, SIZE));
  end function CONV_UNSIGNED;

  function CONV_SIGNED (ARG : INTEGER; SIZE : INTEGER) return SIGNED is
  begin
    return IX(ARG, SIZE);
  end function CONV_SIGNED;

  function CONV_SIGNED (ARG : UNSIGNED; SIZE : INTEGER) return SIGNED is
  begin
    return ZX(ARG, SIZE);
  end function CONV_SIGNED;

  function CONV_SIGNED (ARG : SIGNED; SIZE : INTEGER) return SIGNED is
  begin
    return SX(ARG, SIZE);
  end function CONV_SIGNED;

  function CONV_SIGNED (ARG : STD_ULOGIC; SIZE : INTEGER) return SIGNED is
  begin
    return BX(ARG, SIZE);
  end function CONV_SIGNED;

  function CONV_STD_LOGIC_VECTOR (ARG : INTEGER; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(IX(ARG, SIZE));
  end function CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : UNSIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(ZX(ARG, SIZE));
  end function CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : SIGNED; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SX(ARG, SIZE));
  end function CONV_STD_LOGIC_VECTOR;

  function CONV_STD_LOGIC_VECTOR (ARG : STD_ULOGIC; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(BX(ARG, SIZE));
  end function CONV_STD_LOGIC_VECTOR;

  function EXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(ZX(UNSIGNED(ARG), SIZE));
  end function EXT;

  function SXT (ARG : STD_LOGIC_VECTOR; SIZE : INTEGER) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(SX(SIGNED(ARG), SIZE));
  end function SXT;

end package body STD_LOGIC_ARITH;
