-- Guarded signals need resolved subtypes and static disconnection times; a type conversion is
-- not a signal target.
entity guarded_signals is
end entity;

architecture a of guarded_signals is
  function res(v : bit_vector) return bit is
  begin
    return v(v'left);
  end function;
  subtype rbit is res bit;
  signal unresolved : bit bus;
  signal fine : rbit bus;
  signal held : bit_vector(0 to 1) register;
  signal delay : time := 1 ns;
  disconnect fine : rbit after delay;
  signal bv : bit_vector(0 to 1);
begin
  process
  begin
    bit_vector(bv) <= "00";
    wait;
  end process;
end architecture;
