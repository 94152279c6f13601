-- String utilities whose locals are sized by maximum/minimum and whose returns differ in length.
entity lengths is end entity;
architecture a of lengths is
  type align is (left, right, center);
  function fill(c : character; w : natural) return string is
    variable r : string(1 to maximum(1, w));
  begin
    if w = 0 then return ""; end if;
    for i in 1 to w loop r(i) := c; end loop;
    return r;
  end function;
  function justify(s : string; f : character; amount : natural; how : align := left) return string is
    constant fill_len : integer := maximum(1, amount - s'length);
    constant half : integer := (fill_len + 1) / 2;
    constant pad : string(1 to fill_len) := (others => f);
  begin
    if s'length >= amount then return s; end if;
    case how is
      when left => return s & pad;
      when right => return pad & s;
      when center => return pad(1 to half) & s & pad(half + 1 to fill_len);
    end case;
  end function;
  function head(s : string; k : integer) return string is
    variable r : string(1 to minimum(s'length, 4));
  begin
    for i in r'range loop r(i) := s(s'left + i - 1); end loop;
    r(k) := '*';
    return r;
  end function;
begin
  process
    variable n : integer := 0;
  begin
    for i in 0 to 12 loop
      report "[" & fill('#', i mod 5) & "] [" & justify("ab", '.', i, align'val(i mod 3)) & "] [" &
             justify("abcdef", ' ', 4 + i mod 2, right) & "] [" & head("uvwxyz", 1 + i mod 4) & "]";
    end loop;
    for i in 1 to 300 loop
      n := n + fill('a', i mod 7)'length + justify("xyz", '-', i mod 9, center)'length;
    end loop;
    report integer'image(n) & " " & integer'image(fill('b', 100)'length) & fill('c', 100)(100);
    report head("ab", 3);
    wait;
  end process;
end architecture;
