-- A case over a std_logic_vector variable whose choices are named constants of a package and of
-- the architecture; a metavalue takes the others choice.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
package ops is
  constant op_add_c : std_ulogic_vector(6 downto 0) := "0110011";
  constant op_imm_c : std_ulogic_vector(6 downto 0) := "0010011";
  constant op_ld_c  : std_ulogic_vector(6 downto 0) := "0000011";
end package;
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
use work.ops.all;
entity case_named_choices is end;
architecture a of case_named_choices is
  constant op_st_c : std_ulogic_vector(6 downto 0) := "0100011";
  signal instr : std_ulogic_vector(31 downto 0) := (others => '0');
  signal kind : integer := 0;
  signal sum : integer := 0;
begin
  decode: process(instr)
    variable opcode_v : std_ulogic_vector(6 downto 0);
  begin
    opcode_v := instr(6 downto 0);
    case opcode_v is
      when op_add_c => kind <= 1;
      when op_imm_c | op_ld_c => kind <= 2;
      when op_st_c => kind <= 3;
      when others => kind <= 0;
    end case;
  end process;
  process
  begin
    for k in 0 to 999 loop
      instr <= std_ulogic_vector(to_unsigned((k * 40503) mod 65536, 25)) & (op_add_c xor std_ulogic_vector(to_unsigned(k mod 4 * 16, 7)));
      if k mod 97 = 0 then
        instr(3) <= 'X';
      end if;
      wait for 1 ns;
      sum <= sum + kind;
    end loop;
    wait for 1 ns;
    report integer'image(sum);
    wait;
  end process;
end;
