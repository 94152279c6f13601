-- STD.REFLECTION is a package of VHDL-2019: an earlier design has no such package, and is told
-- so at the use clause, not by errors inside the package's own text.
use std.reflection.all;
entity reflection_before_2019 is
end entity;
architecture a of reflection_before_2019 is
begin
end architecture;
