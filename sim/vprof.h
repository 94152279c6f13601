#pragma once
// The execution profiler (`VEXA_VPROF`): per thread, wall-clock time charged to the unit of code
// running (interpreted code, a process's loop, the kernel), and its report on standard error.
//
// With the profiler off every operation costs one test of a per-thread flag.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vexa::sim {

// What is being charged: a unit's address, a process's, or the kernel (1). 0: nothing.
using ProfileKey = uint64_t;
inline constexpr ProfileKey kKernelProfileKey = 1;

namespace vprof_detail {
// A borrowed maker of an entry name, called only when the entry is created.
struct NameMaker {
    const void* ctx;
    std::string (*make)(const void*);
};
// -1 not read yet, 0 off, 1 on, 2 on in the mode that splits units by process.
inline thread_local int8_t mode = -1;
int8_t read_mode();
void enter(ProfileKey key, NameMaker name);
void sample(ProfileKey key);
void set_process(ProfileKey key, std::string_view name);
void end_activation();
}  // namespace vprof_detail

// The profiler's mode on this thread: 0 off, 1 on, 2 split by process.
inline int8_t vprof_mode() {
    const int8_t m = vprof_detail::mode;
    if (m >= 0) [[likely]]
        return m;
    return vprof_detail::read_mode();
}
inline bool vprof_on() {
    return vprof_mode() != 0;
}

// Charges the time since the last mark to the current key and makes `key` current, counting one
// entry; `name` makes the entry's name when the key has none yet.
template <class F>
inline void vprof_enter(ProfileKey key, F&& name) {
    if (!vprof_on()) [[likely]]
        return;
    using Fn = std::remove_reference_t<F>;
    vprof_detail::enter(
        key, {&name, [](const void* c) -> std::string { return (*static_cast<const Fn*>(c))(); }});
}
// Charges the time since the last mark and makes `key` current again, counting nothing.
inline void record_profile_sample(ProfileKey key) {
    if (!vprof_on()) [[likely]]
        return;
    vprof_detail::sample(key);
}
// The key being charged (0 with the profiler off).
ProfileKey vprof_current();
// The running process, for the mode that splits units by process.
inline void vprof_set_process(ProfileKey key, std::string_view name) {
    if (vprof_mode() != 2) [[likely]]
        return;
    vprof_detail::set_process(key, name);
}
// The end of a process activation: the time goes to the kernel from here on.
inline void vprof_end_activation() {
    if (!vprof_on()) [[likely]]
        return;
    vprof_detail::end_activation();
}

// The report rows on standard error, when the profiler is on for this thread.
void print_vprof_report();

// Reads `VEXA_VPROF_ROWS`' value: an unsigned decimal with an optional leading '+'; unset,
// empty, invalid or too large gives 60.
uint64_t parse_vprof_rows(std::optional<std::string_view> text);
// The tier of an entry name: the text after its last '(' without the closing parentheses.
std::string_view vprof_tier(std::string_view name);

}  // namespace vexa::sim
