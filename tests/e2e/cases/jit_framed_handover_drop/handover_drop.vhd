-- A function whose frame form once handed operations of its loop to the interpreter at each
-- element (it reads its constant array at computed indexes now): the same results, and one
-- hand-over a call, at its entry.
library ieee; use ieee.std_logic_1164.all;
entity top is end entity;
architecture a of top is
  function spread(v : std_ulogic_vector; lead : std_ulogic) return integer is
    constant w : std_ulogic_vector(0 to v'length) := lead & To_X01Z(v);
    variable n, a, b, c : integer := 0;
  begin
    a := v'length;
    b := a * 2;
    c := b + 1;
    for i in 0 to v'length loop
      case w(i) is
        when '1' => n := n + i;
        when 'Z' => n := n + 100;
        when others => null;
      end case;
      a := a + 1;
      b := b + i;
      c := c mod 7 + i;
    end loop;
    n := n + a + b + c;
    if n > 1000 then
      n := n - 1000;
    end if;
    return n;
  end function;
begin
  process
    variable s : integer := 0;
  begin
    for k in 1 to 300 loop
      s := (s + spread("1011Z0H1", '1') * k) mod 10007;
    end loop;
    report integer'image(s);
    wait;
  end process;
end architecture;
