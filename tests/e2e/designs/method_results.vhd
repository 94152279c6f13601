-- Methods returning byte values of run-time length read through their object (a LINE
-- variable, a LINE reached through access values), called by methods of the same object.
-- which = 1: a null LINE on the way; 2: a result of another length than its target's.
use std.textio.all;
entity method_results is
  generic (which : natural := 0);
end entity;
architecture a of method_results is
  type names is protected
    procedure SetName(s : string);
    impure function GetName return string;
    impure function Tagged return string;
    impure function Score(k : integer) return integer;
    impure function Missing return integer;
    impure function Short return integer;
  end protected;
  type names is protected body
    type rec is record
      Name : line;
      Count : integer;
    end record;
    type rec_ptr is access rec;
    type rec_ptrs is array (natural range <>) of rec_ptr;
    type rec_ptrs_ptr is access rec_ptrs;
    variable NameVar : line;
    variable Items : rec_ptrs_ptr;
    procedure SetName(s : string) is
    begin
      NameVar := new string'(s);
      if Items = null then Items := new rec_ptrs(0 to 3); end if;
      Items(1) := new rec'(Name => new string'(s & "!"), Count => 1);
    end procedure;
    impure function GetName return string is
    begin
      if NameVar = null then return "none"; end if;
      return NameVar.all;
    end function;
    impure function ItemName(i : integer) return string is
    begin
      return Items(i).Name.all;
    end function;
    impure function Tagged return string is
    begin
      return "<" & GetName & ">";
    end function;
    impure function Score(k : integer) return integer is
      variable n : integer := 0;
    begin
      for i in 1 to k loop
        if GetName = "alpha" then n := n + 1;
        elsif Tagged = "<longer name here>" then n := n + 2;
        end if;
        if Items /= null and ItemName(1) = "alpha!" then n := n + 10; end if;
      end loop;
      return n;
    end function;
    impure function Missing return integer is
    begin
      if ItemName(2) = "x" then return 1; end if;
      return 0;
    end function;
    impure function Short return integer is
      variable s5 : string(1 to 5);
    begin
      s5 := GetName;
      return character'pos(s5(5));
    end function;
  end protected body;
  shared variable sv : names;
begin
  process
    variable l : line;
    variable n : integer := 0;
  begin
    for i in 1 to 400 loop
      if i = 3 then sv.SetName("alpha"); end if;
      if i = 200 then sv.SetName("longer name here"); end if;
      if i = 300 then sv.SetName(""); end if;
      n := n + sv.Score(50);
      if i mod 50 = 0 then
        write(l, integer'image(i) & " " & integer'image(n) & " " & sv.Tagged);
        writeline(output, l);
      end if;
    end loop;
    if which = 1 then
      sv.SetName("beta");
      n := sv.Missing;
    elsif which = 2 then
      sv.SetName("alpha");
      write(l, integer'image(sv.Short));
      writeline(output, l);
      sv.SetName("longer name here");
      n := sv.Short;
    end if;
    wait;
  end process;
end architecture;
