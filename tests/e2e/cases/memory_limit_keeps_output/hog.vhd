-- Over --max-memory the run stops as for a stop request: what it reported is kept (cli/tests/refused_memory_test.sh checks the recordings).
entity hog is end entity;
architecture a of hog is
  type node;
  type ptr is access node;
  type node is record
    data : bit_vector(1 to 1000000);
    next_node : ptr;
  end record;
  signal steps : natural := 0;
begin
  process
    variable head, n : ptr;
  begin
    report "allocating";
    loop
      n := new node;
      n.data := (others => '1');
      n.next_node := head;
      head := n;
      steps <= steps + 1;
      wait for 1 ns;
    end loop;
  end process;
end architecture;
