-- Methods returning strings to other methods of their object: results of 100, 0 and 4
-- characters, one descending; which = 1 fails on an index inside a method returning a string.
entity method_strings is
  generic (which : natural := 0);
end entity;

architecture a of method_strings is
  type board_t is protected
    procedure set_char(k : natural; c : character);
    impure function caption_text return string;
    impure function no_text return string;
    impure function caption_from(k : natural) return string;
    impure function tail_down return string;
    impure function caption_code(k : natural) return integer;
  end protected;
  type board_t is protected body
    variable count : natural := 0;
    variable caption : string(1 to 100) := (others => 'q');
    procedure set_char(k : natural; c : character) is
    begin
      caption(k) := c;
    end procedure;
    impure function caption_text return string is
    begin
      return caption;
    end function;
    impure function no_text return string is
    begin
      return "";
    end function;
    impure function caption_from(k : natural) return string is
      variable s : string(1 to 4);
    begin
      s := caption(1 to 4);
      s(2) := caption(k);
      return s;
    end function;
    impure function tail_down return string is
      variable s : string(3 downto 1);
    begin
      s := caption(98 to 100);
      return s;
    end function;
    impure function caption_code(k : natural) return integer is
      variable s : string(1 to 100);
      variable e : string(1 to 0);
      variable f : string(1 to 4);
      variable t : string(1 to 3);
    begin
      s := caption_text;
      e := no_text;
      f := caption_from(k);
      t := tail_down;
      count := count + 1;
      return character'pos(s(k)) * 1000 + character'pos(f(2)) + character'pos(t(3)) * 7 + e'length + count -
             character'pos(caption(1));
    end function;
  end protected body;
  shared variable sa : board_t;
begin
  p : process
    variable sum : integer := 0;
  begin
    sa.set_char(3, 'x');
    sa.set_char(100, 'z');
    for i in 1 to 200 loop
      sum := sum + sa.caption_code(i mod 100 + 1);
    end loop;
    report "sum " & integer'image(sum);
    report "text " & sa.caption_from(3) & " " & sa.tail_down & " [" & sa.no_text & "]";
    if which = 1 then
      report integer'image(sa.caption_code(101));
    end if;
    report "done";
    wait;
  end process;
end architecture;
