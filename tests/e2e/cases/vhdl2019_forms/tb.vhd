-- VHDL-2019 forms: private variables reached through method aliases, anonymous formal type
-- classes, file positions, range records, the physical subtype mirror, path names inside a
-- protected body, and ports associated partly with `open`.
package counters is
  type counter is protected
    procedure add(n : integer);
    procedure add(s : string);
    impure function get return integer;
    impure function where return string;
  end protected;
  type pair is protected
    private variable c1, c2 : counter;
    alias bump is c1.add [integer];
    alias bump_by_length is c1.add [string];
    alias first is c1.get [return integer];
    alias bump_second is c2.add [integer];
    alias second is c2.get [return integer];
    alias where_second is c2.where [return string];
    impure function total return integer;
  end protected;
  impure function package_where return string;
end;

package body counters is
  type counter is protected body
    variable v : integer := 0;
    procedure add(n : integer) is begin v := v + n; end;
    procedure add(s : string) is begin v := v + s'length; end;
    impure function get return integer is begin return v; end;
    impure function where return string is
      variable local : integer;
    begin
      return v'path_name & " " & local'path_name;
    end;
  end protected body;
  type pair is protected body
    impure function total return integer is begin return c1.get + c2.get; end;
  end protected body;
  shared variable in_package : counter;
  impure function package_where return string is begin return in_package.where; end;
end;

package classes is
  generic (type arr is array (type is (<>)) of type is private);
  function ends_differ(x : arr) return boolean;
end;

package body classes is
  function ends_differ(x : arr) return boolean is
  begin
    return x(x'left) /= x(x'right);
  end;
end;

entity sub is
  port (i : in bit_vector(3 downto 0); o : out bit_vector(3 downto 0);
        r : in integer_vector(0 to 2) := (7, 8, 9));
end;

architecture a of sub is
begin
  o <= i;
  process begin
    wait for 0 ns;
    report "sub: i " & to_string(i) & ", r " & to_string(r(0)) & " " & to_string(r(1)) & " " &
           to_string(r(2));
    wait;
  end process;
end;

use std.reflection.all;
use work.counters.all;

entity tb is end;

architecture a of tb is
  type bits4 is array (0 to 3) of bit;
  package bit_classes is new work.classes generic map (arr => bits4);
  type dist is range -10 to 1000000 units mm; cm = 10 mm; m = 100 cm; end units;
  subtype span is dist range 5 m downto 1 cm;
  type chars is file of character;
  file f : chars;
  shared variable shared_pair : pair;
  signal s : bit_vector(1 downto 0) := "11";
  signal y : bit_vector(1 downto 0);
  signal k : integer := 5;
  signal v : bit_vector(7 downto 2);
  signal w : bit_vector(7 downto 0) := x"5A";
  constant v_range : integer'range'value'subtype := v'range'value;
  function width(r : integer'range'value'subtype) return integer is
  begin
    return abs (r.left - r.right) + 1;
  end;
begin
  u : entity work.sub
    port map (i(3 downto 2) => s, i(1 downto 0) => open, o(3 downto 2) => y,
              o(1 downto 0) => open, r(1) => k, r(0) => open, r(2) => open);

  process
    variable p : pair;
    variable n : integer := 0;
    variable c : character;
    variable pm : physical_subtype_mirror;
    constant len : span := 4 cm;
  begin
    p.bump(3);
    p.bump_by_length("abcd");
    p.bump_second(10);
    shared_pair.bump(1);
    report "aliases: first " & integer'image(p.first) & ", second " & integer'image(p.second) &
           ", total " & integer'image(p.total) & ", shared " & integer'image(shared_pair.first);
    report "inside: " & p.where_second;
    report "in a package: " & package_where;
    report "anonymous classes: " & boolean'image(bit_classes.ends_differ("0101")) & " " &
           boolean'image(bit_classes.ends_differ("0110"));

    file_open(f, "data.bin", write_mode);
    for n in 0 to 9 loop write(f, character'val(65 + n)); end loop;
    file_close(f);
    file_open(f, "data.bin", append_mode);
    report "append starts at " & integer'image(file_position(f));
    file_close(f);
    file_open(f, "data.bin", read_mode);
    file_seek(f, 3);
    read(f, c);
    report "seek 3: " & c & ", position " & integer'image(file_position(f));
    file_seek(f, -2, FILE_ORIGIN_END);
    read(f, c);
    report "seek end-2: " & c & ", from the end " &
           integer'image(file_position(f, FILE_ORIGIN_END));
    file_close(f);

    report "range record: " & integer'image(v'range'value.left) & " " &
           integer'image(v'range'value.right) & " " & to_string(v'range'value.direction) & ", " &
           to_string(v'reverse_range'value.direction);
    for i in v'range'value loop
      n := n * 10 + i;
    end loop;
    report "a range record as a range: loop " & integer'image(n) & ", slice " &
           to_string(w(v_range)) & " " & to_string(w(v'range'value)) & ", width " &
           integer'image(width(v'range'value));

    pm := span'reflect.to_physical;
    report "mirror: " & pm.simple_name & ", " & index'image(pm.units_length) & " units, " &
           pm.unit_name(2) & " = " & natural'image(pm.scale("m")) & ", left " & pm.left.image &
           ", low " & pm.low.image & ", ascending " & boolean'image(pm.ascending);
    report "value mirror: " & len'reflect.to_physical.image;
    wait for 1 ns;
    report "partly open: y " & to_string(y);
    wait;
  end process;
end;
