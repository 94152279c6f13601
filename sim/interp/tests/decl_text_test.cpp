#include <gtest/gtest.h>

#include <algorithm>

#include "sim/interp/decl_text.h"
#include "sim/tests/lower_fixture.h"

namespace vexa::sim {
namespace {

class DeclTexts : public testing::LowerFixture {
protected:
    // The signature texts of every subprogram named `name`.
    std::vector<std::string> signatures(std::string_view name) {
        std::vector<std::string> out;
        auto sym = sema::find_name(db(), name);
        if (!sym) return out;
        for (uint32_t i = 0; i < db().decls.size(); ++i)
            if (db().decls[sema::DeclId(i)].name == *sym &&
                db().decls[sema::DeclId(i)].kind() == sema::DeclKind::Subprogram)
                out.push_back(decl_signature_text(db(), sema::DeclId(i)));
        return out;
    }
    // In a path name, a subprogram has its signature from VHDL-2002 on; VHDL-1993 has the name
    // alone.
    void expect_name_text(sema::VhdlVersion version, const char* want) {
        use_version(version);
        analyse(
            "package p is\n"
            "  function Mixed(A : Bit_Vector; b : natural) return Boolean;\n"
            "end package;\n");
        const sema::DeclId mixed = decl_named("mixed", sema::DeclKind::Subprogram);
        EXPECT_EQ(decl_name_text(db(), mixed), want);
        EXPECT_EQ(decl_signature_text(db(), mixed), "mixed[bit_vector,natural return boolean]");
    }
    static constexpr std::string_view kText =
        "library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;\n"
        "package p is\n"
        "  constant k : integer := 1;\n"
        "  procedure nothing;\n"
        "  function where return string;\n"
        "  function Mixed(A : Bit_Vector; b : natural) return Boolean;\n"
        "end package;\n";
};

TEST_F(DeclTexts, SignatureTexts) {
    analyse(kText);
    auto has = [](const std::vector<std::string>& all, std::string_view want) {
        return std::find(all.begin(), all.end(), want) != all.end();
    };
    EXPECT_TRUE(has(signatures("resize"),
                    "resize[unresolved_signed,natural return unresolved_signed]"));
    EXPECT_TRUE(has(signatures("\"and\""), "\"and\"[std_ulogic,std_ulogic return ux01]"));
    EXPECT_EQ(signatures("nothing"), std::vector<std::string>{"nothing[]"});
    EXPECT_EQ(signatures("where"), std::vector<std::string>{"where[return string]"});
    EXPECT_EQ(signatures("mixed"),
              std::vector<std::string>{"mixed[bit_vector,natural return boolean]"});
    const sema::DeclId k = decl_named("k", sema::DeclKind::Object);
    EXPECT_EQ(decl_signature_text(db(), k), "k");
    EXPECT_EQ(decl_name_text(db(), k), "k");
    const sema::DeclId mixed = decl_named("mixed", sema::DeclKind::Subprogram);
    EXPECT_EQ(decl_name_text(db(), mixed), "mixed[bit_vector,natural return boolean]");
}

TEST_F(DeclTexts, NameTextIn1993IsTheNameAlone) {
    expect_name_text(sema::VhdlVersion::Vhdl1993, "mixed");
}

TEST_F(DeclTexts, NameTextFrom2002HasTheSignature) {
    expect_name_text(sema::VhdlVersion::Vhdl2002, "mixed[bit_vector,natural return boolean]");
}

}  // namespace
}  // namespace vexa::sim
