-- Whole arrays of integers and records with access fields stored into fields, elements, heap
-- objects and package variables in a clocked process (PathSetVal), each fitted to its target; a
-- heap object of another length stops the run with the interpreter's message.
package pk is
  type ints is array (natural range <>) of integer;
  shared variable sv : ints(1 to 3) := (0, 0, 0);
end package;
use work.pk.all;
entity whole is end entity;
architecture a of whole is
  signal clk : bit := '0';
  type ints_ptr is access ints;
  type holder is record v : ints(0 to 2); n : integer; end record;
  type holders is array (0 to 1) of holder;
  type node;
  type node_ptr is access node;
  type node is record link : node_ptr; v : integer; end record;
begin
  clk <= not clk after 5 ns when now < 40 ns;

  p: process (clk)
    variable u : ints(0 to 2);
    variable w : ints(5 downto 3);
    variable h : holder;
    variable hs : holders;
    variable pv : ints_ptr;
    variable m, k : node;
    variable n : integer := 0;
  begin
    if clk = '1' then
      n := n + 1;
      u(n mod 3) := n * 7;
      w := u;
      h.v := w;
      hs(n mod 2).v := u;
      sv := u;
      pv := new ints'(0 to 2 => 0);
      pv.all := w;
      m.v := n;
      k := m;
      report integer'image(w(5)) & " " & integer'image(w(4)) & " " & integer'image(w(3)) & " " &
        integer'image(h.v(1)) & " " & integer'image(hs(1).v(1)) & " " & integer'image(hs(0).v(2)) & " " &
        integer'image(sv(2)) & " " & integer'image(pv(1)) & " " & integer'image(k.v);
      deallocate(pv);
      if n = 4 then
        pv := new ints'(0 to 3 => 1);
        pv.all := w;
      end if;
    end if;
  end process;
end architecture;
