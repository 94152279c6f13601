#pragma once
// The compute-loop designs and their C++ references, shared by the benchmark and by the test that
// the references compute what the designs compute. The C++ versions make the checks the VHDL run
// makes (integer overflow, subtype ranges, index ranges, REAL overflow); a failed one aborts.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vexa::bench::compute {

constexpr int64_t kIterations = 1000;  // loop iterations per activation or per C++ round

[[noreturn, gnu::cold]] inline void check_failed() {
    std::fputs("compute loop reference: a check failed\n", stderr);
    std::abort();
}
inline int64_t in_range(int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) check_failed();
    return v;
}
constexpr int64_t kIntLow = -2147483648LL, kIntHigh = 2147483647LL;

// The overflow test runs before the result is read: as arguments of one call, their order of
// evaluation is unspecified.
inline int64_t add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) check_failed();
    return r;
}
inline int64_t mul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) check_failed();
    return r;
}
inline int64_t mod(int64_t a, int64_t b) {
    if (b == 0) check_failed();
    int64_t r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

// Integer and real arithmetic, a small function call, bit_vector rotation and indexing.
inline const char* const kComputeDesign = R"(
entity compute is end entity;
architecture a of compute is
  type int_array is array (0 to 255) of integer;
  function mix(a, b : integer) return integer is
  begin
    return (a * 31 + b) mod 1000003;
  end function;
begin
  p: process
    variable t : int_array := (others => 0);
    variable acc : integer := 0;
    variable x : real := 0.5;
    variable bv : bit_vector(31 downto 0) := x"1234ABCD";
    variable ones : natural := 0;
    variable r : natural := 0;
  begin
    r := r + 1;
    for i in 0 to 999 loop
      t(i mod 256) := mix(t((i + 1) mod 256), i + r);
      acc := (acc + t(i mod 256)) mod 65521;
      x := x * 1.0001 + 0.25;
      if x > 1000.0 then x := x - 1000.0; end if;
      bv := bv rol 3;
      if bv(i mod 32) = '1' then ones := ones + 1; end if;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

struct ComputeState {
    std::array<int64_t, 256> t{};
    int64_t acc = 0;
    double x = 0.5;
    std::array<uint8_t, 32> bv{};  // position order: element 31 first, as the VHDL array
    int64_t ones = 0;
    int64_t r = 0;

    ComputeState() {
        const uint32_t init = 0x1234ABCD;
        for (size_t k = 0; k < 32; ++k) bv[k] = (init >> (31 - k)) & 1;
    }
};

[[gnu::noinline]] inline int64_t mix(int64_t a, int64_t b) {
    return in_range(mod(add(mul(a, 31), b), 1000003), kIntLow, kIntHigh);
}

// One activation of the compute process.
[[gnu::noinline]] inline void compute_round(ComputeState& c) {
    c.r = in_range(add(c.r, 1), 0, kIntHigh);
    for (int64_t i = 0; i <= 999; ++i) {
        const int64_t src = in_range(mod(add(i, 1), 256), 0, 255);
        const int64_t dst = in_range(mod(i, 256), 0, 255);
        c.t[dst] = mix(c.t[src], in_range(add(i, c.r), kIntLow, kIntHigh));
        c.acc = in_range(mod(add(c.acc, c.t[dst]), 65521), kIntLow, kIntHigh);
        c.x = c.x * 1.0001 + 0.25;
        if (std::isinf(c.x)) check_failed();
        if (c.x > 1000.0) c.x -= 1000.0;
        std::array<uint8_t, 32> rotated;
        for (size_t k = 0; k < 32; ++k) rotated[k] = c.bv[(k + 3) % 32];
        c.bv = rotated;
        const int64_t bit = in_range(mod(i, 32), 0, 31);
        if (c.bv[31 - bit] == 1) c.ones = in_range(add(c.ones, 1), 0, kIntHigh);
    }
}

// The compute loop's REAL statements and its element read, without the call, the element store
// and the rotation: what compiled code runs natively in the direct process form.
inline const char* const kRealDesign = R"(
entity real_loop is end entity;
architecture a of real_loop is
begin
  p: process
    variable x : real := 0.5;
    variable bv : bit_vector(31 downto 0) := x"1234ABCD";
    variable ones : natural := 0;
    variable r : natural := 0;
  begin
    r := r + 1;
    for i in 0 to 999 loop
      x := x * 1.0001 + 0.25;
      if x > 1000.0 then x := x - 1000.0; end if;
      if bv((i + r) mod 32) = '1' then ones := ones + 1; end if;
    end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

struct RealState {
    double x = 0.5;
    std::array<uint8_t, 32> bv{};  // position order: element 31 first
    int64_t ones = 0;
    int64_t r = 0;

    RealState() {
        const uint32_t init = 0x1234ABCD;
        for (size_t k = 0; k < 32; ++k) bv[k] = (init >> (31 - k)) & 1;
    }
};

// One activation of the REAL process.
[[gnu::noinline]] inline void real_round(RealState& c) {
    c.r = in_range(add(c.r, 1), 0, kIntHigh);
    for (int64_t i = 0; i <= 999; ++i) {
        c.x = c.x * 1.0001 + 0.25;
        if (std::isinf(c.x)) check_failed();
        if (c.x > 1000.0) c.x -= 1000.0;
        const int64_t bit = in_range(mod(add(i, c.r), 32), 0, 31);
        if (c.bv[31 - bit] == 1) c.ones = in_range(add(c.ones, 1), 0, kIntHigh);
    }
}

// An array fill and sum over local variables.
inline const char* const kArrayDesign = R"(
entity array_loop is end entity;
architecture a of array_loop is
  type int_array is array (natural range <>) of integer;
begin
  p: process
    variable v : int_array(0 to 999);
    variable s : integer := 0;
    variable k : natural := 0;
  begin
    k := k + 1;
    s := 0;
    for i in v'range loop v(i) := i * k mod 7; s := s + v(i); end loop;
    wait for 1 ns;
  end process;
end architecture;
)";

struct ArrayState {
    std::array<int64_t, 1000> v{};
    int64_t s = 0;
    int64_t k = 0;
};

// One activation of the array process.
[[gnu::noinline]] inline void array_round(ArrayState& a) {
    a.k = in_range(add(a.k, 1), 0, kIntHigh);
    a.s = 0;
    for (int64_t i = 0; i <= 999; ++i) {
        a.v[static_cast<size_t>(i)] = in_range(mod(mul(i, a.k), 7), kIntLow, kIntHigh);
        a.s = in_range(add(a.s, a.v[static_cast<size_t>(i)]), kIntLow, kIntHigh);
    }
}

}  // namespace vexa::bench::compute
