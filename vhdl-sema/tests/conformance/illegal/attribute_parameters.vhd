-- Predefined attributes with a prefix or parameter of the wrong class, a type conversion used
-- as a prefix, and a range in parentheses.
package attribute_parameters is
  constant c_bits : bit_vector(0 to 1) := "01";
  type cell;
  constant too_early : natural := cell'length;
  type cell is record
    v : integer;
  end record;
  constant c : character := character'val(65.0);
  constant s : string := bit_vector'image("01");
  constant r : real := real'succ(1.0);
  constant i : string := integer(3.5)'image;
  constant l : natural := bit_vector(c_bits)'length;
  constant n : natural := natural'length;
  subtype small is integer range (0 to 7);
end package;
