-- numeric_std operations whose operands hold metavalues, are null or come from
-- std_logic_vector: the package's own bodies make them.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity numeric_bodies is
end entity;

architecture test of numeric_bodies is
  type uv_list is array (natural range <>) of unsigned(5 downto 0);
  constant us : uv_list := ("000101", "0X0011", "110000", "0001U0", "11LH10", "1-0000");
  type sv_list is array (natural range <>) of signed(4 downto 0);
  constant ss : sv_list := ("10011", "0W001", "11111", "Z0000", "0H1L1");
begin
  process
    variable n : unsigned(1 to 0);
    variable sn : signed(1 to 0);
    variable r : unsigned(6 downto 0);
    variable sr : signed(5 downto 0);
    variable v : std_logic_vector(7 downto 0);
  begin
    for i in us'range loop
      for j in us'range loop
        r := resize(us(i), 7) + us(j);
        report to_string(us(i)) & " " & to_string(us(j)) & " sum " & to_string(r)
               & " lt " & boolean'image(us(i) < us(j)) & " eq " & boolean'image(us(i) = us(j))
               & " ge " & boolean'image(us(i) >= us(j));
      end loop;
      report to_string(us(i)) & " int " & integer'image(to_integer(us(i)))
             & " gt5 " & boolean'image(us(i) > 5) & " le60 " & boolean'image(60 <= us(i))
             & " diff " & to_string(us(i) - 3);
    end loop;
    for i in ss'range loop
      for j in ss'range loop
        sr := resize(ss(i), 6) - ss(j);
        report to_string(ss(i)) & " " & to_string(ss(j)) & " diff " & to_string(sr)
               & " lt " & boolean'image(ss(i) < ss(j)) & " ne " & boolean'image(ss(i) /= ss(j));
      end loop;
      report to_string(ss(i)) & " int " & integer'image(to_integer(ss(i)))
             & " ltm2 " & boolean'image(ss(i) < -2) & " eq3 " & boolean'image(3 = ss(i));
    end loop;
    -- Null operands.
    report "null lt " & boolean'image(n < us(0)) & " eq " & boolean'image(us(0) = n)
           & " sgt " & boolean'image(sn > ss(0)) & " int " & integer'image(to_integer(n))
           & " sint " & integer'image(to_integer(sn)) & " vs int " & boolean'image(n = 0);
    report "null sum """ & to_string(n + n) & """ """ & to_string(sn - sn) & """";
    -- Vectors of std_logic_vector.
    v := "0101U101";
    report "slv int " & integer'image(to_integer(unsigned(v))) & " sint " & integer'image(to_integer(signed(v)))
           & " lt " & boolean'image(unsigned(v) < 7) & " sum " & to_string(unsigned(v) + 1);
    v := "10100101";
    report "slv int " & integer'image(to_integer(unsigned(v))) & " sint " & integer'image(to_integer(signed(v)))
           & " lt " & boolean'image(unsigned(v(3 downto 0)) < unsigned(v(7 downto 4)));
    wait;
  end process;
end architecture;
