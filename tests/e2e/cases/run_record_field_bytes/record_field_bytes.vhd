-- Byte-array fields of record variables as operands of vector operations: or-ing responses
-- together, not, xor with an element's field, slices, nested records and an index past the end.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity record_field_bytes is
  generic (bad_at : integer := -1);
end entity;

architecture a of record_field_bytes is
  type rsp_t is record
    data : std_ulogic_vector(31 downto 0);
    ack  : std_ulogic;
  end record;
  type outer_t is record
    tag   : std_ulogic_vector(3 downto 0);
    inner : rsp_t;
  end record;
  constant rsp_zero : rsp_t := ((others => '0'), '0');
  type rsp_arr is array (0 to 3) of rsp_t;
  signal dev : rsp_arr := (others => rsp_zero);
  signal main_rsp : rsp_t := rsp_zero;
  signal sum : integer := 0;
  signal over : integer range 0 to 1 := 0;
begin
  merge: process(dev, over)
    variable tmp_v : rsp_t;
    variable o : outer_t;
    variable all_v : rsp_arr;
  begin
    tmp_v := rsp_zero;
    o := ("1010", rsp_zero);
    all_v := dev;
    for i in 0 to 3 loop
      tmp_v.data := tmp_v.data or dev(i).data;
      tmp_v.ack := tmp_v.ack or dev(i).ack;
      o.inner.data := o.inner.data xor all_v(i + over).data;
    end loop;
    tmp_v.data(15 downto 0) := tmp_v.data(31 downto 16) and not tmp_v.data(15 downto 0);
    o.tag := o.tag xor o.inner.data(3 downto 0);
    main_rsp <= (tmp_v.data xor o.inner.data, tmp_v.ack);
    if o.tag = "0000" then
      report "tag clear";
    end if;
  end process;

  stim: process
  begin
    for k in 0 to 299 loop
      dev(k mod 4).data <= std_ulogic_vector(to_unsigned((k * 2654435) mod 65536, 16)) &
                           std_ulogic_vector(to_unsigned(k * 13, 16));
      dev(k mod 4).ack <= '1' when k mod 3 = 0 else '0';
      if k = bad_at then
        over <= 1;
      end if;
      wait for 1 ns;
    end loop;
    report "sum " & integer'image(sum) & " last " & to_hstring(main_rsp.data);
    wait;
  end process;

  acc: process(main_rsp)
  begin
    sum <= (sum + to_integer(unsigned(main_rsp.data(11 downto 0)))) mod 1000000;
  end process;
end architecture;
