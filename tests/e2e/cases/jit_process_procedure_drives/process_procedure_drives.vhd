-- Procedures declared in processes drive the process's signals by name (no signal parameter):
-- scalars, whole vectors, static slices and elements, record fields and whole records, from a
-- procedure that waits and from ones that do not; a computed delay that turns negative ends the
-- run at the assignment, after the drives before it took effect.
library ieee;
use ieee.std_logic_1164.all;
entity process_procedure_drives is
  generic (stop_at : integer := 99);
end;
architecture a of process_procedure_drives is
  type req_t is record
    valid : std_logic;
    addr : std_logic_vector(3 downto 0);
    len : natural range 0 to 15;
  end record;
  signal clk : std_logic := '0';
  signal done : boolean := false;
  signal cnt : integer range 0 to 1000 := 0;
  signal v : std_logic_vector(7 downto 0) := (others => '0');
  signal u : std_logic_vector(0 to 5) := (others => 'U');
  signal req : req_t := ('0', "0000", 0);
begin
  clk <= not clk after 5 ns when not done;
  done <= true after 160 ns;

  tick : process (clk)
    variable n : natural := 0;
    procedure bump(x : integer) is
    begin
      cnt <= cnt + x;
      v <= "1100" & "0011";
      v(0) <= '1' after 2 ns;
      u(2 to 3) <= "01";
    end procedure;
    procedure frame(k : natural) is
    begin
      req <= (valid => '1', addr => "1010", len => k mod 16);
      req.addr <= transport "0110" after 3 ns;
    end procedure;
  begin
    if rising_edge(clk) then
      n := n + 1;
      bump(n);
      frame(n);
    end if;
  end process;

  slow : process
    procedure strobe(k : natural; d : time) is
    begin
      for i in 1 to k loop
        u(0) <= '1';
        u(5) <= 'H' after d;
        wait for 7 ns;
        if i = stop_at then
          u(4) <= '0' after d - 20 ns;
        end if;
        u <= transport "010101" after d;
        wait for 4 ns;
      end loop;
    end procedure;
  begin
    strobe(6, 2 ns);
    wait;
  end process;

  mon : process (cnt, v, u, req)
  begin
    report integer'image(cnt) & " " & to_string(v) & " " & to_string(u) & " " & std_logic'image(req.valid) & " "
      & to_string(req.addr) & " " & integer'image(req.len);
  end process;
end;
