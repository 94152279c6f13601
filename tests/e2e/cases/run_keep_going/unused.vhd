-- The error is in a unit the top does not use.
use work.nothing.all;
entity unused is
end entity;
