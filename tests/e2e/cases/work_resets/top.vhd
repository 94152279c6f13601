library lib2;
use lib2.pkg.all;   -- pkg.vhd went into lib2
use work.pkg.all;   -- and not into work, where this file goes

entity top is
end entity;
