-- to_hstring, to_ostring and to_string of vectors with every metavalue, of lengths 1 to 12 in
-- both directions: padding to whole digits ('Z' when the leftmost element is 'Z'), 'Z' for a
-- group of 'Z', 'X' for any other metavalue; a null vector gives "".
library ieee; use ieee.std_logic_1164.all;
entity digits is end entity;
architecture a of digits is
begin
  process
    variable seed : natural := 7;
    impure function rnd return natural is
    begin
      seed := (seed * 75 + 74) mod 65537;
      return seed;
    end function;
    procedure show(v : std_ulogic_vector) is
    begin
      report to_hstring(v) & " " & to_ostring(v) & " " & to_string(v);
    end procedure;
    procedure one(n : natural) is
      variable up : std_ulogic_vector(1 to n);
      variable dn : std_ulogic_vector(n + 2 downto 3);
    begin
      for i in up'range loop
        case rnd mod 4 is
          when 0 => up(i) := std_ulogic'val(rnd mod 9);
          when 1 => up(i) := 'Z';
          when others => up(i) := std_ulogic'val(2 + rnd mod 2);
        end case;
      end loop;
      dn := up;
      show(up);
      show(dn);
    end procedure;
    constant none : std_ulogic_vector(1 to 0) := (others => '0');
  begin
    for t in 1 to 60 loop
      one(1 + rnd mod 12);
    end loop;
    report "[" & to_hstring(none) & "][" & to_ostring(none) & "]";
    wait;
  end process;
end architecture;
