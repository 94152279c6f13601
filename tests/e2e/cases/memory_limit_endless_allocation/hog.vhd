-- Keeps every node it allocates, forever: only --max-memory stops the run.
entity hog is end entity;
architecture a of hog is
  type node;
  type ptr is access node;
  type node is record
    data : bit_vector(1 to 1000000);
    next_node : ptr;
  end record;
begin
  process
    variable head, n : ptr;
  begin
    loop
      n := new node;
      n.next_node := head;
      head := n;
      wait for 1 ns;
    end loop;
  end process;
end architecture;
