// Re-analysis of a changed file and its dependents: which files are analysed again, and that
// diagnostics, units and live declarations equal those of a fresh analysis of the final texts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-sema/unit_queries.h"

namespace vexa::sema {
namespace {

struct Source {
    std::string path;
    std::string text;
};

const std::vector<Source> kFiles = {
    {"a.vhd", "package pa is\n  constant ca : integer := 1;\nend;\n"},
    {"b.vhd", "package pb is\n  constant cb : integer := work.pa.ca;\nend;\n"},
    {"c.vhd", "entity ec is end;\narchitecture x of ec is\n  constant k : integer := work.pb.cb;\nbegin\nend;\n"},
    {"d.vhd", "entity ed is end;\n"},
    {"f.vhd", "architecture y of ec is\n  signal s : bit;\nbegin\n  s <= '1';\nend;\n"},
};

Design load(const std::vector<Source>& files) {
    Design d = new_design(VhdlVersion::Vhdl2008);
    for (const Source& s : files) add_source_file(d, "work", s.path, s.text, false, VhdlVersion::Vhdl2008);
    return d;
}

FileId file_of(const Design& d, std::string_view path) {
    for (const auto& [f, _] : d.file_order)
        if (d.files.path(f) == path) return f;
    ADD_FAILURE() << "no file " << path;
    return FileId(0);
}

std::vector<std::string> paths(const Design& d, const std::vector<FileId>& files) {
    std::vector<std::string> out;
    for (FileId f : files) out.push_back(d.files.path(f));
    return out;
}

// Everything a user sees of a design, file by file in the order added: diagnostics, the
// library's units, the file's live declarations (name and span), the architectures of ec.
std::string picture(const Design& d) {
    std::string out;
    for (const auto& [f, _] : d.file_order) {
        out += fmt::format("== {}\n", d.files.path(f));
        for (const RecordedDiagnostic& r : d.diagnostics)
            if (r.file == f) out += format_diagnostic(d, r);
        for (DeclId id : live_declarations(d, f)) {
            const Decl& decl = d.db.decls[id];
            out += fmt::format("  {} {}..{}\n", d.db.text(decl.name), decl.span.start, decl.span.end);
        }
    }
    const DesignLibrary& work = d.db.libraries[*find_library(d.db, *d.db.symbols.lookup("work"))];
    std::vector<std::string> units;
    for (const auto& [name, unit] : work.units)
        units.push_back(fmt::format("{}:{}", d.db.text(name), d.files.path(decl_file(d.db, unit))));
    std::sort(units.begin(), units.end());
    out += fmt::format("units {}\n", fmt::join(units, " "));
    if (std::optional<Symbol> ec = d.db.symbols.lookup("ec")) {
        for (DeclId a : library_architectures(d.db, work, *ec))
            out += fmt::format("arch {}\n", d.db.text(d.db.decls[a].name));
    }
    return out;
}

TEST(Reanalysis, AnalysesTheChangedFileAndItsUsersAndMatchesAFreshAnalysis) {
    struct Edit {
        const char* path;
        const char* text;
        std::vector<std::string> analysed;
    };
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        std::vector<Source> extra;  // after the common files
    };
    const Source waiting{"e.vhd", "use work.extra.all;\nentity ee is end;\n"};
    const std::vector<Case> cases = {
        {"a file no other file uses", {{"d.vhd", "entity ed is\nend entity;\n", {"d.vhd"}}}, {}},
        {"the start of a chain of users",
         {{"a.vhd", "package pa is\n  constant ca : integer := 2;\nend;\n", {"a.vhd", "b.vhd", "c.vhd", "f.vhd"}}}, {}},
        {"the end of a chain", {{"c.vhd", "entity ec is end;\n", {"c.vhd", "f.vhd"}}}, {}},
        {"a removed declaration, then put back",
         {{"a.vhd", "package pa is\nend;\n", {"a.vhd", "b.vhd", "c.vhd", "f.vhd"}},
          {"a.vhd", kFiles[0].text.c_str(), {"a.vhd", "b.vhd", "c.vhd", "f.vhd"}}}, {}},
        {"a removed unit", {{"b.vhd", "-- gone\n", {"b.vhd", "c.vhd", "f.vhd"}}}, {}},
        {"two files in a row, one using the other",
         {{"b.vhd", "package pb is\n  constant cb : integer := work.pa.ca + 1;\nend;\n", {"b.vhd", "c.vhd", "f.vhd"}},
          {"a.vhd", "package pa is\n  constant ca : integer := 5;\nend;\n", {"a.vhd", "b.vhd", "c.vhd", "f.vhd"}}}, {}},
        {"a new unit that an undeclared name was waiting for",
         {{"d.vhd", "entity ed is end;\npackage extra is\nend;\n", {"d.vhd", "e.vhd"}}},
         {waiting}},
        {"a file with an error is analysed again at every change",
         {{"c.vhd", kFiles[2].text.c_str(), {"c.vhd", "f.vhd", "e.vhd"}}},
         {waiting}},
        {"an architecture of an entity of another file, edited and broken",
         {{"f.vhd", "architecture y of ec is\nbegin\nend;\n", {"f.vhd"}},
          {"f.vhd", "architecture y of ec is\nbegin\n  s <= '1';\nend;\n", {"f.vhd"}},
          {"f.vhd", kFiles[4].text.c_str(), {"f.vhd"}}}, {}},
        {"a package body in its own file completes the package: both go again with the users",
         {{"bd.vhd", "package body pk is\n  function f return integer is begin return 2; end;\nend;\n",
           {"pk.vhd", "bd.vhd", "us.vhd"}},
          {"bd.vhd", "package body pk is\n  constant d : integer := 1;\nend;\n", {"pk.vhd", "bd.vhd", "us.vhd"}}},
         {{"pk.vhd", "package pk is\n  constant d : integer;\n  function f return integer;\nend;\n"},
          {"bd.vhd", "package body pk is\n  constant d : integer := 1;\n"
                     "  function f return integer is begin return d; end;\nend;\n"},
          {"us.vhd", "entity us is end;\narchitecture a of us is\n  constant k : integer := work.pk.f;\nbegin\nend;\n"}}},
        {"a body of the changed package that names nothing of it",
         {{"pk.vhd", "-- gone\n", {"pk.vhd", "bd.vhd"}}, {"pk.vhd", "package pk is\n  constant d : integer;\nend;\n", {"pk.vhd", "bd.vhd"}}},
         {{"pk.vhd", "package pk is\n  constant d : integer;\nend;\n"},
          {"bd.vhd", "package body pk is\n  constant d : integer := 1;\nend;\n"}}},
        {"one of two architectures in files of their own",
         {{"f.vhd", "architecture y of ec is\nbegin\nend;\n", {"f.vhd"}}},
         {{"g.vhd", "architecture z of ec is\nbegin\nend;\n"}}},
        {"a Verilog file keeps its one refusal and is not taken for a broken file",
         {{"x.v", "module m2; endmodule\n", {"x.v"}}, {"d.vhd", "entity ed is end;\n", {"d.vhd"}}},
         {{"x.v", "module m; endmodule\n"}}},
        {"the entity under that architecture",
         {{"c.vhd", "entity ec is port (p : bit); end;\narchitecture x of ec is\nbegin\nend;\n",
           {"c.vhd", "f.vhd"}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Source> final_texts = kFiles;
        final_texts.insert(final_texts.end(), c.extra.begin(), c.extra.end());
        Design d = load(final_texts);
        for (const Edit& e : c.edits) {
            std::vector<FileId> analysed = reanalyze_file(d, file_of(d, e.path), e.text);
            EXPECT_EQ(paths(d, analysed), e.analysed) << e.path;
            for (Source& s : final_texts)
                if (s.path == e.path) s.text = e.text;
        }
        EXPECT_EQ(picture(d), picture(load(final_texts)));
    }
}

TEST(Reanalysis, ForgottenUnitsAreNotFoundAndOtherFilesKeepTheirDiagnostics) {
    std::vector<Source> files = kFiles;
    files.push_back({"e.vhd", "use work.extra.all;\nentity ee is end;\n"});
    Design d = load(files);
    const FileId e = file_of(d, "e.vhd");
    auto count = [&](FileId f) {
        return std::count_if(d.diagnostics.begin(), d.diagnostics.end(),
                             [&](const RecordedDiagnostic& r) { return r.file == f; });
    };
    const auto e_before = count(e);
    ASSERT_EQ(e_before, 1);
    reanalyze_file(d, file_of(d, "b.vhd"), "");
    const DesignLibrary& work = d.db.libraries[*find_library(d.db, *d.db.symbols.lookup("work"))];
    EXPECT_EQ(work.units.get(*d.db.symbols.lookup("pb")), nullptr);
    EXPECT_EQ(count(e), e_before);
    EXPECT_GT(count(file_of(d, "c.vhd")), 0);
    const NameReferences* refs = d.db.name_references.get(file_of(d, "b.vhd"));
    EXPECT_TRUE(!refs || refs->empty());
}

TEST(Reanalysis, ReferenceAtFindsTheUseUnderAnOffset) {
    Design d = load(kFiles);
    const FileId b = file_of(d, "b.vhd");
    const std::string& text = kFiles[1].text;
    const uint32_t ca = static_cast<uint32_t>(text.find("ca;"));
    struct Case {
        uint32_t offset;
        bool found;
    };
    for (Case k : {Case{ca, true}, Case{ca + 1, true}, Case{ca + 2, false}, Case{0, false}}) {
        std::optional<DeclId> at = reference_at(d.db, b, k.offset);
        ASSERT_EQ(at.has_value(), k.found) << k.offset;
        if (at) {
            EXPECT_EQ(d.db.text(d.db.decls[*at].name), "ca");
        }
    }
    EXPECT_EQ(reference_at(d.db, FileId(999), 0), std::nullopt);
}

}  // namespace
}  // namespace vexa::sema
