#pragma once
// The types of package STANDARD, the logic package and a package of test types, analysed once
// through the front end for the whole test program.

#include <string_view>

#include "vhdl-sema/design.h"

namespace vexa::sim::testing {

struct StdTypes {
    sema::Design design;
    // STANDARD
    sema::TypeId boolean, bit, character, integer, natural, real, time, string, bit_vector;
    // ieee.std_logic_1164
    sema::TypeId std_ulogic, std_ulogic_vector;
    // package test_types
    sema::TypeId color, small_int, int_vec, real_vec, time_vec, rec, str2, str_vec, down_bits,
        null_int, quote_enum, weight;

    const sema::Db& db() const { return design.db; }
};

// Analysed on first use; the tests only read it.
const StdTypes& std_types();

}  // namespace vexa::sim::testing
