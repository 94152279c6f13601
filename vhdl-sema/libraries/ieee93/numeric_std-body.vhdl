-- Vexara built-in library: package body IEEE.NUMERIC_STD (VHDL-93 form).
-- Written for the Vexara simulator; the native run-time replaces the hot subprograms
-- for ordinary values and falls back to these bodies otherwise.

library IEEE;
use IEEE.STD_LOGIC_1164.all;

package body NUMERIC_STD is

  -- Set to TRUE to silence the warnings of this package.
  constant NO_WARNING : BOOLEAN := FALSE;

  constant NAU : UNSIGNED(0 downto 1) := (others => '0');
  constant NAS : SIGNED(0 downto 1) := (others => '0');

  --============================================================================
  -- Internal helpers. Vectors handed between them have the range N-1 downto 0.
  --============================================================================

  function larger (l, r : INTEGER) return INTEGER is
  begin
    if l > r then
      return l;
    end if;
    return r;
  end function larger;

  function smaller (l, r : INTEGER) return INTEGER is
  begin
    if l < r then
      return l;
    end if;
    return r;
  end function smaller;

  function all_x (size : NATURAL) return UNSIGNED is
    constant result : UNSIGNED(size - 1 downto 0) := (others => 'X');
  begin
    return result;
  end function all_x;

  -- 0/1 copy of v, or all 'X' when v holds a metavalue.
  function clean (v : UNSIGNED) return UNSIGNED is
    alias xv : UNSIGNED(v'length - 1 downto 0) is v;
    variable result : UNSIGNED(v'length - 1 downto 0);
  begin
    for i in result'range loop
      case xv(i) is
        when '0' | 'L' => result(i) := '0';
        when '1' | 'H' => result(i) := '1';
        when others    => return all_x(v'length);
      end case;
    end loop;
    return result;
  end function clean;

  function is_bad (v : UNSIGNED) return BOOLEAN is
  begin
    return v'length > 0 and v(v'left) = 'X';
  end function is_bad;

  -- Zero extension or truncation to size elements (elements copied as they are).
  function zext (v : UNSIGNED; size : NATURAL) return UNSIGNED is
    alias xv : UNSIGNED(v'length - 1 downto 0) is v;
    variable result : UNSIGNED(size - 1 downto 0) := (others => '0');
  begin
    for i in 0 to smaller(size, v'length) - 1 loop
      result(i) := xv(i);
    end loop;
    return result;
  end function zext;

  -- Sign extension to size elements, or truncation keeping the sign and the low elements.
  function sext (v : UNSIGNED; size : NATURAL) return UNSIGNED is
    alias xv : UNSIGNED(v'length - 1 downto 0) is v;
    variable result : UNSIGNED(size - 1 downto 0);
  begin
    if v'length = 0 then
      result := (others => '0');
      return result;
    end if;
    result := (others => xv(v'length - 1));
    for i in 0 to smaller(size, v'length) - 2 loop
      result(i) := xv(i);
    end loop;
    return result;
  end function sext;

  -- Sum of two 0/1 vectors of equal length, wrapped to that length.
  function add (l, r : UNSIGNED; carry_in : STD_ULOGIC) return UNSIGNED is
    alias xl : UNSIGNED(l'length - 1 downto 0) is l;
    alias xr : UNSIGNED(r'length - 1 downto 0) is r;
    variable result : UNSIGNED(l'length - 1 downto 0);
    variable carry : STD_ULOGIC := carry_in;
  begin
    for i in 0 to l'length - 1 loop
      result(i) := xl(i) xor xr(i) xor carry;
      carry := (xl(i) and xr(i)) or (xl(i) and carry) or (xr(i) and carry);
    end loop;
    return result;
  end function add;

  function invert (v : UNSIGNED) return UNSIGNED is
    alias xv : UNSIGNED(v'length - 1 downto 0) is v;
    variable result : UNSIGNED(v'length - 1 downto 0);
  begin
    for i in result'range loop
      result(i) := not xv(i);
    end loop;
    return result;
  end function invert;

  function negate (v : UNSIGNED) return UNSIGNED is
    constant zero : UNSIGNED(v'length - 1 downto 0) := (others => '0');
  begin
    return add(invert(v), zero, '1');
  end function negate;

  function is_zero (v : UNSIGNED) return BOOLEAN is
  begin
    for i in v'range loop
      if v(i) /= '0' then
        return FALSE;
      end if;
    end loop;
    return TRUE;
  end function is_zero;

  -- -1, 0 or 1 for two 0/1 vectors of equal length.
  function order (l, r : UNSIGNED; is_signed : BOOLEAN) return INTEGER is
    alias xl : UNSIGNED(l'length - 1 downto 0) is l;
    alias xr : UNSIGNED(r'length - 1 downto 0) is r;
  begin
    if l'length = 0 then
      return 0;
    end if;
    if is_signed and xl(l'length - 1) /= xr(l'length - 1) then
      if xl(l'length - 1) = '1' then
        return -1;
      end if;
      return 1;
    end if;
    for i in l'length - 1 downto 0 loop
      if xl(i) /= xr(i) then
        if xl(i) = '1' then
          return 1;
        end if;
        return -1;
      end if;
    end loop;
    return 0;
  end function order;

  -- Product of two 0/1 vectors, l'length + r'length elements.
  function multiply (l, r : UNSIGNED) return UNSIGNED is
    alias xr : UNSIGNED(r'length - 1 downto 0) is r;
    constant size : NATURAL := l'length + r'length;
    variable result : UNSIGNED(size - 1 downto 0) := (others => '0');
    variable addend : UNSIGNED(size - 1 downto 0) := zext(l, size);
  begin
    for i in 0 to r'length - 1 loop
      if xr(i) = '1' then
        result := add(result, addend, '0');
      end if;
      addend := addend(size - 2 downto 0) & '0';
    end loop;
    return result;
  end function multiply;

  -- Restoring division of 0/1 vectors; den must not be zero.
  procedure divide (num, den : in  UNSIGNED;
                    quot     : out UNSIGNED;
                    remain   : out UNSIGNED) is
    alias xn : UNSIGNED(num'length - 1 downto 0) is num;
    constant size : NATURAL := den'length + 1;
    variable d : UNSIGNED(size - 1 downto 0) := zext(den, size);
    variable nd : UNSIGNED(size - 1 downto 0) := negate(d);
    variable part : UNSIGNED(size - 1 downto 0) := (others => '0');
    variable trial : UNSIGNED(size - 1 downto 0);
    variable q : UNSIGNED(num'length - 1 downto 0);
  begin
    for i in num'length - 1 downto 0 loop
      part := part(size - 2 downto 0) & xn(i);
      trial := add(part, nd, '0');
      if trial(size - 1) = '0' then
        part := trial;
        q(i) := '1';
      else
        q(i) := '0';
      end if;
    end loop;
    quot := q;
    remain := part(den'length - 1 downto 0);
  end procedure divide;

  -- Two's complement bits of arg, wrapped to size elements, without a warning.
  function int_bits (arg : INTEGER; size : NATURAL) return UNSIGNED is
    variable result : UNSIGNED(size - 1 downto 0);
    variable v : INTEGER := arg;
  begin
    for i in 0 to size - 1 loop
      if v mod 2 = 1 then
        result(i) := '1';
      else
        result(i) := '0';
      end if;
      v := (v - v mod 2) / 2;
    end loop;
    return result;
  end function int_bits;

  -- Elements needed to hold arg as UNSIGNED (at least 1).
  function nat_width (arg : NATURAL) return NATURAL is
    variable n : NATURAL := 1;
    variable v : NATURAL := arg / 2;
  begin
    while v > 0 loop
      n := n + 1;
      v := v / 2;
    end loop;
    return n;
  end function nat_width;

  -- Elements needed to hold arg as SIGNED.
  function int_width (arg : INTEGER) return NATURAL is
  begin
    if arg = 0 or arg = -1 then
      return 1;
    elsif arg > 0 then
      return nat_width(arg) + 1;
    end if;
    return nat_width(-(arg + 1)) + 1;
  end function int_width;

  function fits (arg : INTEGER; size : NATURAL; is_signed : BOOLEAN) return BOOLEAN is
  begin
    if is_signed then
      return int_width(arg) <= size;
    end if;
    return arg >= 0 and nat_width(arg) <= size;
  end function fits;

  function neg_count (count : INTEGER) return NATURAL is
  begin
    if count = INTEGER'low then
      return INTEGER'high;
    end if;
    return -count;
  end function neg_count;

  --============================================================================
  -- Relations shared by the comparison operators
  --============================================================================

  type rel_kind is (rel_gt, rel_lt, rel_le, rel_ge, rel_eq, rel_ne);

  function rel_name (op : rel_kind) return STRING is
  begin
    case op is
      when rel_gt => return """>""";
      when rel_lt => return """<""";
      when rel_le => return """<=""";
      when rel_ge => return """>=""";
      when rel_eq => return """=""";
      when rel_ne => return """/=""";
    end case;
  end function rel_name;

  -- The answer given for null or metavalue operands.
  function rel_default (op : rel_kind) return BOOLEAN is
  begin
    return op = rel_ne;
  end function rel_default;

  function bool_text (b : BOOLEAN) return STRING is
  begin
    if b then
      return "TRUE";
    end if;
    return "FALSE";
  end function bool_text;

  function rel_result (op : rel_kind; c : INTEGER) return BOOLEAN is
  begin
    case op is
      when rel_gt => return c > 0;
      when rel_lt => return c < 0;
      when rel_le => return c <= 0;
      when rel_ge => return c >= 0;
      when rel_eq => return c = 0;
      when rel_ne => return c /= 0;
    end case;
  end function rel_result;

  -- Order of a 0/1 vector and an integer.
  function order_int (v : UNSIGNED; i : INTEGER; is_signed : BOOLEAN) return INTEGER is
  begin
    if not fits(i, v'length, is_signed) then
      if i > 0 then
        return -1;
      end if;
      return 1;
    end if;
    return order(v, int_bits(i, v'length), is_signed);
  end function order_int;

  function relate (op : rel_kind; l, r : UNSIGNED; is_signed : BOOLEAN) return BOOLEAN is
    constant size : NATURAL := larger(l'length, r'length);
    variable l01 : UNSIGNED(l'length - 1 downto 0);
    variable r01 : UNSIGNED(r'length - 1 downto 0);
  begin
    if l'length < 1 or r'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD." & rel_name(op) & ": null argument detected, returning "
               & bool_text(rel_default(op))
        severity WARNING;
      return rel_default(op);
    end if;
    l01 := clean(l);
    r01 := clean(r);
    if is_bad(l01) or is_bad(r01) then
      assert NO_WARNING
        report "NUMERIC_STD." & rel_name(op) & ": metavalue detected, returning "
               & bool_text(rel_default(op))
        severity WARNING;
      return rel_default(op);
    end if;
    if is_signed then
      return rel_result(op, order(sext(l01, size), sext(r01, size), TRUE));
    end if;
    return rel_result(op, order(zext(l01, size), zext(r01, size), FALSE));
  end function relate;

  -- The vector is the left operand unless int_left.
  function relate (op : rel_kind; v : UNSIGNED; i : INTEGER;
                   is_signed, int_left : BOOLEAN) return BOOLEAN is
    variable v01 : UNSIGNED(v'length - 1 downto 0);
  begin
    if v'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD." & rel_name(op) & ": null argument detected, returning "
               & bool_text(rel_default(op))
        severity WARNING;
      return rel_default(op);
    end if;
    v01 := clean(v);
    if is_bad(v01) then
      assert NO_WARNING
        report "NUMERIC_STD." & rel_name(op) & ": metavalue detected, returning "
               & bool_text(rel_default(op))
        severity WARNING;
      return rel_default(op);
    end if;
    if int_left then
      return rel_result(op, -order_int(v01, i, is_signed));
    end if;
    return rel_result(op, order_int(v01, i, is_signed));
  end function relate;

  --============================================================================
  -- Arithmetic operators
  --============================================================================

  function "abs" (ARG : SIGNED) return SIGNED is
    variable x : UNSIGNED(ARG'length - 1 downto 0);
  begin
    if ARG'length < 1 then
      return NAS;
    end if;
    x := clean(UNSIGNED(ARG));
    if is_bad(x) then
      return SIGNED(x);
    end if;
    if x(x'left) = '1' then
      return SIGNED(negate(x));
    end if;
    return SIGNED(x);
  end function "abs";

  function "-" (ARG : SIGNED) return SIGNED is
    variable x : UNSIGNED(ARG'length - 1 downto 0);
  begin
    if ARG'length < 1 then
      return NAS;
    end if;
    x := clean(UNSIGNED(ARG));
    if is_bad(x) then
      return SIGNED(x);
    end if;
    return SIGNED(negate(x));
  end function "-";

  -- Sum or difference; both operands are extended to the longer length.
  function add_sub (l, r : UNSIGNED; is_signed, subtract : BOOLEAN) return UNSIGNED is
    constant size : NATURAL := larger(l'length, r'length);
    variable l01 : UNSIGNED(l'length - 1 downto 0);
    variable r01 : UNSIGNED(r'length - 1 downto 0);
    variable xl, xr : UNSIGNED(size - 1 downto 0);
  begin
    if l'length < 1 or r'length < 1 then
      return NAU;
    end if;
    l01 := clean(l);
    r01 := clean(r);
    if is_bad(l01) or is_bad(r01) then
      return all_x(size);
    end if;
    if is_signed then
      xl := sext(l01, size);
      xr := sext(r01, size);
    else
      xl := zext(l01, size);
      xr := zext(r01, size);
    end if;
    if subtract then
      return add(xl, invert(xr), '1');
    end if;
    return add(xl, xr, '0');
  end function add_sub;

  function "+" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return add_sub(L, R, FALSE, FALSE);
  end function "+";

  function "+" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(add_sub(UNSIGNED(L), UNSIGNED(R), TRUE, FALSE));
  end function "+";

  function "+" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L + TO_UNSIGNED(R, L'length);
  end function "+";

  function "+" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'length) + R;
  end function "+";

  function "+" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'length) + R;
  end function "+";

  function "+" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L + TO_SIGNED(R, L'length);
  end function "+";

  function "-" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return add_sub(L, R, FALSE, TRUE);
  end function "-";

  function "-" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(add_sub(UNSIGNED(L), UNSIGNED(R), TRUE, TRUE));
  end function "-";

  function "-" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L - TO_UNSIGNED(R, L'length);
  end function "-";

  function "-" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'length) - R;
  end function "-";

  function "-" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L - TO_SIGNED(R, L'length);
  end function "-";

  function "-" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'length) - R;
  end function "-";

  function "*" (L, R : UNSIGNED) return UNSIGNED is
    variable l01 : UNSIGNED(L'length - 1 downto 0);
    variable r01 : UNSIGNED(R'length - 1 downto 0);
  begin
    if L'length < 1 or R'length < 1 then
      return NAU;
    end if;
    l01 := clean(L);
    r01 := clean(R);
    if is_bad(l01) or is_bad(r01) then
      return all_x(L'length + R'length);
    end if;
    return multiply(l01, r01);
  end function "*";

  function "*" (L, R : SIGNED) return SIGNED is
    constant size : NATURAL := L'length + R'length;
    variable l01 : UNSIGNED(L'length - 1 downto 0);
    variable r01 : UNSIGNED(R'length - 1 downto 0);
    variable product : UNSIGNED(size - 1 downto 0);
    variable negative : BOOLEAN := FALSE;
  begin
    if L'length < 1 or R'length < 1 then
      return NAS;
    end if;
    l01 := clean(UNSIGNED(L));
    r01 := clean(UNSIGNED(R));
    if is_bad(l01) or is_bad(r01) then
      return SIGNED(all_x(size));
    end if;
    -- Multiply the magnitudes, then restore the sign.
    if l01(l01'left) = '1' then
      l01 := negate(l01);
      negative := not negative;
    end if;
    if r01(r01'left) = '1' then
      r01 := negate(r01);
      negative := not negative;
    end if;
    product := multiply(l01, r01);
    if negative then
      product := negate(product);
    end if;
    return SIGNED(product);
  end function "*";

  function "*" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return L * TO_UNSIGNED(R, L'length);
  end function "*";

  function "*" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return TO_UNSIGNED(L, R'length) * R;
  end function "*";

  function "*" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return L * TO_SIGNED(R, L'length);
  end function "*";

  function "*" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return TO_SIGNED(L, R'length) * R;
  end function "*";

  type div_kind is (div_quot, div_rem, div_mod);

  function div_name (kind : div_kind) return STRING is
  begin
    case kind is
      when div_quot => return """/""";
      when div_rem  => return """rem""";
      when div_mod  => return """mod""";
    end case;
  end function div_name;

  -- Quotient (L'length elements), remainder or modulus (R'length elements).
  function div_op (kind : div_kind; L, R : UNSIGNED; is_signed : BOOLEAN) return UNSIGNED is
    variable l01 : UNSIGNED(L'length - 1 downto 0);
    variable r01 : UNSIGNED(R'length - 1 downto 0);
    variable q : UNSIGNED(L'length - 1 downto 0);
    variable rm : UNSIGNED(R'length - 1 downto 0);
    variable divisor : UNSIGNED(R'length - 1 downto 0);
    variable l_neg, r_neg : BOOLEAN := FALSE;
  begin
    if L'length < 1 or R'length < 1 then
      return NAU;
    end if;
    l01 := clean(L);
    r01 := clean(R);
    if is_bad(l01) or is_bad(r01) then
      if kind = div_quot then
        return all_x(L'length);
      end if;
      return all_x(R'length);
    end if;
    if is_zero(r01) then
      assert FALSE
        report "NUMERIC_STD." & div_name(kind) & ": DIVISION BY ZERO"
        severity ERROR;
      if kind = div_quot then
        return all_x(L'length);
      end if;
      return all_x(R'length);
    end if;
    divisor := r01;
    if is_signed then
      if l01(l01'left) = '1' then
        l01 := negate(l01);
        l_neg := TRUE;
      end if;
      if r01(r01'left) = '1' then
        r01 := negate(r01);
        r_neg := TRUE;
      end if;
    end if;
    divide(l01, r01, q, rm);
    case kind is
      when div_quot =>
        if l_neg /= r_neg then
          return negate(q);
        end if;
        return q;
      when div_rem =>
        if l_neg then
          return negate(rm);
        end if;
        return rm;
      when div_mod =>
        if l_neg then
          rm := negate(rm);
        end if;
        if l_neg /= r_neg and not is_zero(rm) then
          return add(rm, divisor, '0');
        end if;
        return rm;
    end case;
  end function div_op;

  -- Division with a natural operand: computed wide enough for both, then
  -- resized to the vector's length.
  function div_un (kind : div_kind; L : UNSIGNED; R : NATURAL) return UNSIGNED is
    constant size : NATURAL := larger(L'length, nat_width(R));
  begin
    if L'length < 1 then
      return NAU;
    end if;
    return zext(div_op(kind, zext(L, size), int_bits(R, size), FALSE), L'length);
  end function div_un;

  function div_nu (kind : div_kind; L : NATURAL; R : UNSIGNED) return UNSIGNED is
    constant size : NATURAL := larger(R'length, nat_width(L));
    variable result : UNSIGNED(size - 1 downto 0);
  begin
    if R'length < 1 then
      return NAU;
    end if;
    result := div_op(kind, int_bits(L, size), zext(R, size), FALSE);
    if kind = div_quot and not is_bad(result) and size > R'length then
      assert NO_WARNING or is_zero(result(size - 1 downto R'length))
        report "NUMERIC_STD.""/"": Quotient Truncated"
        severity WARNING;
    end if;
    return zext(result, R'length);
  end function div_nu;

  function div_si (kind : div_kind; L : SIGNED; R : INTEGER) return SIGNED is
    constant size : NATURAL := larger(L'length, int_width(R));
  begin
    if L'length < 1 then
      return NAS;
    end if;
    return SIGNED(sext(div_op(kind, sext(UNSIGNED(L), size), int_bits(R, size), TRUE),
                                  L'length));
  end function div_si;

  function div_is (kind : div_kind; L : INTEGER; R : SIGNED) return SIGNED is
    constant size : NATURAL := larger(R'length, int_width(L));
    variable result : UNSIGNED(size - 1 downto 0);
  begin
    if R'length < 1 then
      return NAS;
    end if;
    result := div_op(kind, int_bits(L, size), sext(UNSIGNED(R), size), TRUE);
    if kind = div_quot and not is_bad(result) and size > R'length then
      assert NO_WARNING or is_zero(result(size - 1 downto R'length - 1))
                        or is_zero(invert(result(size - 1 downto R'length - 1)))
        report "NUMERIC_STD.""/"": Quotient Truncated"
        severity WARNING;
    end if;
    return SIGNED(sext(result, R'length));
  end function div_is;

  function "/" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return div_op(div_quot, L, R, FALSE);
  end function "/";

  function "/" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(div_op(div_quot, UNSIGNED(L), UNSIGNED(R), TRUE));
  end function "/";

  function "/" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return div_un(div_quot, L, R);
  end function "/";

  function "/" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return div_nu(div_quot, L, R);
  end function "/";

  function "/" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return div_si(div_quot, L, R);
  end function "/";

  function "/" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return div_is(div_quot, L, R);
  end function "/";

  function "rem" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return div_op(div_rem, L, R, FALSE);
  end function "rem";

  function "rem" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(div_op(div_rem, UNSIGNED(L), UNSIGNED(R), TRUE));
  end function "rem";

  function "rem" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return div_un(div_rem, L, R);
  end function "rem";

  function "rem" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return div_nu(div_rem, L, R);
  end function "rem";

  function "rem" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return div_si(div_rem, L, R);
  end function "rem";

  function "rem" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return div_is(div_rem, L, R);
  end function "rem";

  function "mod" (L, R : UNSIGNED) return UNSIGNED is
  begin
    return div_op(div_mod, L, R, FALSE);
  end function "mod";

  function "mod" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(div_op(div_mod, UNSIGNED(L), UNSIGNED(R), TRUE));
  end function "mod";

  function "mod" (L : UNSIGNED; R : NATURAL) return UNSIGNED is
  begin
    return div_un(div_mod, L, R);
  end function "mod";

  function "mod" (L : NATURAL; R : UNSIGNED) return UNSIGNED is
  begin
    return div_nu(div_mod, L, R);
  end function "mod";

  function "mod" (L : SIGNED; R : INTEGER) return SIGNED is
  begin
    return div_si(div_mod, L, R);
  end function "mod";

  function "mod" (L : INTEGER; R : SIGNED) return SIGNED is
  begin
    return div_is(div_mod, L, R);
  end function "mod";

  --============================================================================
  -- Comparison operators
  --============================================================================

  function ">" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_gt, L, R, FALSE);
  end function ">";

  function ">" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_gt, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function ">";

  function ">" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_gt, R, L, FALSE, TRUE);
  end function ">";

  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_gt, UNSIGNED(R), L, TRUE, TRUE);
  end function ">";

  function ">" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_gt, L, R, FALSE, FALSE);
  end function ">";

  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_gt, UNSIGNED(L), R, TRUE, FALSE);
  end function ">";

  function "<" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_lt, L, R, FALSE);
  end function "<";

  function "<" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_lt, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function "<";

  function "<" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_lt, R, L, FALSE, TRUE);
  end function "<";

  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_lt, UNSIGNED(R), L, TRUE, TRUE);
  end function "<";

  function "<" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_lt, L, R, FALSE, FALSE);
  end function "<";

  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_lt, UNSIGNED(L), R, TRUE, FALSE);
  end function "<";

  function "<=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_le, L, R, FALSE);
  end function "<=";

  function "<=" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_le, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function "<=";

  function "<=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_le, R, L, FALSE, TRUE);
  end function "<=";

  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_le, UNSIGNED(R), L, TRUE, TRUE);
  end function "<=";

  function "<=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_le, L, R, FALSE, FALSE);
  end function "<=";

  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_le, UNSIGNED(L), R, TRUE, FALSE);
  end function "<=";

  function ">=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_ge, L, R, FALSE);
  end function ">=";

  function ">=" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_ge, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function ">=";

  function ">=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_ge, R, L, FALSE, TRUE);
  end function ">=";

  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_ge, UNSIGNED(R), L, TRUE, TRUE);
  end function ">=";

  function ">=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_ge, L, R, FALSE, FALSE);
  end function ">=";

  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_ge, UNSIGNED(L), R, TRUE, FALSE);
  end function ">=";

  function "=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_eq, L, R, FALSE);
  end function "=";

  function "=" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_eq, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function "=";

  function "=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_eq, R, L, FALSE, TRUE);
  end function "=";

  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_eq, UNSIGNED(R), L, TRUE, TRUE);
  end function "=";

  function "=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_eq, L, R, FALSE, FALSE);
  end function "=";

  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_eq, UNSIGNED(L), R, TRUE, FALSE);
  end function "=";

  function "/=" (L, R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_ne, L, R, FALSE);
  end function "/=";

  function "/=" (L, R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_ne, UNSIGNED(L), UNSIGNED(R), TRUE);
  end function "/=";

  function "/=" (L : NATURAL; R : UNSIGNED) return BOOLEAN is
  begin
    return relate(rel_ne, R, L, FALSE, TRUE);
  end function "/=";

  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN is
  begin
    return relate(rel_ne, UNSIGNED(R), L, TRUE, TRUE);
  end function "/=";

  function "/=" (L : UNSIGNED; R : NATURAL) return BOOLEAN is
  begin
    return relate(rel_ne, L, R, FALSE, FALSE);
  end function "/=";

  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN is
  begin
    return relate(rel_ne, UNSIGNED(L), R, TRUE, FALSE);
  end function "/=";

  --============================================================================
  -- Shift and rotate functions
  --============================================================================

  -- Elements move toward the left; fill enters on the right.
  function shift_up (arg : UNSIGNED; count : NATURAL; fill : STD_ULOGIC) return UNSIGNED is
    alias xa : UNSIGNED(arg'length - 1 downto 0) is arg;
    variable result : UNSIGNED(arg'length - 1 downto 0) := (others => fill);
  begin
    if count < arg'length then
      result(arg'length - 1 downto count) := xa(arg'length - 1 - count downto 0);
    end if;
    return result;
  end function shift_up;

  -- Elements move toward the right; fill enters on the left.
  function shift_down (arg : UNSIGNED; count : NATURAL; fill : STD_ULOGIC) return UNSIGNED is
    alias xa : UNSIGNED(arg'length - 1 downto 0) is arg;
    variable result : UNSIGNED(arg'length - 1 downto 0) := (others => fill);
  begin
    if count < arg'length then
      result(arg'length - 1 - count downto 0) := xa(arg'length - 1 downto count);
    end if;
    return result;
  end function shift_down;

  function rotate_up (arg : UNSIGNED; count : NATURAL) return UNSIGNED is
    alias xa : UNSIGNED(arg'length - 1 downto 0) is arg;
    variable result : UNSIGNED(arg'length - 1 downto 0);
    variable n : NATURAL;
  begin
    if arg'length = 0 then
      return result;
    end if;
    n := count mod arg'length;
    for i in 0 to arg'length - 1 loop
      result((i + n) mod arg'length) := xa(i);
    end loop;
    return result;
  end function rotate_up;

  function rotate_down (arg : UNSIGNED; count : NATURAL) return UNSIGNED is
  begin
    if arg'length = 0 then
      return NAU;
    end if;
    return rotate_up(arg, arg'length - count mod arg'length);
  end function rotate_down;

  function SHIFT_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    return shift_up(ARG, COUNT, '0');
  end function SHIFT_LEFT;

  function SHIFT_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    return shift_down(ARG, COUNT, '0');
  end function SHIFT_RIGHT;

  function SHIFT_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    return SIGNED(shift_up(UNSIGNED(ARG), COUNT, '0'));
  end function SHIFT_LEFT;

  function SHIFT_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    if ARG'length < 1 then
      return NAS;
    end if;
    return SIGNED(shift_down(UNSIGNED(ARG), COUNT, ARG(ARG'left)));
  end function SHIFT_RIGHT;

  function ROTATE_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    return rotate_up(ARG, COUNT);
  end function ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED is
  begin
    return rotate_down(ARG, COUNT);
  end function ROTATE_RIGHT;

  function ROTATE_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    return SIGNED(rotate_up(UNSIGNED(ARG), COUNT));
  end function ROTATE_LEFT;

  function ROTATE_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED is
  begin
    return SIGNED(rotate_down(UNSIGNED(ARG), COUNT));
  end function ROTATE_RIGHT;

  function "sll" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return SHIFT_LEFT(ARG, COUNT);
    end if;
    return SHIFT_RIGHT(ARG, neg_count(COUNT));
  end function "sll";

  function "sll" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    return SIGNED(UNSIGNED(ARG) sll COUNT);
  end function "sll";

  function "srl" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return SHIFT_RIGHT(ARG, COUNT);
    end if;
    return SHIFT_LEFT(ARG, neg_count(COUNT));
  end function "srl";

  function "srl" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    return SIGNED(UNSIGNED(ARG) srl COUNT);
  end function "srl";

  function "rol" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_LEFT(ARG, COUNT);
    end if;
    return ROTATE_RIGHT(ARG, neg_count(COUNT));
  end function "rol";

  function "rol" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    return SIGNED(UNSIGNED(ARG) rol COUNT);
  end function "rol";

  function "ror" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED is
  begin
    if COUNT >= 0 then
      return ROTATE_RIGHT(ARG, COUNT);
    end if;
    return ROTATE_LEFT(ARG, neg_count(COUNT));
  end function "ror";

  function "ror" (ARG : SIGNED; COUNT : INTEGER) return SIGNED is
  begin
    return SIGNED(UNSIGNED(ARG) ror COUNT);
  end function "ror";

  --============================================================================
  -- RESIZE functions
  --============================================================================

  function RESIZE (ARG : SIGNED; NEW_SIZE : NATURAL) return SIGNED is
  begin
    return SIGNED(sext(UNSIGNED(ARG), NEW_SIZE));
  end function RESIZE;

  function RESIZE (ARG : UNSIGNED; NEW_SIZE : NATURAL) return UNSIGNED is
  begin
    return zext(ARG, NEW_SIZE);
  end function RESIZE;

  --============================================================================
  -- Conversion functions
  --============================================================================

  function TO_INTEGER (ARG : UNSIGNED) return NATURAL is
    variable x : UNSIGNED(ARG'length - 1 downto 0);
    variable result : NATURAL := 0;
  begin
    if ARG'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD.TO_INTEGER: null detected, returning 0"
        severity WARNING;
      return 0;
    end if;
    x := clean(ARG);
    if is_bad(x) then
      assert NO_WARNING
        report "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"
        severity WARNING;
      return 0;
    end if;
    for i in x'range loop
      if x(i) = '1' then
        result := result * 2 + 1;
      else
        result := result * 2;
      end if;
    end loop;
    return result;
  end function TO_INTEGER;

  function TO_INTEGER (ARG : SIGNED) return INTEGER is
    variable x : UNSIGNED(ARG'length - 1 downto 0);
    variable result : INTEGER := 0;
  begin
    if ARG'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD.TO_INTEGER: null detected, returning 0"
        severity WARNING;
      return 0;
    end if;
    x := clean(UNSIGNED(ARG));
    if is_bad(x) then
      assert NO_WARNING
        report "NUMERIC_STD.TO_INTEGER: metavalue detected, returning 0"
        severity WARNING;
      return 0;
    end if;
    if x(x'left) = '0' then
      return TO_INTEGER(x);
    end if;
    -- A negative value is -1 minus the value of its inverted elements.
    for i in x'range loop
      if x(i) = '0' then
        result := result * 2 + 1;
      else
        result := result * 2;
      end if;
    end loop;
    return -result - 1;
  end function TO_INTEGER;

  function TO_UNSIGNED (ARG, SIZE : NATURAL) return UNSIGNED is
    variable result : UNSIGNED(SIZE - 1 downto 0);
    variable v : NATURAL := ARG;
  begin
    if SIZE < 1 then
      return NAU;
    end if;
    for i in 0 to SIZE - 1 loop
      if v mod 2 = 1 then
        result(i) := '1';
      else
        result(i) := '0';
      end if;
      v := v / 2;
    end loop;
    if v /= 0 then
      assert NO_WARNING
        report "NUMERIC_STD.TO_UNSIGNED: vector truncated"
        severity WARNING;
    end if;
    return result;
  end function TO_UNSIGNED;

  function TO_SIGNED (ARG : INTEGER; SIZE : NATURAL) return SIGNED is
  begin
    if SIZE < 1 then
      return NAS;
    end if;
    if not fits(ARG, SIZE, TRUE) then
      assert NO_WARNING
        report "NUMERIC_STD.TO_SIGNED: vector truncated"
        severity WARNING;
    end if;
    return SIGNED(int_bits(ARG, SIZE));
  end function TO_SIGNED;

  --============================================================================
  -- Logical operators
  --============================================================================

  function "not" (L : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(not STD_ULOGIC_VECTOR(L));
    return result;
  end function "not";

  function "and" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) and STD_ULOGIC_VECTOR(R));
    return result;
  end function "and";

  function "or" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) or STD_ULOGIC_VECTOR(R));
    return result;
  end function "or";

  function "nand" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) nand STD_ULOGIC_VECTOR(R));
    return result;
  end function "nand";

  function "nor" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) nor STD_ULOGIC_VECTOR(R));
    return result;
  end function "nor";

  function "xor" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) xor STD_ULOGIC_VECTOR(R));
    return result;
  end function "xor";

  function "xnor" (L, R : UNSIGNED) return UNSIGNED is
    variable result : UNSIGNED(L'length - 1 downto 0);
  begin
    result := UNSIGNED(STD_ULOGIC_VECTOR(L) xnor STD_ULOGIC_VECTOR(R));
    return result;
  end function "xnor";

  function "not" (L : SIGNED) return SIGNED is
  begin
    return SIGNED(not UNSIGNED(L));
  end function "not";

  function "and" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) and UNSIGNED(R));
  end function "and";

  function "or" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) or UNSIGNED(R));
  end function "or";

  function "nand" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) nand UNSIGNED(R));
  end function "nand";

  function "nor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) nor UNSIGNED(R));
  end function "nor";

  function "xor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) xor UNSIGNED(R));
  end function "xor";

  function "xnor" (L, R : SIGNED) return SIGNED is
  begin
    return SIGNED(UNSIGNED(L) xnor UNSIGNED(R));
  end function "xnor";

  --============================================================================
  -- Match functions
  --============================================================================

  function STD_MATCH (L, R : STD_ULOGIC) return BOOLEAN is
  begin
    if L = '-' or R = '-' then
      return TRUE;
    end if;
    return To_X01(L) = To_X01(R) and To_X01(L) /= 'X';
  end function STD_MATCH;

  function match_vectors (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
    alias xl : STD_ULOGIC_VECTOR(1 to L'length) is L;
    alias xr : STD_ULOGIC_VECTOR(1 to R'length) is R;
  begin
    if L'length < 1 or R'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD.STD_MATCH: null detected, returning FALSE"
        severity WARNING;
      return FALSE;
    end if;
    if L'length /= R'length then
      assert NO_WARNING
        report "NUMERIC_STD.STD_MATCH: L'LENGTH /= R'LENGTH, returning FALSE"
        severity WARNING;
      return FALSE;
    end if;
    for i in xl'range loop
      if not STD_MATCH(xl(i), xr(i)) then
        return FALSE;
      end if;
    end loop;
    return TRUE;
  end function match_vectors;

  function STD_MATCH (L, R : UNSIGNED) return BOOLEAN is
  begin
    return match_vectors(STD_ULOGIC_VECTOR(L), STD_ULOGIC_VECTOR(R));
  end function STD_MATCH;

  function STD_MATCH (L, R : SIGNED) return BOOLEAN is
  begin
    return match_vectors(STD_ULOGIC_VECTOR(L), STD_ULOGIC_VECTOR(R));
  end function STD_MATCH;

  function STD_MATCH (L, R : STD_LOGIC_VECTOR) return BOOLEAN is
  begin
    return match_vectors(STD_ULOGIC_VECTOR(L), STD_ULOGIC_VECTOR(R));
  end function STD_MATCH;

  function STD_MATCH (L, R : STD_ULOGIC_VECTOR) return BOOLEAN is
  begin
    return match_vectors(L, R);
  end function STD_MATCH;

  --============================================================================
  -- Translation functions
  --============================================================================

  function TO_01 (S : UNSIGNED; XMAP : STD_ULOGIC := '0') return UNSIGNED is
    variable result : UNSIGNED(S'length - 1 downto 0);
  begin
    if S'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD.TO_01: null detected, returning NULL"
        severity WARNING;
      return NAU;
    end if;
    result := clean(S);
    if is_bad(result) then
      result := (others => XMAP);
    end if;
    return result;
  end function TO_01;

  function TO_01 (S : SIGNED; XMAP : STD_ULOGIC := '0') return SIGNED is
  begin
    if S'length < 1 then
      assert NO_WARNING
        report "NUMERIC_STD.TO_01: null detected, returning NULL"
        severity WARNING;
      return NAS;
    end if;
    return SIGNED(TO_01(UNSIGNED(S), XMAP));
  end function TO_01;

end package body NUMERIC_STD;
