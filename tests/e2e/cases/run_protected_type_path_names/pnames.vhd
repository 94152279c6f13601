-- A protected type's 'PATH_NAME and 'INSTANCE_NAME, read inside its own body, name the type
-- where it is declared (a package, an architecture, a process), not the object.
package pk is
  type counter is protected
    procedure show;
  end protected;
end package;
package body pk is
  type counter is protected body
    procedure show is
    begin
      report "package type " & counter'path_name & " " & counter'instance_name;
    end procedure;
  end protected body;
end package body;

entity pnames is
end entity;
architecture a of pnames is
  type local is protected
    procedure show;
  end protected;
  type local is protected body
    procedure show is
    begin
      report "architecture type " & local'path_name & " " & local'instance_name;
    end procedure;
  end protected body;
  shared variable c : work.pk.counter;
  shared variable l : local;
begin
  b: block
    shared variable m : local;
  begin
    p: process
      type inner is protected
        procedure show;
      end protected;
      type inner is protected body
        procedure show is
        begin
          report "process type " & inner'path_name & " " & inner'instance_name;
        end procedure;
      end protected body;
      variable i : inner;
    begin
      c.show;
      l.show;
      m.show;
      i.show;
      wait;
    end process;
  end block;
end architecture;
