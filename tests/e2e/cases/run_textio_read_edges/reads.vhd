use std.textio.all;
entity tb is
end entity;
architecture sim of tb is
begin
  process
    variable l : line;
    variable r : real;
    variable bv : bit_vector(3 downto 0);
    variable ok : boolean;
  begin
    l := new string'("5.");
    read(l, r, ok);
    report "real from ""5."": good=" & boolean'image(ok) & " value=" & real'image(r) & " rest=" & integer'image(l'length);
    l := new string'("1 1 0 1");
    bv := "0000";
    read(l, bv, ok);
    report "bit_vector from ""1 1 0 1"": good=" & boolean'image(ok) & " value=" & to_string(bv) & " rest=" & integer'image(l'length);
    l := new string'("  1101 ");
    read(l, bv, ok);
    report "bit_vector from ""  1101 "": good=" & boolean'image(ok) & " value=" & to_string(bv) & " rest=" & integer'image(l'length);
    wait;
  end process;
end architecture;
