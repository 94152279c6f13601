-- A loop parameter indexes the actual of a signal parameter: accepted with --compat.
entity signal_param_loop_index is
end entity;

architecture sim of signal_param_loop_index is
  signal s : bit_vector(3 downto 0);
begin
  process
    procedure set (signal t : out bit) is
    begin
      t <= '1';
    end procedure;
  begin
    for i in s'range loop
      set(s(i));
    end loop;
    wait;
  end process;
end architecture;
