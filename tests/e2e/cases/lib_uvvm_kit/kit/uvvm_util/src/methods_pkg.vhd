use work.types_pkg.all;
package methods_pkg is
  procedure log_msg(msg : string);
end package;
package body methods_pkg is
  procedure log_msg(msg : string) is
  begin
    report greeting & ": " & msg;
  end procedure;
end package body;
