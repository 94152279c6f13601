entity asr is end entity;
architecture a of asr is
  signal s : integer := 4;
begin
  p: process
    variable n : integer := 0;
  begin
    n := -s;
    assert n > 0;
    wait;
  end process;
end architecture;
