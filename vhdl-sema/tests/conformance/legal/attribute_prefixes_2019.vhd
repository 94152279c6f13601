-- VHDL-2019 gives composite types `'image`; the prefix and parameter classes that every
-- version accepts.
package attribute_prefixes_2019 is
  constant s : string := bit_vector'image("01");
  constant c : character := character'val(65);
  constant p : natural := time'pos(1 ns);
  constant bits : bit_vector := "0110";
  constant l : natural := bits'length;
  constant i : string := integer'image(integer(3.5));
  subtype small is integer range 0 to 7;
  constant w : natural := small'pos(small'high);
end package;
