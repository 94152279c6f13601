-- A string local of 2**31-1 elements whose initial value has another length: the declaration
-- fails on the length at once, compiled or interpreted, without building the value.
entity huge is end entity;
architecture a of huge is
begin
  p: process
    variable s : string(1 to 2147483647) := "abcd";
  begin
    report s(1 to 2);
    wait;
  end process;
end architecture;
