-- Vexara built-in library: package IEEE.FIXED_PKG (VHDL-2008 and later).
-- The fixed-point package with rounding, saturation, three guard bits and warnings on.
-- This text is part of the Vexara simulator.

library IEEE;

package FIXED_PKG is new IEEE.FIXED_GENERIC_PKG
  generic map (
    fixed_round_style    => IEEE.FIXED_FLOAT_TYPES.fixed_round,
    fixed_overflow_style => IEEE.FIXED_FLOAT_TYPES.fixed_saturate,
    fixed_guard_bits     => 3,
    no_warning           => false);
