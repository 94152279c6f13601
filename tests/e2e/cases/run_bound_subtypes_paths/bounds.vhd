-- Bound errors through access values, references and signal paths other than assignment
-- targets name the prefix's subtype.
entity bounds is
  generic (fault : natural := 0);
end entity;
architecture a of bounds is
  subtype word is bit_vector(0 to 3);
  type mem is array (0 to 1) of word;
  type rec is record f : bit_vector(0 to 3); end record;
  type mem_ptr is access mem;
  type vec_ptr is access bit_vector;
  type rec_ptr is access rec;
  signal s : bit_vector(7 downto 0);
  signal sm : mem;
  signal t : bit_vector(7 downto 0);
  procedure put(variable x : inout bit_vector; n : integer) is
  begin
    x(n) := '1';
  end procedure;
  procedure nest(variable x : inout bit_vector; n : integer) is
  begin
    put(x(1 to 2), n);
  end procedure;
  procedure drive(signal x : out bit_vector; n : integer) is
  begin
    x(n) <= '1';
  end procedure;
  procedure drive_bit(signal x : out bit) is
  begin
    x <= '1';
  end procedure;
begin
  p: process
    variable mp : mem_ptr := new mem;
    variable vp : vec_ptr := new bit_vector(0 to 3);
    variable rp : rec_ptr := new rec;
    variable v : bit_vector(0 to 3);
    variable n : integer := 5;
    variable b : bit;
  begin
    case fault is
      when 0 => mp.all(1)(n) := '1';
      when 1 => vp.all(1 to n) := "00000";
      when 2 => rp.f(n) := '1';
      when 3 => vp(n) := '1';
      when 4 => vp.all := "00000";
      when 5 => nest(v, n);
      when 6 => s(n + 5) <= force '1';
      when 7 => sm(1)(n) <= release;
      when 8 => drive(s, n + 5);
      when others => null;
    end case;
    wait;
  end process;
  g9: if fault = 9 generate
    q: process
    begin
      drive_bit(t(fault + 1));
      wait;
    end process;
  end generate;
  g10: if fault = 10 generate
    q: process
      variable b : bit;
    begin
      b := sm(1)(fault - 6)'last_value;
      wait;
    end process;
  end generate;
end architecture;
