-- Arrays and records copied into new heap objects and back out of them whole in a clocked
-- process (Alloc, Deref): the copies keep the targets' bounds; a null access value stops the run
-- with the interpreter's message.
entity heap is end entity;
architecture a of heap is
  signal clk : bit := '0';
  type int_vec is array (natural range <>) of integer;
  type vec_ptr is access int_vec;
  type str_ptr is access string;
  type pair is record a, b : integer; end record;
  type pair_ptr is access pair;
begin
  clk <= not clk after 5 ns when now < 40 ns;

  p: process (clk)
    variable u : int_vec(0 to 2) := (1, 2, 3);
    variable w : int_vec(1 to 3);
    variable s : string(1 to 4) := "abcd";
    variable t : string(4 downto 1);
    variable r, q : pair := (0, 0);
    variable pv : vec_ptr;
    variable ps, none : str_ptr;
    variable pr : pair_ptr;
    variable n : integer := 0;
  begin
    if clk = '1' then
      n := n + 1;
      u(n mod 3) := u(n mod 3) * 10 + n;
      pv := new int_vec'(u);
      u(0) := -1;
      w := pv.all;
      s(n) := 'z';
      ps := new string'(s);
      t := ps.all;
      r := (n, n * n);
      pr := new pair'(r);
      q := pr.all;
      report integer'image(w(1)) & " " & integer'image(w(2)) & " " & integer'image(w(3)) & " " &
        integer'image(pv(0)) & " " & integer'image(u(0)) & " " & t & " " & character'image(t(4)) & " " &
        integer'image(q.a) & " " & integer'image(q.b);
      deallocate(pv);
      deallocate(ps);
      deallocate(pr);
      if n = 4 then
        s := none.all;
      end if;
    end if;
  end process;
end architecture;
