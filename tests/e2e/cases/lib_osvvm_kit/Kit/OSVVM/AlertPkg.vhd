package AlertPkg is
  procedure Log(msg : string);
end package;
package body AlertPkg is
  procedure Log(msg : string) is
  begin
    report "%% " & msg;
  end procedure;
end package body;
