-- Vexara built-in library: context IEEE.IEEE_STD_CONTEXT (VHDL-2008 and later).
-- This text is part of the Vexara simulator.

context IEEE_STD_CONTEXT is
  library IEEE;
  use IEEE.STD_LOGIC_1164.all;
  use IEEE.NUMERIC_STD.all;
end context IEEE_STD_CONTEXT;
