library ieee;
use ieee.std_logic_1164.all;
entity top is end;
architecture a of top is
  signal sel : integer := 0;
  signal y : std_ulogic_vector(1 downto 0);
begin
  g : case sel generate
    when 0 => begin end;
    when others => begin end;
  end generate;
  process
    variable x : integer;
  begin
    case? x is
      when 1 => null;
      when others => null;
    end case?;
    case? y is
      when "1-" => null;
      when others => null;
    end case?;
    wait;
  end process;
end;
