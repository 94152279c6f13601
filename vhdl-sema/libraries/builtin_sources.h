#pragma once
// The built-in library sources: the tables of std and ieee packages whose texts are embedded in
// the program, the choice of a text and of its analysis version for a requested unit, the
// masking of lines meant for versions before VHDL-2008, and the list that `--write-libraries`
// writes out.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vhdl-syntax/token.h"

namespace vexa::sema {

// One row of a table. A text that is not embedded (yet) is empty; its unit is then unknown.
struct BuiltinPackage {
    std::string_view library;
    std::string_view unit;
    std::string_view decl_path;
    std::string_view decl_text;
    std::string_view body_path;  // empty when the unit has no separate body file
    std::string_view body_text;
};

enum class BuiltinTable : uint8_t { Main = 0, Vhdl93 = 1, Legacy = 2, LegacyTextio = 3 };

// The rows of one table, in search order.
std::span<const BuiltinPackage> builtin_table(BuiltinTable table);

// What loading a unit reads: the row, the version its texts are analysed at, whether lines
// marked for versions before VHDL-2008 stay, and whether lines marked for VHDL-2019 stay.
struct BuiltinChoice {
    const BuiltinPackage* row = nullptr;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2008;
    bool keep_all_lines = false;
    bool keep_2019_lines = false;
};

// The version a built-in unit came with, when later than VHDL-1993: earlier designs have no
// such unit.
std::optional<syntax::VhdlVersion> builtin_first_version(std::string_view library,
                                                         std::string_view unit);

// The row for a unit of a built-in library, for a design of `version`; none when no table has
// it (or its declaration text is absent).
std::optional<BuiltinChoice> choose_builtin_row(syntax::VhdlVersion version,
                                                std::string_view library, std::string_view unit);

// The text to register: unchanged with `keep_all_lines`, else with each line that ends in
// "--!V08", and each block from "--START-!V08" to "--END-!V08", reduced to its line break.
// Without `keep_2019_lines`, each line that ends in "--V19", and each block from "--START-V19"
// to "--END-V19", is reduced the same way: std.env declares its VHDL-2019 additions so, and a
// design before VHDL-2019 sees the VHDL-2008 package.
std::string prepare_builtin_text(bool keep_all_lines, std::string_view text,
                                 bool keep_2019_lines = true);

// Every embedded text of the tables as (relative path, text), sorted by path, once each.
std::vector<std::pair<std::string_view, std::string_view>> builtin_library_sources();

}  // namespace vexa::sema
