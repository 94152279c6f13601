-- Vexara built-in library: package IEEE.FIXED_FLOAT_TYPES (VHDL-2008 and later).
-- The style enumerations shared by the fixed-point and floating-point packages;
-- declarations follow the standard interface. This text is part of the Vexara simulator.

package FIXED_FLOAT_TYPES is

  -- How a fixed-point result is reduced to fewer fraction bits.
  type fixed_round_style_type is (fixed_round, fixed_truncate);

  -- What a fixed-point result does when it does not fit its integer bits.
  type fixed_overflow_style_type is (fixed_saturate, fixed_wrap);

  -- The rounding modes of the floating-point package.
  type round_type is (round_nearest, round_inf, round_neginf, round_zero);

end package FIXED_FLOAT_TYPES;
