-- Elements and slices of elements of record ports associated with actuals of other lengths,
-- for in and out ports; the element maps whose lengths agree connect.
package rp is
  type rec is record a : bit; b : bit_vector(2 downto 0); end record;
end package;

use work.rp.all;
entity rin is port (u : in rec); end entity;
architecture a of rin is begin end architecture;

use work.rp.all;
entity rout is port (u : out rec); end entity;
architecture a of rout is begin u <= (a => '1', b => "101"); end architecture;

use work.rp.all;
entity top is end entity;
architecture a of top is
  signal s4 : bit_vector(3 downto 0);
  signal s3 : bit_vector(2 downto 0);
  signal t, t1, t2 : bit;
begin
  ok_in : entity work.rin port map (u.a => t, u.b => s3);
  ok_out : entity work.rout port map (u.a => t1, u.b => s3);
  ok_slice : entity work.rin port map (u.a => t, u.b(2) => '0', u.b(1 downto 0) => s4(1 downto 0));
  whole : entity work.rin port map (u.a => t, u.b => s4);
  slice : entity work.rin port map (u.a => t, u.b(2) => '0', u.b(1 downto 0) => s4);
  output : entity work.rout port map (u.a => t2, u.b => s4);
end architecture;
