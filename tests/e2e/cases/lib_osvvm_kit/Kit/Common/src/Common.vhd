library osvvm;
use osvvm.AlertPkg.all;
package CommonPkg is
  procedure Hello;
end package;
package body CommonPkg is
  procedure Hello is
  begin
    Log("hello from osvvm_common");
  end procedure;
end package body;
