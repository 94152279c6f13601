// WRITELINE and TEE from the direct form of procedures and methods: a LINE parameter or local
// written to a package's file as the code's last operation, and LINEs passed on to a package's
// procedure. Every row runs interpreted, then
// with each unit compiled at its first call (and each runtime call of an entry bailing out in
// turn): what it reports, writes to standard output and to its file must be the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "jit/switches.h"
#include "sim/code.h"
#include "sim/interp/interp.h"
#include "sim/jit/tests/jit_fixture.h"
#include "sim/jit/units.h"
#include "vhdl-sema/db.h"

namespace vexa::sim {
namespace {

using Lines = std::vector<std::string>;

// A row's process body and the units to check by name. Both lists are minimums: a unit outside
// them may be in either state without failing the test.
struct LineCase {
    const char* name;
    // `@LOG@` stands for the log file's path, which is known only when the test runs; `build_case`
    // fills it in.
    const char* stmts;
    // Looked up only in the run without faults, and a unit counts only if its code was also run,
    // not merely compiled.
    Lines compiled;  // units with code that the interpreter entered
    Lines refused;   // units that did not compile
};

// `wline` chooses where a line goes from two flags: to OUTPUT while `opened` is false, to the file
// once it is true, and to both when `mirror` is set too. Each branch ends in its write, with
// nothing after it. `log` alternates by its own counter: an odd `n_lines` goes to `log_file`, an
// even one to OUTPUT. The first call therefore already needs the file open, and rows must call
// `open_log` before `log` or `twice`.
constexpr const char* kLinePackage = R"(
use std.textio.all;
package lines_pkg is
  procedure wline(buf : inout line);
  procedure say(s : string);
  procedure open_log(name : string);
  procedure close_log;
  procedure set_mirror(a : boolean);
  procedure count_after(buf : inout line);
  procedure add_tag(buf : inout line);
  procedure relay(buf : inout line);
  procedure shout(s : string);
  type logger_t is protected
    procedure log(s : string; n : integer);
    procedure note(s : string);
    procedure twice(s : string);
    impure function count return integer;
  end protected;
end package;
package body lines_pkg is
  type flag_t is protected
    procedure set(a : boolean);
    impure function get return boolean;
  end protected;
  type flag_t is protected body
    variable v : boolean := false;
    procedure set(a : boolean) is
    begin
      v := a;
    end procedure;
    impure function get return boolean is
    begin
      return v;
    end function;
  end protected body;
  shared variable opened : flag_t;
  shared variable mirror : flag_t;
  shared variable written : flag_t;
  file log_file : text;
  procedure open_log(name : string) is
  begin
    file_open(log_file, name, write_mode);
    opened.set(true);
  end procedure;
  procedure close_log is
  begin
    if opened.get then
      file_close(log_file);
    end if;
    opened.set(false);
  end procedure;
  procedure set_mirror(a : boolean) is
  begin
    mirror.set(a);
  end procedure;
  procedure wline(buf : inout line) is
  begin
    if not opened.get then
      writeline(output, buf);
    elsif mirror.get then
      tee(log_file, buf);
    else
      writeline(log_file, buf);
    end if;
  end procedure;
  procedure say(s : string) is
    variable buf : line;
  begin
    write(buf, s);
    wline(buf);
  end procedure;
  -- Code after the write: the interpreter makes it.
  procedure count_after(buf : inout line) is
  begin
    writeline(output, buf);
    written.set(true);
  end procedure;
  -- A null LINE comes back as an empty one.
  procedure relay(buf : inout line) is
  begin
    wline(buf);
  end procedure;
  procedure add_tag(buf : inout line) is
  begin
    write(buf, string'("tag "));
  end procedure;
  -- A LINE procedure in the middle: the interpreter makes the call.
  procedure shout(s : string) is
    variable buf : line;
  begin
    add_tag(buf);
    write(buf, s);
    wline(buf);
  end procedure;
  type logger_t is protected body
    variable tag : line;
    variable n_lines : integer := 0;
    procedure log(s : string; n : integer) is
      variable buf : line;
    begin
      n_lines := n_lines + 1;
      write(buf, s);
      write(buf, string'(" = "));
      write(buf, n);
      if n_lines mod 2 = 0 then
        writeline(output, buf);
      else
        writeline(log_file, buf);
      end if;
    end procedure;
    procedure note(s : string) is
      variable buf : line;
    begin
      if tag = null then
        tag := new string'("note");
      end if;
      write(buf, tag.all & ": " & s);
      writeline(output, buf);
    end procedure;
    -- A call of its own method: the method needs its undo mark.
    procedure twice(s : string) is
      variable buf : line;
    begin
      log(s, 2);
      write(buf, s);
      writeline(output, buf);
    end procedure;
    impure function count return integer is
    begin
      return n_lines;
    end function;
  end protected body;
end package body;
)";

// In "transcript" each pass sends three lines through `wline`: from the process, from `say` and
// from `relay`. Pass 1 goes to OUTPUT, pass 2 to the file, passes 3 and 4 to both, and passes 5
// and 6 to OUTPUT again, so the file ends with 9 lines and OUTPUT with 15. In "method local" calls
// 1, 3 and 5 go to the file and 2 and 4 to OUTPUT.
const LineCase kLineCases[] = {
    // A LINE parameter to OUTPUT, to a file opened and closed while running, and to both.
    {"transcript", R"(
    for i in 1 to 6 loop
      if i = 2 then open_log("@LOG@"); end if;
      if i = 3 then set_mirror(true); end if;
      if i = 5 then close_log; set_mirror(false); end if;
      write(l, string'("step "));
      write(l, i);
      wline(l);
      report "left " & integer'image(l'length);
      say("said " & integer'image(i));
      deallocate(l);
      relay(l);
      report "relayed " & boolean'image(l = null);
    end loop;)",
     {"relay", "say", "wline"},
     {}},
    // A method's LINE local, to OUTPUT and to the file.
    {"method local", R"(
    open_log("@LOG@");
    for i in 1 to 5 loop
      lg.log("n", i);
      report "count " & integer'image(lg.count);
    end loop;
    close_log;)",
     {"log"},
     {}},
    // Writes followed by more code, one through the object's own LINE, one in a method that
    // calls its own method: the interpreter makes those.
    {"refused", R"(
    for i in 1 to 3 loop
      write(l, i);
      count_after(l);
      lg.note("x" & integer'image(i));
      shout("s" & integer'image(i));
    end loop;
    open_log("@LOG@");
    lg.twice("t");
    close_log;)",
     {},
     {"count_after", "note", "shout", "twice"}},
};

// Adds to the fixture a log file next to the reports and a look into the interpreter's table of
// compiled units. A case is used in the order `build_case`, `outputs`, `units`, as the table is
// filled while the design runs.
class MethodLines : public testing::JitFixture {
protected:
    // The design writes to this path and `outputs` reads it back, so both must take it from here.
    // All cases and runs share the one file.
    std::string log_path() const {
        return (std::filesystem::path(::testing::TempDir()) / "vexa_method_lines.txt").string();
    }
    void build_case(const LineCase& c) {
        std::string stmts = c.stmts;
        // Replaces every placeholder, searching from the start each time; this ends because the
        // path put in does not itself contain `@LOG@`.
        for (size_t at = stmts.find("@LOG@"); at != std::string::npos; at = stmts.find("@LOG@"))
            stmts.replace(at, 5, log_path());
        // Without this, a run that failed to write its file could be compared against the text the
        // run before it left there, and pass.
        std::filesystem::remove(log_path());
        build(fmt::format("{}\nuse std.textio.all;\nuse work.lines_pkg.all;\nentity top is end entity;\n"
                          "architecture a of top is\n  shared variable lg : logger_t;\nbegin\n"
                          "  p: process\n    variable l : line;\n  begin\n{}\n    wait;\n  end process;\n"
                          "end architecture;\n",
                          kLinePackage, stmts),
              {"p"});
    }
    // The reports, what went to standard output and what the file holds.
    Lines outputs() {
        ::testing::internal::CaptureStdout();
        // The result is the report lines followed by exactly two more entries, standard output and
        // then the file's text. The test counts on that order when it looks at the last two.
        Lines out = run();
        // Pushes out text still held in the C library's buffer before the capture is read.
        std::fflush(stdout);
        out.push_back(::testing::internal::GetCapturedStdout());
        // If the run never created the file, the stream fails to open and the entry is an empty
        // string, so the result keeps its shape.
        std::ifstream f(log_path());
        std::stringstream text;
        text << f.rdbuf();
        out.push_back(text.str());
        return out;
    }
    // Gives the names of subprograms that were compiled and run, or, for false, of those marked as
    // never to compile. A unit in another state, or compiled but not yet run, is in neither list.
    Lines units(bool compiled) const {
        Lines names;
        // No table means that no unit was recorded, which gives an empty list.
        if (!interp_->jit_units) return names;
        const sema::Db& db = *interp_->db;
        for (const auto& [key, f] : interp_->jit_units->functions) {
            const auto* code = static_cast<const Code*>(key.first);
            // Code that belongs to no subprogram has no declaration to take a name from.
            if (!code->subprogram) continue;
            if (compiled ? f.state == FunctionUnitState::State::Compiled && f.runs > 0
                         : f.state == FunctionUnitState::State::Never)
                names.emplace_back(db.text(db.decls[*code->subprogram].name));
        }
        return names;
    }
};

// Takes the interpreter's outputs once per case, then repeats the case with compiled units for
// fault 0, meaning none, and for faults 1 to 8. Each repeat must give the same reports, standard
// output and file, so a bail-out that lost a line or wrote it twice would show.
TEST_F(MethodLines, LinesWrittenFromCompiledCodeMatchTheInterpreter) {
    for (const LineCase& c : kLineCases) {
        jit::JitSettings off;
        off.enabled = false;
        use(off);
        build_case(c);
        const Lines want = outputs();
        // Guards against an empty comparison: at least one of standard output and the file must
        // hold text, or the runs below would agree without having written anything.
        EXPECT_FALSE(want.back().empty() && want[want.size() - 2].empty()) << c.name;
        for (uint32_t fault = 0; fault <= 8; ++fault) {
            SCOPED_TRACE(fmt::format("{} (fault {})", c.name, fault));
            jit::JitSettings s;
            s.hot = 0;
            s.background = false;
            s.fault = fault;
            // Leaves the process itself to the interpreter, so that the interpreter makes the
            // calls and enters each procedure's or method's own code.
            s.skip = {"p"};
            use(s);
            // Built again for every fault, so that the file, the flags and the `n_lines` counter
            // start afresh; an odd count left over would swap the targets of `log`.
            build_case(c);
            EXPECT_EQ(outputs(), want);
            // Which units compiled and ran is checked only without a fault; under one, just the
            // outputs have to match.
            if (fault != 0) continue;
            const Lines ran = units(true), never = units(false);
            for (const std::string& n : c.compiled)
                EXPECT_TRUE(std::find(ran.begin(), ran.end(), n) != ran.end()) << n;
            // A refused unit must be marked as never to compile; merely not having been compiled
            // yet is not enough.
            for (const std::string& n : c.refused)
                EXPECT_TRUE(std::find(never.begin(), never.end(), n) != never.end()) << n;
        }
    }
    // Every build removes the file the run before it left, so only the last run's remains to be
    // deleted here.
    std::filesystem::remove(log_path());
}

}  // namespace
}  // namespace vexa::sim
