package attrs_pkg is
  attribute note_text : string;
  signal pkg_sig : integer;
  attribute note_text of pkg_sig : signal is "package signal";
end package;

use work.attrs_pkg.all;
entity cell is
  generic (n : integer := 1);
  port (d : in bit := '0');
  attribute note_text of d : signal is "data in";
  attribute note_text of cell : entity is "cell entity";
end entity;
architecture a of cell is
  attribute weight : integer;
  signal s : bit;
  attribute weight of s : signal is n * 10;
begin
  process
  begin
    report d'note_text & " " & integer'image(s'weight) & " " & cell'note_text;
    wait;
  end process;
end architecture;

use work.attrs_pkg.all;
entity user_attrs is end entity;
architecture a of user_attrs is
  attribute weight : integer;
  attribute delay : time;
  type state is (idle, busy);
  attribute code : string;
  attribute code of idle : literal is "00";
  attribute code of busy : literal is "11";
  signal s : bit;
  attribute note_text of s : signal is "clock " & "enable";
  attribute weight of s : signal is 3 * 4;
  constant c : integer := 7;
  attribute note_text of c : constant is "seven";
  attribute delay of c : constant is 2 ns;
  attribute note_text of a : architecture is "arch text";
  attribute note_text of state : type is "two states";
  attribute weight of p : label is 9;
  procedure show(x : integer) is
  begin
    report "show";
  end procedure;
  attribute note_text of show : procedure is "proc text";
begin
  u1: entity work.cell generic map (n => 1);
  u2: entity work.cell generic map (n => 2);
  p: process
  begin
    report s'note_text & " " & integer'image(s'weight);
    report c'note_text & " " & time'image(c'delay);
    report idle'code & busy'code;
    report a'note_text & " / " & state'note_text & " / " & show'note_text;
    report integer'image(p'weight) & " " & pkg_sig'note_text;
    wait;
  end process;
end architecture;
