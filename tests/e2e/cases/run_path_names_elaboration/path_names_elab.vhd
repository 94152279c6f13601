entity model is
  generic (tag : string := "");
end entity;
architecture a of model is
  constant me : string := model'path_name;
  constant mi : string := model'instance_name;
  signal s : bit;
  constant sp : string := s'path_name;
begin
  b: block
    constant bp : string := model'path_name;
    constant bsp : string := s'path_name;
  begin
    process
    begin
      report me & " " & mi & " " & sp & " " & bp & " " & bsp;
      wait;
    end process;
  end block;
end architecture;
entity tb is end entity;
architecture t of tb is
begin
  g: for i in 1 to 2 generate
    m: entity work.model;
  end generate;
end architecture;
