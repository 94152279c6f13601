-- Aggregates with `others` whose context gives the bounds: constrained targets, constrained
-- parameters, unconstrained interface objects (bounded by their actuals), and elements of an
-- outer aggregate; partially constrained subtypes completed before use.
entity others_contexts is
  port (o : out bit_vector);
end entity;

architecture a of others_contexts is
  type byte_array is array (natural range <>) of bit_vector;
  subtype bytes is byte_array(open)(7 downto 0);
  signal mem : bytes(0 to 3) := (others => (others => '0'));
  subtype nibble is bit_vector(3 downto 0);
  function ones(v : nibble) return natural is
  begin
    return v'length;
  end function;
  procedure clear(signal v : out bit_vector) is
  begin
    v <= (others => '0');
  end procedure;
  signal w : bit_vector(7 downto 0);
  signal a1, a2 : bit;
  signal pair : bit_vector(1 downto 0);
begin
  o <= (others => '1');
  process
    variable n : natural;
  begin
    n := ones((others => '1'));
    clear(w);
    (a1, a2) <= w(1 downto 0);
    (1 downto 0 => pair) <= w(1 downto 0);
    wait;
  end process;
end architecture;
