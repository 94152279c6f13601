-- Record signals driven and read through their fields by clocked processes: vector, scalar and
-- nested fields, static indexes and slices of fields, a record with an integer field, and two
-- processes each driving their own fields of one resolved record; parts of elements of an array
-- of vectors at static and run-time indexes.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity recsig is end;
architecture a of recsig is
  type inner_t is record
    tag : std_ulogic_vector(3 downto 0);
    ok  : std_ulogic;
  end record;
  type bus_t is record
    addr : std_ulogic_vector(7 downto 0);
    data : std_logic_vector(0 to 7);
    stb  : std_ulogic;
    sub  : inner_t;
  end record;
  type count_t is record
    n    : integer range 0 to 1000;
    flag : boolean;
    bits : bit_vector(1 downto 0);
  end record;
  signal clk : std_ulogic := '0';
  signal req, rsp : bus_t := (addr => x"00", data => x"00", stb => '0', sub => ("0000", '0'));
  signal cnt : count_t := (0, false, "00");
  signal shared_bus : bus_t;
  type regs_t is array (0 to 3) of std_ulogic_vector(7 downto 0);
  signal regs : regs_t := (x"12", x"34", x"56", x"78");
begin
  clk <= not clk after 5 ns when now < 200 ns;

  master: process (clk)
  begin
    if rising_edge(clk) then
      req.addr <= std_ulogic_vector(unsigned(req.addr) + 3);
      req.data(0 to 3) <= req.addr(3 downto 0);
      req.data(4) <= req.stb;
      req.stb <= not req.stb;
      req.sub.tag <= rsp.data(4 to 7);
      req.sub.ok <= rsp.sub.ok xor req.stb;
      cnt.n <= cnt.n + 7;
      cnt.flag <= cnt.n > 40;
      cnt.bits(1) <= cnt.bits(0);
      cnt.bits(0) <= not cnt.bits(1);
    end if;
  end process;

  slave: process (clk)
  begin
    if falling_edge(clk) then
      rsp.data <= req.data;
      rsp.addr(7 downto 4) <= req.sub.tag;
      rsp.addr(3 downto 0) <= req.addr(7 downto 4);
      rsp.sub <= req.sub;
      rsp.stb <= req.sub.ok;
    end if;
  end process;

  -- Two drivers of one resolved record, each driving its own fields.
  left_half: process (clk)
  begin
    if rising_edge(clk) then
      shared_bus.addr <= req.addr;
      shared_bus.stb <= '1';
    end if;
  end process;
  right_half: process (clk)
  begin
    if falling_edge(clk) then
      shared_bus.data <= rsp.data;
      shared_bus.sub.ok <= 'Z';
    end if;
  end process;

  rotate: process (clk)
    variable k : natural range 0 to 3 := 0;
  begin
    if rising_edge(clk) then
      regs(k)(3 downto 0) <= regs((k + 1) mod 4)(7 downto 4);
      regs(k)(7) <= not regs(k)(0);
      regs(2)(5) <= regs(k)(1) xor regs(3)(6);
      k := (k + 3) mod 4;
    end if;
  end process;

  show: process (clk)
  begin
    if falling_edge(clk) then
      report "req " & to_hstring(req.addr) & " " & to_string(req.data) & " " & std_ulogic'image(req.stb) &
             " " & to_string(req.sub.tag) & " rsp " & to_hstring(rsp.addr) & " " & std_ulogic'image(rsp.stb) &
             " cnt " & integer'image(cnt.n) & " " & boolean'image(cnt.flag) & " " & to_string(cnt.bits) &
             " shared " & to_hstring(shared_bus.addr) & " " & to_string(shared_bus.data) & " " &
             std_ulogic'image(shared_bus.sub.ok) & std_ulogic'image(shared_bus.stb) & " regs " & to_hstring(regs(0)) &
             to_hstring(regs(1)) & to_hstring(regs(2)) & to_hstring(regs(3));
    end if;
  end process;
end;
