-- Methods of a scoreboard-like protected type called from compiled processes: procedures taking
-- std_logic_vector variables and converted actuals, a method calling a method of its own object
-- that changes nothing (`note` reads `size`) and one whose callee changes the object as its last
-- operation (`push_twice`), a STRING field set and read, a record field, two shared objects used by
-- two processes (`which` 1: a field assigned out of its range after a call of another method of
-- the object: the interpreter's failure, each change made once).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity board is
  generic (which : natural := 0);
end entity;
architecture a of board is
  type counts_t is record
    pushes : natural;
    pops : natural;
  end record;
  type sb_t is protected
    procedure push(v : std_logic_vector);
    impure function pop return integer;
    impure function size return natural;
    procedure note(v : std_logic_vector);
    procedure push_twice(v : std_logic_vector);
    procedure set_name(s : string);
    impure function get_name return string;
    impure function pushes return natural;
    impure function seen return integer;
    procedure scale(k : integer);
  end protected;
  type sb_t is protected body
    variable n : natural := 0;
    variable sum : integer := 0;
    variable last : integer := 0;
    variable seen_v : integer := 0;
    variable twice : natural := 0;
    variable small : integer range 0 to 60 := 0;
    variable name : string(1 to 5) := "none ";
    variable counts : counts_t := (0, 0);
    procedure push(v : std_logic_vector) is
    begin
      n := n + 1;
      last := to_integer(unsigned(v));
      sum := (sum + last) mod 10000;
    end procedure;
    impure function pop return integer is
    begin
      counts.pops := counts.pops + 1;
      return last;
    end function;
    impure function size return natural is
    begin
      return n;
    end function;
    procedure note(v : std_logic_vector) is
    begin
      seen_v := (seen_v + size + to_integer(unsigned(v))) mod 10000;
    end procedure;
    procedure push_twice(v : std_logic_vector) is
    begin
      twice := twice + 1;
      push(v);
    end procedure;
    procedure set_name(s : string) is
    begin
      name := s;
    end procedure;
    impure function get_name return string is
    begin
      return name;
    end function;
    impure function pushes return natural is
    begin
      return n + twice;
    end function;
    impure function seen return integer is
    begin
      return seen_v + sum;
    end function;
    procedure scale(k : integer) is
    begin
      small := size * k;
    end procedure;
  end protected body;
  shared variable sa, sb : sb_t;
  signal clk : std_logic := '0';
begin
  clk <= not clk after 5 ns when now < 200 ns;

  p1: process (clk)
    variable w : std_logic_vector(7 downto 0) := x"35";
    variable x, y : integer := 0;
  begin
    if rising_edge(clk) then
      sa.push(w);
      sb.push_twice(w);
      sa.note(w);
      x := sa.pop;
      y := sb.size;
      if which = 1 then
        sa.scale(4);
      end if;
      w := w(6 downto 0) & w(7);
      report "p1 " & integer'image(x) & " " & integer'image(y) & " " & integer'image(sa.seen) & " " &
        integer'image(sb.pushes);
    end if;
  end process;

  p2: process (clk)
    variable k : natural := 0;
  begin
    if falling_edge(clk) then
      k := k + 1;
      sb.push(std_logic_vector(to_unsigned(k * 3, 8)));
      sb.note(std_logic_vector(to_unsigned(k, 4)));
      if k = 2 then
        sa.set_name("alpha");
      elsif k = 5 then
        sb.set_name("beta ");
      end if;
      report "p2 " & integer'image(sb.seen) & " " & integer'image(sa.size) & " " & sa.get_name & " " &
        sb.get_name;
    end if;
  end process;
end architecture;
