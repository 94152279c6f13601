library uvvm_util;
use uvvm_util.methods_pkg.all;
entity tb_use is end entity;
architecture a of tb_use is
begin
  process
  begin
    log_msg("found");
    wait;
  end process;
end architecture;
