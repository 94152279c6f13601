-- Vexara built-in library: package body IEEE.STD_LOGIC_MISC (the widely used legacy package).
-- Written for the Vexara simulator. Lines marked for versions before VHDL-2008 implement
-- the STD_LOGIC_VECTOR overloads that only exist there.

library IEEE;
use IEEE.STD_LOGIC_1164.all;

package body STD_LOGIC_MISC is

  -- The values a strength gives to 'X', '0' and '1'.
  type STRENGTH_TABLE is array (STRENGTH, 1 to 3) of STD_ULOGIC;
  constant STRENGTH_VALUES : STRENGTH_TABLE := (
    strn_X01 => ('X', '0', '1'),
    strn_X0H => ('X', '0', 'H'),
    strn_XL1 => ('X', 'L', '1'),
    strn_X0Z => ('X', '0', 'Z'),
    strn_XZ1 => ('X', 'Z', '1'),
    strn_WLH => ('W', 'L', 'H'),
    strn_WLZ => ('W', 'L', 'Z'),
    strn_WZH => ('W', 'Z', 'H'),
    strn_W0H => ('W', '0', 'H'),
    strn_WL1 => ('W', 'L', '1'));

  function strength_map (input : STD_ULOGIC; strn : STRENGTH) return STD_LOGIC is
  begin
    case To_UX01(input) is
      when 'U' => return 'U';
      when '0' => return STRENGTH_VALUES(strn, 2);
      when '1' => return STRENGTH_VALUES(strn, 3);
      when others => return STRENGTH_VALUES(strn, 1);
    end case;
  end function strength_map;

  function strength_map_z (input : STD_ULOGIC; strn : STRENGTH) return STD_LOGIC is
  begin
    if input = 'Z' then
      return 'Z';
    end if;
    return strength_map(input, strn);
  end function strength_map_z;

  function Drive (V : STD_ULOGIC_VECTOR) return STD_LOGIC_VECTOR is
  begin
    return STD_LOGIC_VECTOR(V);
  end function Drive;

--START-!V08
  function Drive (V : STD_LOGIC_VECTOR) return STD_ULOGIC_VECTOR is
  begin
    return STD_ULOGIC_VECTOR(V);
  end function Drive;
