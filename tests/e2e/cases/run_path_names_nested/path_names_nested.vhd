entity nested is end entity;
architecture rtl of nested is
  signal ts : bit;
  function af(x : integer) return integer is
    variable av : integer;
  begin
    report "af.av path " & av'path_name;
    report "af.av inst " & av'instance_name;
    report "af.x path " & x'path_name;
    return x;
  end function;
  type rec is record a : integer; end record;
begin
  b: block
    signal bs : bit;
  begin
    g: for i in 3 to 3 generate
      bp: process
        variable bv : integer;
        procedure pr is
        begin
          for j in 1 to 1 loop
            report "pr.j path " & j'path_name;
          end loop;
        end procedure;
      begin
        report "ts path " & ts'path_name;
        report "ts inst " & ts'instance_name;
        report "bs path " & bs'path_name;
        report "g path " & g'path_name;
        report "i inst " & i'instance_name;
        report "b path " & b'path_name;
        report "b inst " & b'instance_name;
        report "bp inst " & bp'instance_name;
        report "rtl path " & rtl'path_name;
        report "nested inst " & nested'instance_name;
        report "rec path " & rec'path_name;
        report "af path " & af'path_name;
        report "af() " & integer'image(af(1));
        report "bv simple " & bv'simple_name;
        l: for k in 1 to 1 loop
          report "k path " & k'path_name;
          report "l path " & l'path_name;
        end loop;
        pr;
        wait;
      end process;
    end generate;
  end block;
end architecture;
