-- Functions returning byte arrays called by interpreted code: names kept in LINE variables of a
-- protected object (of the bounds `new` gave them), a default name parameter, literals, a
-- constrained result subtype; the callers read the results' bounds.
-- which = 1: a null LINE reached by an interpreted call; 2: a result of another length than the
-- constrained subtype's.
use std.textio.all;
entity byte_result_entry is
  generic (which : natural := 0);
end entity;
architecture a of byte_result_entry is
  subtype word4 is string(11 to 14);
  type names is protected
    procedure SetName(s : string);
    impure function Get(DefaultName : string := "") return string;
    impure function GetName return string;
    impure function Tagged return string;
    procedure Clear;
  end protected;
  type names is protected body
    variable NameVar : line;
    procedure SetName(s : string) is
    begin
      deallocate(NameVar);
      NameVar := new string'(s);
    end procedure;
    impure function Get(DefaultName : string := "") return string is
    begin
      if NameVar = null then
        return DefaultName;
      else
        return NameVar.all;
      end if;
    end function;
    impure function GetName return string is
    begin
      return NameVar.all;
    end function;
    impure function Tagged return string is
    begin
      return Get("anon");
    end function;
    procedure Clear is
    begin
      deallocate(NameVar);
    end procedure;
  end protected body;
  shared variable sv : names;
  -- A package-level wrapper of another object's method.
  impure function NameOf return string is
  begin
    return sv.Get("none");
  end function;
  function pick(k : integer; s : string) return string is
  begin
    if k mod 3 = 0 then return "zero"; end if;
    if k mod 3 = 1 then return s; end if;
    return "two!";
  end function;
  function fixed(k : integer; bad : boolean) return word4 is
  begin
    if bad and k = 207 then return "abc"; end if;
    if k mod 2 = 0 then return "even"; end if;
    return "odd.";
  end function;
  -- A local of run-time length, ascending or descending.
  function digits(k : natural; down : boolean) return string is
    variable r : string(1 to 1 + k mod 7);
    variable q : string(2 + k mod 5 downto 1);
  begin
    for j in r'range loop r(j) := character'val(48 + (k + j) mod 10); end loop;
    if down then
      for j in q'range loop q(j) := character'val(97 + (k + j) mod 26); end loop;
      return q;
    end if;
    return r;
  end function;
  -- Concatenations: the index subtype's bounds, a null one the last part's.
  function joined(a, b : string) return string is
  begin
    return a & b;
  end function;
  function bracket(s : string) return string is
  begin
    return "[" & s & "]";
  end function;
  procedure show(i : integer; tag : string; s : string) is
    variable l : line;
  begin
    if i > 12 and i mod 50 /= 0 then return; end if;
    write(l, integer'image(i) & " ");
    write(l, tag & " " & s & " " & integer'image(s'left) & " " & integer'image(s'right) & " " &
             boolean'image(s'ascending));
    writeline(output, l);
  end procedure;
begin
  process
    variable d : string(5 downto 1) := "hello";
    variable buf : string(1 to 9) := "abcdefghi";
    variable n : integer := 0;
  begin
    for i in 1 to 300 loop
      show(i, "get", sv.Get("default"));
      show(i, "tagged", sv.Tagged);
      show(i, "nameof", NameOf);
      show(i, "pick", pick(i, buf(3 to 3 + i mod 5)));
      show(i, "fixed", fixed(i, which = 2));
      show(i, "digits", digits(i, i mod 4 = 0));
      show(i, "joined", joined(buf(2 to 1 + i mod 3), d(5 downto 6 - i mod 2)));
      show(i, "bracket", bracket(buf(3 to 2 + i mod 4)));
      if i = 2 then sv.SetName(d); end if;
      if i = 5 then sv.SetName(buf(4 to 8)); end if;
      if i = 8 then sv.SetName(""); end if;
      if i = 100 then sv.SetName("later name"); end if;
      if which = 1 and i = 200 then sv.Clear; end if;
      if i > 2 then
        n := n + sv.GetName'length + sv.GetName'left;
      end if;
    end loop;
    report "total " & integer'image(n);
    wait;
  end process;
end architecture;
