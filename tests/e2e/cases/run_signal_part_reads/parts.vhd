-- Parts of one signal read in one cycle through signal parameters: each read gives its own part.
entity t is end entity;
architecture a of t is
  type vec is array (natural range <>) of integer;
  signal x : vec(0 to 2) := (10, 20, 30);
  procedure show(signal p, q : in integer) is
  begin
    report integer'image(p) & " " & integer'image(q);
  end procedure;
  procedure show_slices(signal p, q : in vec) is
  begin
    report integer'image(p'length) & " " & integer'image(p'left) & " " & integer'image(p(p'left)) &
           " " & integer'image(q(q'right));
  end procedure;
begin
  process begin
    show(x(0), x(1));
    show_slices(x(1 to 2), x(0 to 2));
    wait;
  end process;
end architecture;
