-- Instances of one entity: equal generics share a code, other generics and other instance
-- paths change what the code folds in; every instance reads and drives its own signals.
entity cell is
  generic (step : integer := 1; tag : string := "a");
  port (clk : in bit; d : in integer; q : out integer := 0);
end entity;
architecture rtl of cell is
  constant here : string := cell'instance_name;
  constant twice : integer := 2 * step;
  signal seen : integer := 0;
  procedure show(signal s : in integer; n : in string) is
  begin
    report n & " " & tag & " " & integer'image(s);
  end procedure;
begin
  process (clk)
  begin
    if clk = '1' then
      q <= d + twice;
      seen <= seen + 1;
    end if;
  end process;
  process (seen)
  begin
    if seen = 2 then
      show(seen, here);
      report here & " q=" & integer'image(q) & " d=" & integer'image(d);
    end if;
  end process;
end architecture;

entity top is end entity;
architecture a of top is
  type ints is array (0 to 4) of integer;
  signal w : ints := (0, 10, 20, 30, 40);
  signal clk : bit := '0';
begin
  u0: entity work.cell port map (clk => clk, d => w(0), q => w(1));
  u1: entity work.cell port map (clk => clk, d => w(1), q => w(2));
  u2: entity work.cell generic map (step => 5) port map (clk => clk, d => w(2), q => w(3));
  u3: entity work.cell generic map (tag => "b") port map (clk => clk, d => w(3), q => w(4));
  process
  begin
    clk <= '1'; wait for 1 ns;
    clk <= '0'; wait for 1 ns;
    clk <= '1'; wait for 1 ns;
    clk <= '0';
    wait;
  end process;
end architecture;
