-- Vexara built-in library: package IEEE.NUMERIC_BIT (VHDL-93 form).
-- Unsigned and signed arithmetic on vectors of BIT: declarations follow the
-- standard interface; this text is part of the Vexara simulator.

package NUMERIC_BIT is

  --============================================================================
  -- Numeric array types
  --============================================================================

  type UNSIGNED is array (NATURAL range <>) of BIT;
  type SIGNED is array (NATURAL range <>) of BIT;

  --============================================================================
  -- Arithmetic operators
  --============================================================================

  function "abs" (ARG : SIGNED) return SIGNED;
  function "-" (ARG : SIGNED) return SIGNED;

  function "+" (L, R : UNSIGNED) return UNSIGNED;
  function "+" (L, R : SIGNED) return SIGNED;
  function "+" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "+" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "+" (L : INTEGER; R : SIGNED) return SIGNED;
  function "+" (L : SIGNED; R : INTEGER) return SIGNED;

  function "-" (L, R : UNSIGNED) return UNSIGNED;
  function "-" (L, R : SIGNED) return SIGNED;
  function "-" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "-" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "-" (L : INTEGER; R : SIGNED) return SIGNED;
  function "-" (L : SIGNED; R : INTEGER) return SIGNED;

  function "*" (L, R : UNSIGNED) return UNSIGNED;
  function "*" (L, R : SIGNED) return SIGNED;
  function "*" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "*" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "*" (L : SIGNED; R : INTEGER) return SIGNED;
  function "*" (L : INTEGER; R : SIGNED) return SIGNED;

  function "/" (L, R : UNSIGNED) return UNSIGNED;
  function "/" (L, R : SIGNED) return SIGNED;
  function "/" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "/" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "/" (L : SIGNED; R : INTEGER) return SIGNED;
  function "/" (L : INTEGER; R : SIGNED) return SIGNED;

  function "rem" (L, R : UNSIGNED) return UNSIGNED;
  function "rem" (L, R : SIGNED) return SIGNED;
  function "rem" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "rem" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "rem" (L : SIGNED; R : INTEGER) return SIGNED;
  function "rem" (L : INTEGER; R : SIGNED) return SIGNED;

  function "mod" (L, R : UNSIGNED) return UNSIGNED;
  function "mod" (L, R : SIGNED) return SIGNED;
  function "mod" (L : UNSIGNED; R : NATURAL) return UNSIGNED;
  function "mod" (L : NATURAL; R : UNSIGNED) return UNSIGNED;
  function "mod" (L : SIGNED; R : INTEGER) return SIGNED;
  function "mod" (L : INTEGER; R : SIGNED) return SIGNED;

  --============================================================================
  -- Comparison operators
  --============================================================================

  function ">" (L, R : UNSIGNED) return BOOLEAN;
  function ">" (L, R : SIGNED) return BOOLEAN;
  function ">" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function ">" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function ">" (L : SIGNED; R : INTEGER) return BOOLEAN;

  function "<" (L, R : UNSIGNED) return BOOLEAN;
  function "<" (L, R : SIGNED) return BOOLEAN;
  function "<" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "<" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "<" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "<" (L : SIGNED; R : INTEGER) return BOOLEAN;

  function "<=" (L, R : UNSIGNED) return BOOLEAN;
  function "<=" (L, R : SIGNED) return BOOLEAN;
  function "<=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "<=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "<=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "<=" (L : SIGNED; R : INTEGER) return BOOLEAN;

  function ">=" (L, R : UNSIGNED) return BOOLEAN;
  function ">=" (L, R : SIGNED) return BOOLEAN;
  function ">=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function ">=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function ">=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function ">=" (L : SIGNED; R : INTEGER) return BOOLEAN;

  function "=" (L, R : UNSIGNED) return BOOLEAN;
  function "=" (L, R : SIGNED) return BOOLEAN;
  function "=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "=" (L : SIGNED; R : INTEGER) return BOOLEAN;

  function "/=" (L, R : UNSIGNED) return BOOLEAN;
  function "/=" (L, R : SIGNED) return BOOLEAN;
  function "/=" (L : NATURAL; R : UNSIGNED) return BOOLEAN;
  function "/=" (L : INTEGER; R : SIGNED) return BOOLEAN;
  function "/=" (L : UNSIGNED; R : NATURAL) return BOOLEAN;
  function "/=" (L : SIGNED; R : INTEGER) return BOOLEAN;

  --============================================================================
  -- Shift and rotate functions
  --============================================================================

  function SHIFT_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function SHIFT_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function SHIFT_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function SHIFT_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function ROTATE_LEFT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function ROTATE_RIGHT (ARG : UNSIGNED; COUNT : NATURAL) return UNSIGNED;
  function ROTATE_LEFT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;
  function ROTATE_RIGHT (ARG : SIGNED; COUNT : NATURAL) return SIGNED;

  function "sll" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "sll" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "srl" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "srl" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "rol" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "rol" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;
  function "ror" (ARG : UNSIGNED; COUNT : INTEGER) return UNSIGNED;
  function "ror" (ARG : SIGNED; COUNT : INTEGER) return SIGNED;

  --============================================================================
  -- RESIZE functions
  --============================================================================

  function RESIZE (ARG : SIGNED; NEW_SIZE : NATURAL) return SIGNED;
  function RESIZE (ARG : UNSIGNED; NEW_SIZE : NATURAL) return UNSIGNED;

  --============================================================================
  -- Conversion functions
  --============================================================================

  function TO_INTEGER (ARG : UNSIGNED) return NATURAL;
  function TO_INTEGER (ARG : SIGNED) return INTEGER;
  function TO_UNSIGNED (ARG, SIZE : NATURAL) return UNSIGNED;
  function TO_SIGNED (ARG : INTEGER; SIZE : NATURAL) return SIGNED;

  --============================================================================
  -- Edge detection
  --============================================================================

  function RISING_EDGE (signal S : BIT) return BOOLEAN;
  function FALLING_EDGE (signal S : BIT) return BOOLEAN;

  --============================================================================
  -- Logical operators
  --============================================================================

  function "not" (L : UNSIGNED) return UNSIGNED;
  function "and" (L, R : UNSIGNED) return UNSIGNED;
  function "or" (L, R : UNSIGNED) return UNSIGNED;
  function "nand" (L, R : UNSIGNED) return UNSIGNED;
  function "nor" (L, R : UNSIGNED) return UNSIGNED;
  function "xor" (L, R : UNSIGNED) return UNSIGNED;
  function "xnor" (L, R : UNSIGNED) return UNSIGNED;

  function "not" (L : SIGNED) return SIGNED;
  function "and" (L, R : SIGNED) return SIGNED;
  function "or" (L, R : SIGNED) return SIGNED;
  function "nand" (L, R : SIGNED) return SIGNED;
  function "nor" (L, R : SIGNED) return SIGNED;
  function "xor" (L, R : SIGNED) return SIGNED;
  function "xnor" (L, R : SIGNED) return SIGNED;

end package NUMERIC_BIT;
