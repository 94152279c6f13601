-- Element stores into integer and bit arrays, a call in the stored value, and shifts and
-- rotations by counts computed in the loop, in a process whose loop runs compiled; the store
-- past the array's range in the last round stays the interpreter's failure.
entity t8 is end;
architecture a of t8 is
  type int_array is array (0 to 15) of integer;
  function mix(a, b : integer) return integer is
  begin
    return (a * 31 + b) mod 1000003;
  end function;
begin
  p: process
    variable t : int_array := (others => 3);
    variable bv : bit_vector(0 to 12) := "1101001110001";
    variable acc : integer := 0;
    variable ones : natural := 0;
    variable r : natural := 0;
  begin
    r := r + 1;
    for i in 0 to 199 loop
      t(i mod 16) := mix(t((i + 1) mod 16), i + r);
      acc := (acc + t(i mod 16)) mod 65521;
      bv := (bv rol (i - 7)) xor (bv sra (i mod 5)) xor (bv sll (3 - i mod 7));
      bv(i mod 13) := not bv((i + 5) mod 13);
      if bv(i mod 13) = '1' then ones := ones + 1; end if;
      if r = 3 and i = 150 then t(i - 130) := 0; end if;
    end loop;
    report "acc " & integer'image(acc) & " ones " & integer'image(ones) & " t(7) " & integer'image(t(7));
    wait for 1 ns;
  end process;
end;
