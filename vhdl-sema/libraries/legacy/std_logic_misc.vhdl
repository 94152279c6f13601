-- Vexara built-in library: package IEEE.STD_LOGIC_MISC (the widely used legacy package).
-- Strengths, strength maps, drive and sense conversions and reduction functions.
-- Declarations follow the common interface; the body (std_logic_misc-body.vhdl) is ours.
-- This text is part of the Vexara simulator. Lines marked for versions before VHDL-2008
-- declare the STD_LOGIC_VECTOR overloads that became homographs of the STD_ULOGIC_VECTOR
-- ones when STD_LOGIC_VECTOR turned into a subtype; the loader removes them from VHDL-2008 on.

library IEEE;
use IEEE.STD_LOGIC_1164.all;

package STD_LOGIC_MISC is

  -- Output strengths of a driver: the values given to 'X', '0' and '1'.
  type STRENGTH is (strn_X01, strn_X0H, strn_XL1, strn_X0Z, strn_XZ1,
                    strn_WLH, strn_WLZ, strn_WZH, strn_W0H, strn_WL1);

  -- Minimum, typical and maximum delays.
  type MINOMAX is array (1 to 3) of TIME;

  -- INPUT at strength STRN; 'Z' becomes 'X' (strength_map) or stays 'Z' (strength_map_z).
  function strength_map (input : STD_ULOGIC; strn : STRENGTH) return STD_LOGIC;
  function strength_map_z (input : STD_ULOGIC; strn : STRENGTH) return STD_LOGIC;

  -- Conversions between resolved and unresolved vectors.
  function Drive (V : STD_ULOGIC_VECTOR) return STD_LOGIC_VECTOR;
  function Drive (V : STD_LOGIC_VECTOR) return STD_ULOGIC_VECTOR;  --!V08

  -- Values sensed on a net: 'Z', 'U' and '-' become vZ, vU and vDC, the rest X01.
  function Sense (V : STD_ULOGIC; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC;
--START-!V08
  function Sense (V : STD_ULOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC_VECTOR;
--END-!V08
  function Sense (V : STD_ULOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_ULOGIC_VECTOR;
--START-!V08
  function Sense (V : STD_LOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_LOGIC_VECTOR;
  function Sense (V : STD_LOGIC_VECTOR; vZ, vU, vDC : STD_ULOGIC) return STD_ULOGIC_VECTOR;
--END-!V08

  -- Conversions to BIT: 'X'/'W', 'Z', 'U' and '-' become vX, vZ, vU and vDC, with a
  -- warning when the matching flag is set.
  function STD_LOGIC_VECTORtoBIT_VECTOR (V : STD_LOGIC_VECTOR;
                                         vX, vZ, vU, vDC : BIT := '0';
                                         Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT_VECTOR;
  function STD_ULOGIC_VECTORtoBIT_VECTOR (V : STD_ULOGIC_VECTOR;
                                          vX, vZ, vU, vDC : BIT := '0';
                                          Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT_VECTOR;
  function STD_ULOGICtoBIT (V : STD_ULOGIC;
                            vX, vZ, vU, vDC : BIT := '0';
                            Xflag, Zflag, Uflag, DCflag : BOOLEAN := FALSE)
    return BIT;

  -- Reductions over all bits (AND and NAND of a null vector give '1' and '0').
  function AND_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08
  function NAND_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08
  function OR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08
  function NOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08
  function XOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08
  function XNOR_REDUCE (ARG : STD_LOGIC_VECTOR) return UX01;  --!V08

  function AND_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;
  function NAND_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;
  function OR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;
  function NOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;
  function XOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;
  function XNOR_REDUCE (ARG : STD_ULOGIC_VECTOR) return UX01;

  -- Gate functions: tri-state buffers (active-high and active-low enable), a two-input
  -- multiplexer, a majority gate and a wired connection.
  function fun_BUF3S (Input, Enable : UX01; Strn : STRENGTH) return STD_LOGIC;
  function fun_BUF3SL (Input, Enable : UX01; Strn : STRENGTH) return STD_LOGIC;
  function fun_MUX2x1 (Input0, Input1, Sel : UX01) return UX01;
  function fun_MAJ23 (Input0, Input1, Input2 : UX01) return UX01;
  function fun_WiredX (Input0, Input1 : STD_ULOGIC) return STD_LOGIC;

end package STD_LOGIC_MISC;
