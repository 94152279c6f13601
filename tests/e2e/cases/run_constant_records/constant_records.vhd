library ieee;
use ieee.std_logic_1164.all;
package ops is
  type unit_t is (alu, mem, jump);
  type op_t is record
    machine : std_ulogic_vector(7 downto 0);
    unit    : unit_t;
    cycles  : integer;
    name    : string(1 to 4);
  end record;
  type op_table_t is array (5 downto 1) of op_t;
  constant ops_c : op_table_t := (
    5 => (x"13", alu, 1, "addi"), 4 => (x"33", alu, 2, "add "), 3 => (x"03", mem, 3, "lw  "),
    2 => (x"6f", jump, -4, "jal "), 1 => (x"23", mem, 5, "sw  "));
end package;

library ieee;
use ieee.std_logic_1164.all;
use work.ops.all;
entity constant_records is end entity;
architecture a of constant_records is
  type pair_t is record
    lo, hi : natural;
  end record;
  type pairs_t is array (natural range <>) of pair_t;
  constant pairs_c : pairs_t := ((1, 3), (2, 5), (7, 7));

  function decode(inst : std_ulogic_vector(7 downto 0)) return string is
  begin
    for i in ops_c'low to ops_c'high loop
      if ops_c(i).machine = inst then
        return ops_c(i).name;
      end if;
    end loop;
    return "????";
  end function;

  function cost(i : integer) return integer is
  begin
    return ops_c(i).cycles * ops_c'length + ops_c'left;
  end function;

  function unit_of(i : integer) return unit_t is
  begin
    return ops_c(i).unit;
  end function;

  function first_of(u : unit_t) return integer is
  begin
    for i in ops_c'reverse_range loop
      if ops_c(i).unit = u then
        return i;
      end if;
    end loop;
    return -1;
  end function;

  function span(n : natural) return natural is
    variable s : natural := 0;
  begin
    for k in pairs_c'range loop
      if pairs_c(k).hi <= n then
        s := s + pairs_c(k).hi - pairs_c(k).lo;
      end if;
    end loop;
    return s;
  end function;
begin
  process
    constant codes : std_ulogic_vector(0 to 47) := x"13336f0323ff";
  begin
    for r in 0 to 9 loop
      for c in 0 to 5 loop
        report decode(codes(8 * c to 8 * c + 7)) & " " & integer'image(cost(5 - (r + c) mod 5)) & " " &
               unit_t'image(unit_of(1 + c mod 5)) & " " & integer'image(span(r)) & " " &
               integer'image(first_of(unit_t'val(r mod 3)));
        wait for 1 ns;
      end loop;
    end loop;
    report integer'image(cost(0));
    wait;
  end process;
end architecture;
