#include "vhdl-sema/libraries/builtin_sources.h"

#include <algorithm>
#include <array>

#include "vhdl-sema/libraries/embedded_texts.h"

namespace vexa::sema {

using syntax::VhdlVersion;

namespace {

struct RowSpec {
    std::string_view library, unit, decl_path, body_path;
};

constexpr RowSpec kMainRows[] = {
    {"std", "standard", "std/standard.vhdl", ""},
    {"std", "textio", "std/textio.vhdl", ""},
    {"std", "env", "std/env.vhdl", ""},
    {"std", "reflection", "std/reflection.vhdl", ""},
    {"ieee", "std_logic_1164", "ieee/std_logic_1164.vhdl", "ieee/std_logic_1164-body.vhdl"},
    {"ieee", "numeric_std", "ieee/numeric_std.vhdl", "ieee/numeric_std-body.vhdl"},
    {"ieee", "numeric_bit", "ieee/numeric_bit.vhdl", "ieee/numeric_bit-body.vhdl"},
    {"ieee", "numeric_std_unsigned", "ieee/numeric_std_unsigned.vhdl",
     "ieee/numeric_std_unsigned-body.vhdl"},
    {"ieee", "numeric_bit_unsigned", "ieee/numeric_bit_unsigned.vhdl",
     "ieee/numeric_bit_unsigned-body.vhdl"},
    {"ieee", "math_real", "ieee/math_real.vhdl", "ieee/math_real-body.vhdl"},
    {"ieee", "math_complex", "ieee/math_complex.vhdl", "ieee/math_complex-body.vhdl"},
    {"ieee", "fixed_float_types", "ieee/fixed_float_types.vhdl", ""},
    {"ieee", "fixed_generic_pkg", "ieee/fixed_generic_pkg.vhdl", "ieee/fixed_generic_pkg-body.vhdl"},
    {"ieee", "fixed_pkg", "ieee/fixed_pkg.vhdl", ""},
    {"ieee", "float_generic_pkg", "ieee/float_generic_pkg.vhdl", "ieee/float_generic_pkg-body.vhdl"},
    {"ieee", "float_pkg", "ieee/float_pkg.vhdl", ""},
    {"ieee", "std_logic_textio", "ieee/std_logic_textio.vhdl", ""},
    {"ieee", "ieee_std_context", "ieee/ieee_std_context.vhdl", ""},
    {"ieee", "ieee_bit_context", "ieee/ieee_bit_context.vhdl", ""},
};

constexpr RowSpec kVhdl93Rows[] = {
    {"ieee", "std_logic_1164", "ieee93/std_logic_1164.vhdl", "ieee93/std_logic_1164-body.vhdl"},
    {"ieee", "numeric_std", "ieee93/numeric_std.vhdl", "ieee93/numeric_std-body.vhdl"},
    {"ieee", "numeric_bit", "ieee93/numeric_bit.vhdl", "ieee93/numeric_bit-body.vhdl"},
};

constexpr RowSpec kLegacyRows[] = {
    {"ieee", "std_logic_arith", "legacy/std_logic_arith.vhdl", ""},
    {"ieee", "std_logic_unsigned", "legacy/std_logic_unsigned.vhdl", ""},
    {"ieee", "std_logic_signed", "legacy/std_logic_signed.vhdl", ""},
    {"ieee", "std_logic_misc", "legacy/std_logic_misc.vhdl", "legacy/std_logic_misc-body.vhdl"},
};

constexpr RowSpec kLegacyTextioRows[] = {
    {"ieee", "std_logic_textio", "legacy/std_logic_textio.vhdl", ""},
};

std::string_view embedded_text(std::string_view path) {
    if (path.empty()) return {};
    auto texts = embedded_texts();
    auto it = std::lower_bound(texts.begin(), texts.end(), path,
                               [](const EmbeddedText& t, std::string_view p) { return t.path < p; });
    return it != texts.end() && it->path == path ? it->text : std::string_view();
}

template <size_t N>
std::vector<BuiltinPackage> make_rows(const RowSpec (&specs)[N]) {
    std::vector<BuiltinPackage> rows;
    for (const RowSpec& s : specs)
        rows.push_back({s.library, s.unit, s.decl_path, embedded_text(s.decl_path), s.body_path,
                        embedded_text(s.body_path)});
    return rows;
}

struct Tables {
    std::array<std::vector<BuiltinPackage>, 4> rows{make_rows(kMainRows), make_rows(kVhdl93Rows),
                                                    make_rows(kLegacyRows),
                                                    make_rows(kLegacyTextioRows)};
};

const Tables& tables() {
    static const Tables t;
    return t;
}

const BuiltinPackage* find_row(BuiltinTable table, std::string_view library,
                               std::string_view unit) {
    for (const BuiltinPackage& row : builtin_table(table))
        if (row.library == library && row.unit == unit) return &row;
    return nullptr;
}

bool before_2008(VhdlVersion v) {
    return v == VhdlVersion::Vhdl1993 || v == VhdlVersion::Vhdl2002;
}

bool is_legacy_unit(std::string_view unit) {
    return unit == "std_logic_misc" || unit == "std_logic_arith" || unit == "std_logic_signed" ||
           unit == "std_logic_textio" || unit == "std_logic_unsigned";
}

}  // namespace

std::span<const BuiltinPackage> builtin_table(BuiltinTable table) {
    return tables().rows[static_cast<size_t>(table)];
}

std::optional<VhdlVersion> builtin_first_version(std::string_view library, std::string_view unit) {
    if (library != "std") return std::nullopt;
    if (unit == "reflection") return VhdlVersion::Vhdl2019;
    if (unit == "env") return VhdlVersion::Vhdl2008;
    return std::nullopt;
}

std::optional<BuiltinChoice> choose_builtin_row(VhdlVersion version, std::string_view library,
                                                std::string_view unit) {
    const BuiltinPackage* row = nullptr;
    if (before_2008(version) && library == "ieee") {
        if (unit == "std_logic_1164" || unit == "numeric_std" || unit == "numeric_bit")
            row = find_row(BuiltinTable::Vhdl93, library, unit);
        else if (unit == "std_logic_textio")
            row = find_row(BuiltinTable::LegacyTextio, library, unit);
    }
    if (!row) row = find_row(BuiltinTable::Main, library, unit);
    if (!row && library == "ieee" &&
        (unit == "std_logic_arith" || unit == "std_logic_unsigned" ||
         unit == "std_logic_signed" || unit == "std_logic_misc"))
        row = find_row(BuiltinTable::Legacy, library, unit);
    if (!row || row->decl_text.empty()) return std::nullopt;
    if (auto first = builtin_first_version(library, unit); first && version < *first)
        return std::nullopt;

    BuiltinChoice choice{row, version, false, version == VhdlVersion::Vhdl2019};
    if (before_2008(version)) {
        if (row->decl_path.starts_with("ieee93/") || is_legacy_unit(row->unit))
            choice.keep_all_lines = true;
        else
            choice.version = VhdlVersion::Vhdl2008;
    }
    return choice;
}

namespace {

// One kind of version marker: a line ending in `line_mark`, or a block between lines beginning
// with `start` and `end`.
struct Marker {
    std::string_view line_mark, start, end;
};

constexpr Marker kBefore2008{"--!V08", "--START-!V08", "--END-!V08"};
constexpr Marker kFrom2019{"--V19", "--START-V19", "--END-V19"};

}  // namespace

std::string prepare_builtin_text(bool keep_all_lines, std::string_view text, bool keep_2019_lines) {
    if (keep_all_lines && keep_2019_lines) return std::string(text);
    std::vector<Marker> markers;
    if (!keep_all_lines) markers.push_back(kBefore2008);
    if (!keep_2019_lines) markers.push_back(kFrom2019);
    std::string out;
    out.reserve(text.size());
    const Marker* in_block = nullptr;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = nl == std::string_view::npos ? text : text.substr(0, nl + 1);
        text.remove_prefix(line.size());
        size_t keep = line.find_last_not_of(" \t\n\r\f");
        std::string_view trimmed = keep == std::string_view::npos ? std::string_view()
                                                                  : line.substr(0, keep + 1);
        std::string_view tail = line.substr(trimmed.size());
        bool drop = false;
        if (in_block) {
            drop = true;
            if (trimmed.starts_with(in_block->end)) in_block = nullptr;
        } else {
            for (const Marker& m : markers) {
                if (trimmed.starts_with(m.start)) {
                    in_block = &m;
                    drop = true;
                } else if (trimmed.ends_with(m.line_mark)) {
                    drop = true;
                }
                if (drop) break;
            }
        }
        out.append(drop ? tail : line);
    }
    return out;
}

std::vector<std::pair<std::string_view, std::string_view>> builtin_library_sources() {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (auto table : {BuiltinTable::Main, BuiltinTable::Vhdl93, BuiltinTable::Legacy,
                       BuiltinTable::LegacyTextio})
        for (const BuiltinPackage& row : builtin_table(table)) {
            if (!row.decl_text.empty()) out.emplace_back(row.decl_path, row.decl_text);
            if (!row.body_text.empty()) out.emplace_back(row.body_path, row.body_text);
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
    return out;
}

}  // namespace vexa::sema
