library ieee;
use ieee.std_logic_1164.all;
entity top is end;
architecture a of top is
  signal sel : std_logic_vector(1 downto 0);
  signal b : bit_vector(1 downto 0);
  signal y : bit;
begin
  process (sel, b)
  begin
    case sel is
      when "00" | "01" | "10" => y <= '0';
    end case;
    case b is
      when "00" | "01" => y <= '0';
      when "10" | "01" => y <= '1';
      when others => null;
    end case;
    case b is
      when "00" | "01" | "10" | "11" => y <= '1';
    end case;
    case b is
      when "00" => y <= '0';
      when "001" => y <= '1';
      when others => null;
    end case;
  end process;
end;
