-- Vexara built-in library: package IEEE.STD_LOGIC_TEXTIO (the pre-2008 legacy package).
-- Text input and output of STD_ULOGIC, STD_ULOGIC_VECTOR and STD_LOGIC_VECTOR in binary,
-- octal and hexadecimal. Declarations follow the common interface; the body is ours.
-- This text is part of the Vexara simulator; from VHDL-2008 on the loader uses the alias
-- package of the same name instead.

use STD.TEXTIO.all;

library IEEE;
use IEEE.STD_LOGIC_1164.all;

package STD_LOGIC_TEXTIO is

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC);
  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC; GOOD : out BOOLEAN);
  procedure WRITE (L : inout LINE; VALUE : in STD_ULOGIC;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR);
  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure WRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure READ (L : inout LINE; VALUE : out STD_LOGIC_VECTOR);
  procedure READ (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure WRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR);
  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure HWRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure HREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR);
  procedure HREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure HWRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR);
  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure OWRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

  procedure OREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR);
  procedure OREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN);
  procedure OWRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0);

end package STD_LOGIC_TEXTIO;

package body STD_LOGIC_TEXTIO is

  constant IMAGE : STRING(1 to 9) := "UX01ZWLH-";
  constant DIGITS : STRING(1 to 16) := "0123456789ABCDEF";

  procedure SKIP_WHITE (L : inout LINE) is
    variable C : CHARACTER;
    variable OK : BOOLEAN;
  begin
    while L /= null and L'length > 0 loop
      exit when L(L'left) /= ' ' and L(L'left) /= HT and L(L'left) /= CHARACTER'val(160);
      READ(L, C, OK);
    end loop;
  end procedure SKIP_WHITE;

  procedure CHAR_VALUE (C : CHARACTER; V : out STD_ULOGIC; OK : out BOOLEAN) is
  begin
    OK := TRUE;
    case C is
      when 'U' => V := 'U';
      when 'X' => V := 'X';
      when '0' => V := '0';
      when '1' => V := '1';
      when 'Z' => V := 'Z';
      when 'W' => V := 'W';
      when 'L' => V := 'L';
      when 'H' => V := 'H';
      when '-' => V := '-';
      when others =>
        V := 'U';
        OK := FALSE;
    end case;
  end procedure CHAR_VALUE;

  -- The value of a digit: 0 to 15, -1 for anything else.
  function DIGIT_VALUE (C : CHARACTER) return INTEGER is
  begin
    case C is
      when '0' to '9' => return CHARACTER'pos(C) - CHARACTER'pos('0');
      when 'A' to 'F' => return CHARACTER'pos(C) - CHARACTER'pos('A') + 10;
      when 'a' to 'f' => return CHARACTER'pos(C) - CHARACTER'pos('a') + 10;
      when others => return -1;
    end case;
  end function DIGIT_VALUE;

  -- Reads enough digits of B bits each for VALUE; the bits above VALUE must be zero.
  procedure READ_DIGITS (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; B : POSITIVE;
                         GOOD : out BOOLEAN) is
    constant NDIG : NATURAL := (VALUE'length + B - 1) / B;
    variable R : STD_ULOGIC_VECTOR(NDIG * B - 1 downto 0);
    variable C : CHARACTER;
    variable OK : BOOLEAN;
    variable D : INTEGER;
  begin
    GOOD := FALSE;
    SKIP_WHITE(L);
    for I in NDIG - 1 downto 0 loop
      READ(L, C, OK);
      if not OK then
        return;
      end if;
      D := DIGIT_VALUE(C);
      if D < 0 or D >= 2 ** B then
        return;
      end if;
      for J in 0 to B - 1 loop
        if (D / 2 ** J) mod 2 = 1 then
          R(I * B + J) := '1';
        else
          R(I * B + J) := '0';
        end if;
      end loop;
    end loop;
    for I in VALUE'length to R'length - 1 loop
      if R(I) /= '0' then
        return;
      end if;
    end loop;
    if VALUE'length > 0 then
      VALUE := R(VALUE'length - 1 downto 0);
    end if;
    GOOD := TRUE;
  end procedure READ_DIGITS;

  -- Writes VALUE as digits of B bits each, zero-extended on the left; a digit with a
  -- metavalue is written 'X', or 'Z' when all its bits are 'Z'.
  procedure WRITE_DIGITS (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR; B : POSITIVE;
                          JUSTIFIED : in SIDE; FIELD : in WIDTH) is
    constant NDIG : NATURAL := (VALUE'length + B - 1) / B;
    variable V : STD_ULOGIC_VECTOR(NDIG * B - 1 downto 0) := (others => '0');
    variable S : STRING(1 to NDIG);
    variable D : NATURAL;
    variable META, ALL_Z : BOOLEAN;
  begin
    if VALUE'length > 0 then
      V(VALUE'length - 1 downto 0) := VALUE;
    end if;
    for I in 0 to NDIG - 1 loop
      D := 0;
      META := FALSE;
      ALL_Z := TRUE;
      for J in B - 1 downto 0 loop
        case V(I * B + J) is
          when '0' | 'L' =>
            D := D * 2;
            ALL_Z := FALSE;
          when '1' | 'H' =>
            D := D * 2 + 1;
            ALL_Z := FALSE;
          when 'Z' =>
            META := TRUE;
          when others =>
            META := TRUE;
            ALL_Z := FALSE;
        end case;
      end loop;
      if META and ALL_Z then
        S(NDIG - I) := 'Z';
      elsif META then
        S(NDIG - I) := 'X';
      else
        S(NDIG - I) := DIGITS(D + 1);
      end if;
    end loop;
    WRITE(L, S, JUSTIFIED, FIELD);
  end procedure WRITE_DIGITS;

  --============================================================================
  -- STD_ULOGIC
  --============================================================================

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC; GOOD : out BOOLEAN) is
    variable C : CHARACTER;
    variable OK : BOOLEAN;
  begin
    VALUE := 'U';
    SKIP_WHITE(L);
    READ(L, C, OK);
    if not OK then
      GOOD := FALSE;
      return;
    end if;
    CHAR_VALUE(C, VALUE, GOOD);
  end procedure READ;

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC) is
    variable OK : BOOLEAN;
  begin
    READ(L, VALUE, OK);
    assert OK report "STD_LOGIC_TEXTIO.READ(STD_ULOGIC): no STD_ULOGIC value at the start of the line"
      severity ERROR;
  end procedure READ;

  procedure WRITE (L : inout LINE; VALUE : in STD_ULOGIC;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
    variable S : STRING(1 to 1);
  begin
    S(1) := IMAGE(STD_ULOGIC'pos(VALUE) + 1);
    WRITE(L, S, JUSTIFIED, FIELD);
  end procedure WRITE;

  --============================================================================
  -- STD_ULOGIC_VECTOR
  --============================================================================

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
    variable R : STD_ULOGIC_VECTOR(0 to VALUE'length - 1);
    variable C : CHARACTER;
    variable OK : BOOLEAN;
  begin
    GOOD := FALSE;
    SKIP_WHITE(L);
    for I in R'range loop
      READ(L, C, OK);
      if not OK then
        return;
      end if;
      CHAR_VALUE(C, R(I), OK);
      if not OK then
        return;
      end if;
    end loop;
    VALUE := R;
    GOOD := TRUE;
  end procedure READ;

  procedure READ (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable OK : BOOLEAN;
  begin
    READ(L, VALUE, OK);
    assert OK report "STD_LOGIC_TEXTIO.READ(STD_ULOGIC_VECTOR): the line does not hold enough STD_ULOGIC values"
      severity ERROR;
  end procedure READ;

  procedure WRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
    variable V : STD_ULOGIC_VECTOR(1 to VALUE'length) := VALUE;
    variable S : STRING(1 to VALUE'length);
  begin
    for I in S'range loop
      S(I) := IMAGE(STD_ULOGIC'pos(V(I)) + 1);
    end loop;
    WRITE(L, S, JUSTIFIED, FIELD);
  end procedure WRITE;

  --============================================================================
  -- STD_LOGIC_VECTOR
  --============================================================================

  procedure READ (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN) is
    variable T : STD_ULOGIC_VECTOR(0 to VALUE'length - 1);
  begin
    READ(L, T, GOOD);
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure READ;

  procedure READ (L : inout LINE; VALUE : out STD_LOGIC_VECTOR) is
    variable T : STD_ULOGIC_VECTOR(0 to VALUE'length - 1);
    variable OK : BOOLEAN;
  begin
    READ(L, T, OK);
    assert OK report "STD_LOGIC_TEXTIO.READ(STD_LOGIC_VECTOR): the line does not hold enough STD_ULOGIC values"
      severity ERROR;
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure READ;

  procedure WRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
  begin
    WRITE(L, STD_ULOGIC_VECTOR(VALUE), JUSTIFIED, FIELD);
  end procedure WRITE;

  --============================================================================
  -- hexadecimal
  --============================================================================

  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
  begin
    READ_DIGITS(L, VALUE, 4, GOOD);
  end procedure HREAD;

  procedure HREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable OK : BOOLEAN;
  begin
    READ_DIGITS(L, VALUE, 4, OK);
    assert OK report "STD_LOGIC_TEXTIO.HREAD: the line does not hold a hexadecimal value of the vector's length"
      severity ERROR;
  end procedure HREAD;

  procedure HWRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
  begin
    WRITE_DIGITS(L, VALUE, 4, JUSTIFIED, FIELD);
  end procedure HWRITE;

  procedure HREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN) is
    variable T : STD_ULOGIC_VECTOR(VALUE'length - 1 downto 0);
  begin
    READ_DIGITS(L, T, 4, GOOD);
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure HREAD;

  procedure HREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR) is
    variable T : STD_ULOGIC_VECTOR(VALUE'length - 1 downto 0);
    variable OK : BOOLEAN;
  begin
    READ_DIGITS(L, T, 4, OK);
    assert OK report "STD_LOGIC_TEXTIO.HREAD: the line does not hold a hexadecimal value of the vector's length"
      severity ERROR;
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure HREAD;

  procedure HWRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
  begin
    WRITE_DIGITS(L, STD_ULOGIC_VECTOR(VALUE), 4, JUSTIFIED, FIELD);
  end procedure HWRITE;

  --============================================================================
  -- octal
  --============================================================================

  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR; GOOD : out BOOLEAN) is
  begin
    READ_DIGITS(L, VALUE, 3, GOOD);
  end procedure OREAD;

  procedure OREAD (L : inout LINE; VALUE : out STD_ULOGIC_VECTOR) is
    variable OK : BOOLEAN;
  begin
    READ_DIGITS(L, VALUE, 3, OK);
    assert OK report "STD_LOGIC_TEXTIO.OREAD: the line does not hold a octal value of the vector's length"
      severity ERROR;
  end procedure OREAD;

  procedure OWRITE (L : inout LINE; VALUE : in STD_ULOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
  begin
    WRITE_DIGITS(L, VALUE, 3, JUSTIFIED, FIELD);
  end procedure OWRITE;

  procedure OREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR; GOOD : out BOOLEAN) is
    variable T : STD_ULOGIC_VECTOR(VALUE'length - 1 downto 0);
  begin
    READ_DIGITS(L, T, 3, GOOD);
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure OREAD;

  procedure OREAD (L : inout LINE; VALUE : out STD_LOGIC_VECTOR) is
    variable T : STD_ULOGIC_VECTOR(VALUE'length - 1 downto 0);
    variable OK : BOOLEAN;
  begin
    READ_DIGITS(L, T, 3, OK);
    assert OK report "STD_LOGIC_TEXTIO.OREAD: the line does not hold a octal value of the vector's length"
      severity ERROR;
    VALUE := STD_LOGIC_VECTOR(T);
  end procedure OREAD;

  procedure OWRITE (L : inout LINE; VALUE : in STD_LOGIC_VECTOR;
      JUSTIFIED : in SIDE := RIGHT; FIELD : in WIDTH := 0) is
  begin
    WRITE_DIGITS(L, STD_ULOGIC_VECTOR(VALUE), 3, JUSTIFIED, FIELD);
  end procedure OWRITE;

end package body STD_LOGIC_TEXTIO;
