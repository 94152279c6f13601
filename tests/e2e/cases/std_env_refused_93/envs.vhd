-- Package ENV came with VHDL-2008: an earlier design has no such package.
use std.env.all;
entity envs is end entity;
architecture a of envs is
begin
  process
  begin
    std.env.finish;
    wait;
  end process;
end architecture;
