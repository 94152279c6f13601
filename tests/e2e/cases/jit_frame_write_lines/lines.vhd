-- WRITELINE and TEE compile in the frame form: to the standard output, to a file the process
-- declares and to one the architecture declares, a LINE written twice giving an empty line;
-- the files are read back. Writing to the process's file once it is closed fails at the call.
use std.textio.all;

entity lines is
end entity;

architecture a of lines is
  signal clk : bit := '0';
  file shared_out : text open write_mode is "shared.txt";
begin
  clk <= not clk after 5 ns when now < 50 ns;

  p : process (clk)
    file own : text open write_mode is "own.txt";
    variable l : line;
    variable n : integer := 3;
  begin
    if clk = '1' and now < 30 ns then
      write(l, string'("out "));
      write(l, n);
      writeline(output, l);
      writeline(output, l);
      write(l, string'("own "));
      write(l, n * 10);
      writeline(own, l);
      write(l, n, left, 4);
      write(l, string'("|"));
      writeline(shared_out, l);
      write(l, string'("tee "));
      write(l, -n);
      tee(output, l);
      assert l'length = 0 report "not emptied" severity failure;
      n := n * 5 - 1;
      if now >= 25 ns then
        file_close(own);
      end if;
    elsif clk = '1' and now > 40 ns then
      write(l, string'("never"));
      writeline(own, l);
    end if;
  end process;

  check : process
    file f : text;
    variable l : line;
  begin
    wait for 40 ns;
    file_close(shared_out);
    file_open(f, "own.txt", read_mode);
    while not endfile(f) loop
      readline(f, l);
      report "own.txt: " & l.all;
    end loop;
    file_close(f);
    file_open(f, "shared.txt", read_mode);
    while not endfile(f) loop
      readline(f, l);
      report "shared.txt: " & l.all;
    end loop;
    wait;
  end process;
end architecture;
