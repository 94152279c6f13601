-- Objects declared of the element subtype of an object whose type leaves the element
-- unconstrained take the element's bounds from that object; a constant's value must fit them.
package types is
  type vv is array (natural range <>) of bit_vector;
end package;

entity show_port is
  port (p : in work.types.vv);
end entity;
architecture a of show_port is
  signal e : p'element;
begin
  process
  begin
    report "port element " & integer'image(e'left) & " downto " & integer'image(e'right);
    wait;
  end process;
end architecture;

entity elem is
  generic (fault : natural := 0);
end entity;
use work.types.all;
architecture a of elem is
  procedure show(x : vv) is
    variable e : x'element;
    constant c : x'element := x(x'right);
  begin
    report "element " & integer'image(e'left) & " downto " & integer'image(e'right) &
           ", constant " & integer'image(c'left) & " downto " & integer'image(c'right);
  end procedure;
  procedure wrong_element(x : vv) is
    constant c : x'element := "101";
  begin
    report "c " & integer'image(c'length);
  end procedure;
  procedure wrong_subtype(x : vv) is
    constant d : x'subtype := (others => "101");
  begin
    report "d " & integer'image(d(d'left)'length);
  end procedure;
  signal s : vv(0 to 1)(3 downto 0);
begin
  u: entity work.show_port port map (p => s);
  process
    variable v : vv(0 to 2)(7 downto 1);
    variable w : v'element;
  begin
    show(v);
    show(s);
    report "process element " & integer'image(w'length);
    if fault = 1 then
      wrong_element(v);
    elsif fault = 2 then
      wrong_subtype(v);
    end if;
    wait;
  end process;
end architecture;
