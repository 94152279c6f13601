-- 'LAST_VALUE of a composite signal is made of each element's own last value (an element without
-- an event gives its current value): of the signal, of a part of it, through a signal parameter
-- and through a port.
entity watch is
  port (p : in bit_vector(3 downto 0));
end entity;
architecture a of watch is
begin
  process
  begin
    wait for 3 ns;
    report "port p=" & to_string(p) & " p'last_value=" & to_string(p'last_value);
    wait;
  end process;
end architecture;

entity tb is
end entity;
architecture sim of tb is
  type rec is record
    a : integer;
    b : bit;
    c : bit_vector(1 downto 0);
  end record;
  signal v : bit_vector(3 downto 0) := "0000";
  signal r : rec := (a => 1, b => '0', c => "00");
  procedure show(signal s : in bit_vector; name : string) is
  begin
    report name & "=" & to_string(s) & " " & name & "'last_value=" & to_string(s'last_value);
  end procedure;
begin
  u : entity work.watch port map (p => v);
  process
    variable lr : rec;
  begin
    v(0) <= '1';
    r.a <= 2;
    wait for 1 ns;
    v(3) <= '1';
    r.b <= '1';
    r.c(1) <= '1';
    wait for 1 ns;
    v(0) <= '0';
    r.a <= 3;
    r.c(0) <= '1';
    wait for 1 ns;
    lr := r'last_value;
    report "v=" & to_string(v) & " v'last_value=" & to_string(v'last_value);
    report "r=(" & integer'image(r.a) & "," & bit'image(r.b) & "," & to_string(r.c) & ") r'last_value=(" & integer'image(lr.a) & "," & bit'image(lr.b) & "," & to_string(lr.c) & ")";
    show(v, "v");
    show(r.c, "r.c");
    wait;
  end process;
end architecture;
