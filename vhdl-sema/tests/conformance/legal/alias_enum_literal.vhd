-- Aliases of enumeration and character literals, with and without a signature.
package levels is
  type level is ('0', '1', 'Z', weak);
  alias hi_z is 'Z' [return level];
  alias '?' is 'Z' [return level];
  alias feeble is weak [return level];
  alias bit_one is std.standard.'1' [return bit];
  constant z : level := hi_z;
  constant q : level := '?';
  constant b : bit := bit_one;
end package;
