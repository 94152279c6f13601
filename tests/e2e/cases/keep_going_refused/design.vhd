-- The error is in the file of the top: elaboration refuses the top.
use work.nothing.all;
entity unused is
end entity;

entity tb is
end entity;
