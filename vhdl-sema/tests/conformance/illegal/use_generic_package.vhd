-- A use clause cannot name the declarations of an uninstantiated package; its instances and
-- the package itself (by its library) may be named.
package gp is
  generic (n : natural);
  constant size : natural := n;
end package;

package inst is new work.gp generic map (n => 4);

use work.gp.all;
use work.gp.size;
use work.inst.all;
use work.gp;
package client is
  constant k : natural := size;
end package;
