-- READ of a REAL takes a whole decimal literal: one cut short ("5.", "1.5e") reads nothing and
-- fails; READ of a BIT_VECTOR takes its bits without spaces between them.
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
    procedure try_real(s : string) is
    begin
      l := new string'(s);
      r := 0.0;
      read(l, r, ok);
      report "real from """ & s & """: good=" & boolean'image(ok) & " value=" & real'image(r) &
             " rest=" & integer'image(l'length);
    end procedure;
    procedure try_bits(s : string) is
    begin
      l := new string'(s);
      bv := "0000";
      read(l, bv, ok);
      report "bit_vector from """ & s & """: good=" & boolean'image(ok) & " value=" &
             to_string(bv) & " rest=" & integer'image(l'length);
    end procedure;
  begin
    try_real("5.");
    try_real("1.5e");
    try_real("5.0x");
    try_real("-2.5E-1 ");
    try_real("1.0.5");
    try_real("16#F.8#");
    try_bits("1 1 0 1");
    try_bits("  1101 ");
    try_bits("11011");
    try_bits("110");
    wait;
  end process;
end architecture;
