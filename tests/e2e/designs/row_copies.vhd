-- A process copying rows of arrays of arrays: a row into a variable, a variable into a row,
-- elements of rows, inside and outside loops. `mode` makes one of them fail: a row index
-- outside the range, an element outside its subtype, a row of other bounds.
entity row_copies is
  generic (mode : natural := 0);
end entity;

architecture a of row_copies is
  type row_t is array (0 to 3) of natural;
  type mat_t is array (0 to 3) of row_t;
  type vec is array (natural range <>) of integer;
  type open_mat is array (1 to 2) of vec(0 to 2);
begin
  p : process
    variable m : mat_t := (others => (others => 1));
    variable r, t : row_t := (others => 0);
    variable o : open_mat := ((1, 2, 3), (4, 5, 6));
    variable w : vec(1 to 3);
    variable s : integer := 0;
    variable k : integer := 2;
  begin
    r := m(k);
    r(1) := 7;
    m(k - 1) := r;
    m(0)(3) := 9;
    t := m(1);
    for n in 0 to 499 loop
      m(n mod 4)(n mod 3) := (n * 7) mod 50;
      r := m((n + 1) mod 4);
      s := (s + r(2) + t(1)) mod 10007;
      r(0) := n mod 11;
      m((n + 2) mod 4) := r;
      t := r;
      t(3) := s mod 5;
    end loop;
    report "s " & integer'image(s) & " m " & integer'image(m(0)(3)) & integer'image(m(1)(0)) &
      integer'image(m(3)(2)) & " r " & integer'image(r(0)) & integer'image(r(2)) & " t " & integer'image(t(3));
    case mode is
      when 1 => r := m(k + 2);              -- m(4)
      when 2 => m(k)(1) := -k;              -- below natural'low
      when 3 => m(k + 3) := t;              -- m(5)
      when 4 => w := o(2); report integer'image(w(1)) & integer'image(w(3)); w := o(k + 1);
      when others => null;
    end case;
    report "end " & integer'image(s);
    wait;
  end process;
end architecture;
