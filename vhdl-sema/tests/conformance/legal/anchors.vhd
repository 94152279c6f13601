-- Each error stands where its fault is written.
entity anchors is
  port (clk : in bit; q : out bit);
begin
  check : process (clk)
  begin
    if clk = '1' then
      q <= '0';
    end if;
  end process;
end entity;

entity choices is
end entity;

architecture rtl of choices is
  type state is (idle, run, stop);
  signal s : state;
  signal n : integer range 0 to 3;
begin
  process (s, n)
  begin
    case n is
      when 0 | 1 => null;
      when 1 => null;
      when 2 to 5 => null;
      when others => null;
    end case;
    case s is
      when idle => null;
      when run | idle => null;
      when stop | run => null;
    end case;
  end process;
end architecture;
