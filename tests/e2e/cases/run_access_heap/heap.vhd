entity heap is end entity;
architecture a of heap is
  type node;
  type node_ptr is access node;
  type node is record value : integer; link : node_ptr; end record;
  type ptr_array is array (0 to 3) of node_ptr;
  type str_ptr is access string;
begin
  p: process
    variable head, q : node_ptr;
    variable arr : ptr_array;
    variable s, t : str_ptr;
    variable sum, freed : integer := 0;
  begin
    for i in 1 to 10 loop head := new node'(i, head); end loop;
    q := head;
    while q /= null loop sum := sum + q.value; q := q.link; end loop;
    report "list sum " & integer'image(sum);
    for i in 1 to 3 loop
      arr(i) := new node'(100 * i, null);
      wait for 1 ns;  -- the collector runs between cycles
    end loop;
    for i in 1 to 1000 loop q := new node'(i, null); end loop;  -- garbage
    wait for 1 ns;
    report "kept " & integer'image(arr(1).value + arr(2).value + arr(3).value);
    while head /= null loop q := head; head := head.link; deallocate(q); freed := freed + 1; end loop;
    report "freed " & integer'image(freed);
    s := new string'("hello"); t := s;
    s(1) := 'j'; s.all(4 to 5) := "ly";
    report t.all;
    deallocate(s);
    report "read after deallocate";
    report t.all;
    wait;
  end process;
end architecture;
