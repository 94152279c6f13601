-- Procedures that call a reporting procedure and then fail: each report comes once, and the
-- error is the one of the failing statement.
entity handed_give_ups is
  generic (which : integer := 0);
end entity;

architecture a of handed_give_ups is
  subtype small is integer range 0 to 20;
  type int_list is array (natural range <>) of integer;

  procedure say(k : integer) is
    variable t : integer := 0;
  begin
    for j in 1 to k loop
      t := t + j;
    end loop;
    report "say " & integer'image(k) & " " & integer'image(t);
  end procedure;

  -- Range error after the call.
  procedure acc(s : inout small; k : integer) is
  begin
    say(k);
    s := s + k;
  end procedure;

  -- Index error after the call.
  procedure pick(v : int_list; k : integer; s : inout integer) is
  begin
    say(k);
    s := s + v(k);
  end procedure;

  -- An out parameter written before the call, the failure after it.
  procedure both(k : integer; o : out integer; s : inout small) is
  begin
    o := 10 * k;
    say(k);
    s := s + k;
  end procedure;

  -- Calls inside a loop.
  procedure each(n : integer; s : inout small) is
  begin
    for j in 1 to n loop
      say(j);
      s := s + j;
    end loop;
  end procedure;

  -- A division by zero after the call, in a branch.
  procedure ratio(k : integer; d : integer; s : inout integer) is
  begin
    say(k);
    if k > 1 then
      s := s + 100 / d;
    end if;
  end procedure;
begin
  process
    variable v : small := 0;
    variable w : integer := 0;
    variable o : integer := 0;
    constant list : int_list(0 to 3) := (5, 6, 7, 8);
  begin
    for i in 1 to 10 loop
      case which is
        when 0 => acc(v, i);
        when 1 => pick(list, i, w);
        when 2 =>
          both(i, o, v);
          report "o " & integer'image(o) & " v " & integer'image(v);
        when 3 => each(i, v);
        when others => ratio(i, 3 - i, w);
      end case;
    end loop;
    report "done";
    wait;
  end process;
end architecture;