--END-!V08

  function Sense (V : STD_ULOGIC; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC is
  begin
    case V is
      when 'Z' => return vZ;
      when 'U' => return vU;
      when '-' => return vDC;
      when others => return To_X01(V);
    end case;
  end function Sense;

--START-!V08
  function Sense (V : STD_ULOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC_VECTOR is
    variable R : STD_LOGIC_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := Sense(V(I), vZ, vU, vDC);
    end loop;
    return R;
  end function Sense;
--END-!V08

  function Sense (V : STD_ULOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_ULOGIC_VECTOR is
    variable R : STD_ULOGIC_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := Sense(V(I), vZ, vU, vDC);
    end loop;
    return R;
  end function Sense;

--START-!V08
  function Sense (V : STD_LOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC_VECTOR is
    variable R : STD_LOGIC_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := Sense(V(I), vZ, vU, vDC);
    end loop;
    return R;
  end function Sense;

  function Sense (V : STD_LOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_ULOGIC_VECTOR is
    variable R : STD_ULOGIC_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := Sense(V(I), vZ, vU, vDC);
    end loop;
    return R;
  end function Sense;
--END-!V08

  function STD_ULOGICtoBIT (V : STD_ULOGIC;
                            vX, vZ, vU, vDC : BIT := '0';
                            Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT is
  begin
    case V is
      when '0' | 'L' => return '0';
      when '1' | 'H' => return '1';
      when 'X' | 'W' =>
        assert not Xflag
          report "STD_LOGIC_MISC.STD_ULOGICtoBIT: an 'X' or 'W' has been converted to " & BIT'image(vX)
          severity WARNING;
        return vX;
      when 'Z' =>
        assert not Zflag
          report "STD_LOGIC_MISC.STD_ULOGICtoBIT: a 'Z' has been converted to " & BIT'image(vZ)
          severity WARNING;
        return vZ;
      when 'U' =>
        assert not Uflag
          report "STD_LOGIC_MISC.STD_ULOGICtoBIT: a 'U' has been converted to " & BIT'image(vU)
          severity WARNING;
        return vU;
      when others =>
        assert not DCflag
          report "STD_LOGIC_MISC.STD_ULOGICtoBIT: a '-' has been converted to " & BIT'image(vDC)
          severity WARNING;
        return vDC;
    end case;
  end function STD_ULOGICtoBIT;

  function STD_ULOGIC_VECTORtoBIT_VECTOR (V : STD_ULOGIC_VECTOR;
                                          vX, vZ, vU, vDC : BIT := '0';
                                          Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT_VECTOR is
    variable R : BIT_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := STD_ULOGICtoBIT(V(I), vX, vZ, vU, vDC, Xflag, Zflag, Uflag, DCflag);
    end loop;
    return R;
  end function STD_ULOGIC_VECTORtoBIT_VECTOR;

  function STD_LOGIC_VECTORtoBIT_VECTOR (V : STD_LOGIC_VECTOR;
                                         vX, vZ, vU, vDC : BIT := '0';
                                         Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT_VECTOR is
    variable R : BIT_VECTOR(V'range);
  begin
    for I in V'range loop
      R(I) := STD_ULOGICtoBIT(V(I), vX, vZ, vU, vDC, Xflag, Zflag, Uflag, DCflag);
    end loop;
    return R;
  end function STD_LOGIC_VECTORtoBIT_VECTOR;

--START-!V08
  function AND_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '1';
  begin
    for I in ARG'range loop
      R := R and ARG(I);
    end loop;
    return To_UX01(R);
  end function AND_REDUCE;

  function NAND_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '1';
  begin
    for I in ARG'range loop
      R := R and ARG(I);
    end loop;
    return To_UX01(not R);
  end function NAND_REDUCE;

  function OR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R or ARG(I);
    end loop;
    return To_UX01(R);
  end function OR_REDUCE;

  function NOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R or ARG(I);
    end loop;
    return To_UX01(not R);
  end function NOR_REDUCE;

  function XOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R xor ARG(I);
    end loop;
    return To_UX01(R);
  end function XOR_REDUCE;

  function XNOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R xor ARG(I);
    end loop;
    return To_UX01(not R);
  end function XNOR_REDUCE;

--END-!V08

  function AND_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '1';
  begin
    for I in ARG'range loop
      R := R and ARG(I);
    end loop;
    return To_UX01(R);
  end function AND_REDUCE;

  function NAND_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '1';
  begin
    for I in ARG'range loop
      R := R and ARG(I);
    end loop;
    return To_UX01(not R);
  end function NAND_REDUCE;

  function OR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R or ARG(I);
    end loop;
    return To_UX01(R);
  end function OR_REDUCE;

  function NOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R or ARG(I);
    end loop;
    return To_UX01(not R);
  end function NOR_REDUCE;

  function XOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R xor ARG(I);
    end loop;
    return To_UX01(R);
  end function XOR_REDUCE;

  function XNOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01 is
    variable R : STD_ULOGIC := '0';
  begin
    for I in ARG'range loop
      R := R xor ARG(I);
    end loop;
    return To_UX01(not R);
  end function XNOR_REDUCE;

  function fun_BUF3S (Input, Enable : UX01; Strn : STRENGTH) return STD_LOGIC is
  begin
    case Enable is
      when '1' => return strength_map(Input, Strn);
      when '0' => return 'Z';
      when 'U' => return 'U';
      when others => return strength_map('X', Strn);
    end case;
  end function fun_BUF3S;

  function fun_BUF3SL (Input, Enable : UX01; Strn : STRENGTH) return STD_LOGIC is
  begin
    case Enable is
      when '0' => return strength_map(Input, Strn);
      when '1' => return 'Z';
      when 'U' => return 'U';
      when others => return strength_map('X', Strn);
    end case;
  end function fun_BUF3SL;

  function fun_MUX2x1 (Input0, Input1, Sel : UX01) return UX01 is
  begin
    case Sel is
      when '0' => return Input0;
      when '1' => return Input1;
      when 'U' => return 'U';
      when others =>
        if Input0 = Input1 then
          return Input0;
        end if;
        return 'X';
    end case;
  end function fun_MUX2x1;

  function fun_MAJ23 (Input0, Input1, Input2 : UX01) return UX01 is
  begin
    return To_UX01((Input0 and Input1) or (Input0 and Input2) or (Input1 and Input2));
  end function fun_MAJ23;

  function fun_WiredX (Input0, Input1 : STD_ULOGIC) return STD_LOGIC is
    variable V : STD_ULOGIC_VECTOR(0 to 1) := (Input0, Input1);
  begin
    return resolved(V);
  end function fun_WiredX;

end package body STD_LOGIC_MISC;
