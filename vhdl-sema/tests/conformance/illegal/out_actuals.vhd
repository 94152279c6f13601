entity leaf is
  port (b : inout bit; o : out bit);
end;
architecture rtl of leaf is begin end;

entity top is end;
architecture a of top is
  signal s, t : bit;
  signal v : bit_vector(1 downto 0);
  procedure set (signal x : out bit) is begin x <= '1'; end;
  procedure put (variable x : out integer) is begin x := 1; end;
  procedure pass (n : in integer) is
  begin
    put(n);
  end;
  procedure pair (signal x : out bit_vector) is begin end;
  procedure pass_var (variable n : in integer) is
  begin
    put(n);
  end;
  procedure pass_sig (signal i : in bit) is
  begin
    set(i);
  end;
begin
  u1 : entity work.leaf port map (b => '0', o => t);
  u2 : entity work.leaf port map (b => s, o => t);
  process
    variable k : integer;
  begin
    put(k);
    put(3);
    set(open);
    pair((s, t));
    set(s);
    wait;
  end process;
end;
