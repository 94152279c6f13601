-- Slices at generate-parameter bounds: every iteration's lengths agree but one's, whose
-- assignment fails with the interpreter's message when it first runs.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity instance_length is end;
architecture a of instance_length is
  type arr is array (0 to 3) of std_ulogic_vector(7 downto 0);
  signal x : arr := (others => (others => '0'));
  signal y : std_ulogic_vector(7 downto 0) := x"a5";
  signal clk : std_ulogic := '0';
  signal n : natural := 0;
begin
  clk <= not clk after 5 ns when now < 100 ns;
  process (clk) begin
    if rising_edge(clk) then
      n <= n + 1;
      y <= std_ulogic_vector(unsigned(y) + 7);
    end if;
  end process;
  g: for i in 0 to 3 generate
    process (clk) begin
      if rising_edge(clk) then
        x(i)(2*i+1 downto 2*i) <= y(i+1 downto i);
        if n >= 4 then
          x(i)(i+4 downto i) <= y(6 downto 2);
        end if;
        if n = 5 then
          x(i)(i downto 0) <= y(2 downto 1);
        end if;
      end if;
    end process;
  end generate;
  process (clk) begin
    if falling_edge(clk) then
      report to_hstring(x(0)) & " " & to_hstring(x(1)) & " " & to_hstring(x(2)) & " " & to_hstring(x(3));
    end if;
  end process;
end;
