-- Vexara built-in library: context IEEE.IEEE_BIT_CONTEXT (VHDL-2008 and later).
-- This text is part of the Vexara simulator.

context IEEE_BIT_CONTEXT is
  library IEEE;
  use IEEE.NUMERIC_BIT.all;
end context IEEE_BIT_CONTEXT;
