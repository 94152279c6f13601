// Predefined operators on run-time values: the scalar shortcut of binary nodes, logical operators
// and comparisons on byte vectors, concatenation of strings, and integer and string images.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sim/image.h"
#include "sim/predefined.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"

namespace {

using namespace vexa::sim;
using vexa::sema::PredefOp;
using vexa::sema::TypeId;

const vexa::sema::Design& design() {
    static const vexa::sema::Design d = vexa::sema::new_design(vexa::sema::VhdlVersion::Vhdl2008);
    return d;
}
const vexa::sema::StandardTypes& types() {
    return design().db.standard_types;
}

Value bit_vector(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = (i * 7 + 3) % 2;
    return array_from_bytes(std::move(bytes), 0, Dir::To);
}

// Integer additions and comparisons through the shortcut that binary nodes on scalars take.
void BM_ScalarShortcut(benchmark::State& state) {
    Value acc = Value::of_int(0);
    const Value one = Value::of_int(1);
    for (auto _ : state) {
        acc = *eval_predefined_relation(PredefOp::Add, acc, one, false).value();
        benchmark::DoNotOptimize(eval_predefined_relation(PredefOp::Lt, acc, one, false));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ScalarShortcut);

void BM_RealArithmetic(benchmark::State& state) {
    Value acc = Value::of_real(1.0);
    const Value factor = Value::of_real(1.0000001);
    for (auto _ : state) acc = *eval_arith(PredefOp::Mul, acc, factor, true);
    benchmark::DoNotOptimize(acc);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealArithmetic);

// `xor` of two BIT_VECTORs and `=` of the result, by vector length.
void BM_BitVectorXorEq(benchmark::State& state) {
    StaticPredefHost host(design().db);
    const RunTypes run_types = lower_types(design().db);
    PredefContext ctx{design().db, run_types, host};
    const TypeId bv = *types().bit_vector;
    const TypeId types2[] = {bv, bv};
    const Value a = bit_vector(static_cast<size_t>(state.range(0)));
    const Value b = bit_vector(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const Value args[] = {a, b};
        EvalResult x = eval_predefined(ctx, PredefOp::Xor, {}, args, types2, bv);
        const Value cmp[] = {*x, a};
        benchmark::DoNotOptimize(
            eval_predefined(ctx, PredefOp::Eq, {}, cmp, types2, *types().boolean));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_BitVectorXorEq)->Arg(8)->Arg(64)->Arg(4096);

// A report text built as STRING & INTEGER'IMAGE.
void BM_StringConcatImage(benchmark::State& state) {
    StaticPredefHost host(design().db);
    const RunTypes run_types = lower_types(design().db);
    PredefContext ctx{design().db, run_types, host};
    const TypeId str = *types().string;
    const TypeId integer = *types().integer;
    const TypeId types2[] = {str, str};
    const Value prefix = string_value("the count is now ");
    int64_t n = 0;
    for (auto _ : state) {
        const Value args[] = {prefix,
                              string_value(value_image(design().db, integer, Value::of_int(++n)))};
        benchmark::DoNotOptimize(eval_predefined(ctx, PredefOp::Concat, {}, args, types2, str));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringConcatImage);

// 'IMAGE of a 64-character STRING.
void BM_StringImage(benchmark::State& state) {
    const TypeId str = *types().string;
    const Value s = string_value(std::string(64, 'x'));
    for (auto _ : state) benchmark::DoNotOptimize(composite_image(design().db, str, s));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringImage);

}  // namespace
