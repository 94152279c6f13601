-- A call whose argument calls other functions with return identifiers keeps its own result
-- subtype from its target.
library ieee; use ieee.std_logic_1164.all;
entity t is end entity;
architecture a of t is
  function ones(n : integer) return r of std_logic_vector is
  begin
    report "ones: r'length = " & integer'image(r'length);
    return (r'range => '1');
  end function;
  function count(v : std_logic_vector) return integer is
  begin
    return v'length;
  end function;
  function pad(k : integer) return p of std_logic_vector is
  begin
    report "pad: p'length = " & integer'image(p'length) & ", k = " & integer'image(k);
    return (p'range => '0');
  end function;
begin
  process
    variable a : std_logic_vector(7 downto 0);
    subtype s6 is std_logic_vector(7 downto 2);
    variable b : std_logic_vector(3 downto 0);
  begin
    a := ones(0);
    b := pad(count(s6'(ones(0))));
    report to_string(a) & " " & to_string(b);
    wait;
  end process;
end architecture;
