use std.env.all;
entity envt is end entity;
architecture a of envt is
begin
  p: process
    variable os : dir_open_status;
    variable cs : dir_create_status;
    variable ds : dir_delete_status;
    variable fs : file_delete_status;
    variable d : directory;
  begin
    report "resolution " & time'image(resolution_limit);
    report "getenv [" & getenv("VEXA_GC") & "] [" & getenv("NO_SUCH_VARIABLE_SET") & "] ["
      & getenv("TOOL_TYPE") & "]";
    report "tool " & tool_name & " " & vhdl_version;
    cs := dir_createdir("top");
    report "create " & dir_create_status'image(cs) & " "
      & dir_create_status'image(dir_createdir("top"));
    dir_createdir("top/a/b", cs);
    report "no parents " & dir_create_status'image(cs);
    dir_createdir("top/a/b", true, cs);
    report "parents " & dir_create_status'image(cs);
    report "items " & boolean'image(dir_itemexists("top")) & " " & boolean'image(dir_itemisdir("top"))
      & " " & boolean'image(dir_itemisfile("top")) & " " & boolean'image(dir_itemexists("none"));
    -- The working folder moves for the design only.
    os := dir_workingdir("top");
    report "workingdir " & dir_open_status'image(os) & " "
      & dir_open_status'image(dir_workingdir("none"));
    report "in " & dir_workingdir;
    cs := dir_createdir("Z");
    cs := dir_createdir("m");
    dir_open(d, ".", os);
    report "open " & dir_open_status'image(os) & " " & integer'image(d.items'length) & " "
      & d.items(0).all & " " & d.items(1).all & " " & d.items(2).all;
    dir_close(d);
    ds := dir_deletedir("a");
    report "delete " & dir_delete_status'image(ds) & " "
      & dir_delete_status'image(dir_deletedir("a", true)) & " "
      & dir_delete_status'image(dir_deletedir("a"));
    fs := dir_deletefile("m");
    report "deletefile " & file_delete_status'image(fs);
    wait;
  end process;
end architecture;
