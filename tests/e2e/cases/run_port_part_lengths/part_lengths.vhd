-- Actuals of another length than their port: slices, elements of arrays of vectors, record
-- elements and whole records whose elements differ, for in, out, inout and buffer ports.
package p is
  type vrec is record f : bit_vector; g : bit; end record;
  type vecs is array (natural range <>) of bit_vector(3 downto 0);
end package;

entity sub is
  port (x : in bit_vector(2 downto 0); o : out bit_vector(2 downto 0);
        b : inout bit_vector(2 downto 0); f : buffer bit_vector(2 downto 0));
end entity;
architecture a of sub is begin o <= "101"; b <= "011"; f <= "110"; end architecture;

use work.p.all;
entity rsub is port (x : in vrec(f(2 downto 0)); o : out vrec(f(2 downto 0))); end entity;
architecture a of rsub is begin o <= (f => "101", g => '1'); end architecture;

-- Ports of an instance inside an instance whose ports are slices of the top's signals.
entity mid is port (m : in bit_vector(3 downto 0); n : out bit_vector(3 downto 0)); end entity;
architecture a of mid is
begin
  good : entity work.sub port map (x => m(2 downto 0), o => n(3 downto 1), b => open, f => open);
  bad : entity work.sub port map (x => m, o => n, b => open, f => open);
end architecture;

use work.p.all;
entity top is end entity;
architecture a of top is
  type rec is record f : bit_vector(3 downto 0); g : bit_vector(2 downto 0); end record;
  signal s, t, q : bit_vector(7 downto 0);
  signal r : rec;
  signal e : vecs(0 to 3);
  signal v, w : vrec(f(3 downto 0));
begin
  -- Lengths that agree: no error for these.
  ok : entity work.sub port map (x => r.g, o => t(2 downto 0), b => t(5 downto 3), f => r.g);
  u1 : entity work.sub port map (x => s(3 downto 0), o => s(7 downto 4), b => r.f, f => t(7 downto 6));
  u2 : entity work.sub port map (x => e(0), o => e(1), b => e(2), f => e(3));
  u3 : entity work.rsub port map (x => v, o => w);
  u4 : entity work.mid port map (m => q(3 downto 0), n => q(7 downto 4));
end architecture;
