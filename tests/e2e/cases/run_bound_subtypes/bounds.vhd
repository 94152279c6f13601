-- Bound errors of stores into parts of variables and signals name the prefix's subtype.
entity bounds is
  generic (fault : natural := 0);
end entity;
architecture a of bounds is
  type word is array (0 to 3) of bit;
  type mem is array (0 to 1) of word;
  type rec is record f : bit_vector(0 to 3); end record;
  signal s : bit_vector(7 downto 0);
  signal sm : mem;
begin
  p: process
    variable m : mem;
    variable r : rec;
    variable v : bit_vector(0 to 3);
    variable n : integer := 5;
  begin
    case fault is
      when 0 => m(n)(1) := '1';
      when 1 => m(1)(n) := '1';
      when 2 => r.f(n) := '1';
      when 3 => s(n + 5 downto 2) <= (others => '0');
      when 4 => sm(1)(n) <= '1';
      when others => v(1 to n) := "00000";
    end case;
    wait;
  end process;
end architecture;
