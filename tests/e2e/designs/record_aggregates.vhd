-- Records with integer-array fields built from aggregates in compiled code: positional elements
-- and (others => x), each checked against the element subtype, assigned to a record variable and
-- given to a compiled function as its flat image. `fail_at` = 1 makes an element of a natural
-- array field negative: the interpreter's range error at the assignment.
entity record_aggregates is
  generic (fail_at : natural := 0);
end entity;
architecture a of record_aggregates is
  type nat_vec is array (natural range <>) of natural;
  type rec is record
    x : integer;
    v : nat_vec(3 downto 1);
    w : integer_vector(0 to 3);
  end record;
  function weigh(p : rec) return integer is
  begin
    return p.x + p.v(3) * 10 + p.v(1) * 100 + p.w(0) + p.w(3) * 7;
  end function;
begin
  p: process
    variable r : rec := (0, (others => 0), (others => 0));
    variable acc : integer := 0;
  begin
    for k in 0 to 9 loop
      r := (k, (k, k + 1, 5 - k * (fail_at mod 2)), (others => k * 2));
      acc := (acc + weigh(r) + weigh((k, (others => k), (1, k, 3, k * k)))) mod 100003;
      acc := (acc + weigh((x => k, v => (1, 2, 3), w => (4, 5, 6, 7)))) mod 100003;
      report integer'image(k) & " " & integer'image(acc) & " " & integer'image(r.v(1));
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture;
