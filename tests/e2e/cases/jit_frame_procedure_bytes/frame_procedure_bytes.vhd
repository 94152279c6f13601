-- A procedure in the frame form given a string and a bit vector whose bounds differ from its
-- formal's: a compiled caller enters its code with the arrays' words, and the frame made where
-- the code leaves an operation to the interpreter holds the arrays fitted as the interpreter
-- binds them (v'left is 3, not 7); a last call indexes out of the vector's range.
entity fpbytes is end entity;
architecture a of fpbytes is
  constant word : string(3 to 7) := "hello";
  constant bits : bit_vector(7 downto 4) := "1011";
  procedure tagged(s : in string; v : in bit_vector(3 downto 0); n : in integer; acc : inout integer) is
    variable k : integer := s'length;
  begin
    k := k + n + s'left * 10 + v'left * 100;
    if n mod 5 = 0 then
      report s & " " & integer'image(k) & " " & integer'image(s'left) & " " & integer'image(v'left);
    end if;
    if v(3 - n / 1000) = '1' then
      k := k + 1;
    end if;
    acc := (acc + k) mod 1000;
  end procedure;
begin
  p: process
    variable acc, seen : integer := 0;
  begin
    for i in 1 to 20 loop
      acc := acc + i; seen := seen + acc mod 3; acc := acc mod 1000; seen := seen mod 77;
      tagged(word, bits, i, acc);
      acc := acc + seen mod 5;
    end loop;
    report integer'image(acc) & " " & integer'image(seen);
    tagged(word, bits, -1000, acc);
    report "not reached";
    wait;
  end process;
end architecture;
