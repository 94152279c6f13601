entity sig_attrs is end entity;
architecture a of sig_attrs is
  signal s : integer := 0;
  signal v : bit_vector(3 downto 0) := "0000";
  signal r : real := 0.5;
begin
  stim: process
  begin
    report "start driving=" & boolean'image(s'driving) & " driving_value=" & integer'image(s'driving_value);
    wait for 2 ns;
    s <= 1;
    v(2) <= '1';
    report "after assign driving_value=" & integer'image(s'driving_value);
    wait for 0 ns;
    report "next delta driving_value=" & integer'image(s'driving_value) & " v(2)'driving=" & boolean'image(v(2)'driving);
    wait for 3 ns;
    s <= 1;
    r <= 1.5;
    wait for 2 ns;
    s <= 2;
    v <= "1010";
    wait;
  end process;

  watch: process
    procedure show(tag : string) is
    begin
      report tag & ": s'event=" & boolean'image(s'event) & " s'active=" & boolean'image(s'active)
        & " s'last_value=" & integer'image(s'last_value)
        & " s'last_event=" & time'image(s'last_event) & " s'last_active=" & time'image(s'last_active);
      report tag & ": v'event=" & boolean'image(v'event) & " v(2)'event=" & boolean'image(v(2)'event)
        & " v(1)'event=" & boolean'image(v(1)'event) & " v(2)'active=" & boolean'image(v(2)'active)
        & " v(3)'last_event=" & time'image(v(3)'last_event)
        & " v(2)'last_value=" & bit'image(v(2)'last_value)
        & " r'last_value=" & real'image(r'last_value);
    end procedure;
  begin
    show("0 ns");
    wait for 2 ns;
    wait for 0 ns;
    show("2 ns");
    wait for 1 ns;
    show("3 ns");
    wait for 2 ns;
    wait for 0 ns;
    show("5 ns");
    wait for 2 ns;
    wait for 0 ns;
    show("7 ns");
    wait for 1 ns;
    show("8 ns");
    wait;
  end process;
end architecture;
