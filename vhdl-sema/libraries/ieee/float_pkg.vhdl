-- Vexara built-in library: package IEEE.FLOAT_PKG (VHDL-2008 and later).
-- The floating-point package with 8 exponent and 23 fraction bits by default, rounding to
-- nearest, denormals and error checks on, three guard bits and FIXED_PKG for the
-- fixed-point conversions. This text is part of the Vexara simulator.

library IEEE;

package FLOAT_PKG is new IEEE.FLOAT_GENERIC_PKG
  generic map (
    float_exponent_width => 8,
    float_fraction_width => 23,
    float_round_style    => IEEE.FIXED_FLOAT_TYPES.round_nearest,
    float_denormalize    => true,
    float_check_error    => true,
    float_guard_bits     => 3,
    no_warning           => false,
    fixed_pkg            => IEEE.FIXED_PKG);
