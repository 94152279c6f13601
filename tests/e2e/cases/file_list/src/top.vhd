library lib1;
use lib1.pkg.all;

entity top is
end entity;
