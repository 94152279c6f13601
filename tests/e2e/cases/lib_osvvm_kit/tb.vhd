library osvvm_common;
use osvvm_common.CommonPkg.all;
entity tb is end entity;
architecture a of tb is
begin
  process begin Hello; wait; end process;
end architecture;
