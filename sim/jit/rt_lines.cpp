/*
 * Lets compiled code write, read and deallocate LINE objects of the interpreter's heap while a log
 * for each thread remembers how to undo it. A mark records the current sizes of the log's lists,
 * and later writes and deallocations add entries behind it. Going back to a mark unwinds to those
 * sizes; keeping it closes the mark, and at the outermost one also carries out the postponed frees
 * and empties the log. Changing or deallocating an existing LINE therefore needs an open mark, and
 * without one the operation bails out.
 */
#include "sim/jit/rt_lines.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "jit/rt_context.h"
#include "jit/runtime_symbols.h"
#include "sim/code.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/textio.h"
#include "sim/jit/rt_paths.h"
#include "sim/jit/runtime.h"

using vexa::jit::RtContext;
using namespace vexa::sim;

namespace {

// What compiled code changed in LINEs since the outermost open mark: texts as they were before
// the first write, objects it made, objects it deallocated (freed at the outermost return).
struct LineLog {
    std::vector<std::pair<uint64_t, Value>> saved;
    std::vector<uint64_t> made;
    std::vector<uint64_t> frees;
    std::vector<std::array<uint32_t, 3>> marks;  // the sizes above at each open mark
};
// Nested calls on a thread share this one log, and their marks split it into sections.
thread_local LineLog t_lines;
// Tells a mark from other words: back and keep ignore a word without this bit.
constexpr uint64_t kMarkBit = uint64_t{1} << 63;

// The exported functions are noexcept, so an exception passing out of one would end the program;
// here it is kept as the run's fault instead.
template <class F>
uint64_t logged(RtContext* ctx, F&& f) noexcept {
    try {
        if (runtime_fault_injected(ctx)) return 0;
        return f(runtime_state(ctx).exec->interp);
    } catch (...) {
        return runtime_keep_fault(ctx);
    }
}

bool made_here(uint64_t key) { return std::find(t_lines.made.begin(), t_lines.made.end(), key) != t_lines.made.end(); }

// A key whose object is already gone is skipped, so a key still listed in `made` after an early
// free does no harm.
void free_key(Interp& interp, uint64_t key) {
    if (!access_object_slot(interp, key)) return;
    Value v = Value::access_of_key(key);
    (void)deallocate_access(interp, v);
}

uint64_t word_of(const Value& line) {
    const std::optional<uint64_t> key = line.is_access() ? line.access_key() : std::nullopt;
    return key ? *key : static_cast<uint64_t>(kNullLine);
}

}  // namespace

namespace vexa::sim {

void add_line_log_rows(jit::RuntimeSymbols& s) {
    auto row = [&](OpKind op, const char* name, auto* fn) {
        s.table.push_back({static_cast<uint8_t>(op), name, reinterpret_cast<uint64_t>(fn)});
    };
    row(OpKind::LineMark, "vexa_rt_line_mark", &vexa_rt_line_mark);
    row(OpKind::LineBack, "vexa_rt_line_back", &vexa_rt_line_back);
    row(OpKind::LineKeep, "vexa_rt_line_keep", &vexa_rt_line_keep);
    row(OpKind::LineAppend, "vexa_rt_line_append", &vexa_rt_line_append);
    row(OpKind::LineDrop, "vexa_rt_line_drop", &vexa_rt_line_drop);
    row(OpKind::LineByte, "vexa_rt_line_byte", &vexa_rt_line_byte);
}

}  // namespace vexa::sim

extern "C" uint64_t vexa_rt_line_mark(RtContext*, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    // Taken before the push, so the low bits are the index of the new entry: with two marks open
    // the word is bit 63 plus 2, and the entry becomes `marks[2]`.
    const uint64_t mark = kMarkBit | t_lines.marks.size();
    t_lines.marks.push_back({static_cast<uint32_t>(t_lines.saved.size()), static_cast<uint32_t>(t_lines.made.size()),
                             static_cast<uint32_t>(t_lines.frees.size())});
    return mark;
}

extern "C" uint64_t vexa_rt_line_back(RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    // The cast drops bit 63 and leaves the index. A mark that was already closed lies past the end
    // and changes nothing.
    const size_t at = static_cast<uint32_t>(mark);
    if (!(mark & kMarkBit) || at >= t_lines.marks.size()) return 0;
    const std::array<uint32_t, 3> sizes = t_lines.marks[at];
    Interp& interp = runtime_state(ctx).exec->interp;
    while (t_lines.saved.size() > sizes[0]) {
        auto& [key, old] = t_lines.saved.back();
        if (Value* o = access_object_slot(interp, key)) *o = std::move(old);
        t_lines.saved.pop_back();
    }
    while (t_lines.made.size() > sizes[1]) {
        free_key(interp, t_lines.made.back());
        t_lines.made.pop_back();
    }
    // These objects were never actually freed, so forgetting their keys is enough to keep them
    // alive.
    t_lines.frees.resize(sizes[2]);
    // Closes this mark together with those opened after it.
    t_lines.marks.resize(at);
    return 0;
}

extern "C" uint64_t vexa_rt_line_keep(RtContext* ctx, uint64_t mark, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    const size_t at = static_cast<uint32_t>(mark);
    if (!(mark & kMarkBit) || at >= t_lines.marks.size()) return 0;
    t_lines.marks.resize(at);
    // An inner mark leaves its entries in the log, because an outer one may still have to undo
    // them.
    if (at != 0) return 0;
    Interp& interp = runtime_state(ctx).exec->interp;
    // Only now can no mark ask for these objects again, so freeing them is final.
    for (const uint64_t key : t_lines.frees) free_key(interp, key);
    t_lines.saved.clear();
    t_lines.made.clear();
    t_lines.frees.clear();
    return 0;
}

extern "C" uint64_t vexa_rt_line_append(RtContext* ctx, uint64_t line, uint64_t src, uint64_t len,
                                        uint64_t justified, uint64_t width, uint64_t) noexcept {
    return logged(ctx, [&](Interp& interp) -> uint64_t {
        const bool null = static_cast<int64_t>(line) < 0;
        Value* o = null ? nullptr : access_object_slot(interp, line);
        if (!null && (!o || !o->is_array() || t_lines.marks.empty())) return runtime_bail(ctx);
        // The first write to an object the call found keeps its text for a give-up.
        if (o && !made_here(line) &&
            std::none_of(t_lines.saved.begin(), t_lines.saved.end(), [&](const auto& s) { return s.first == line; }))
            t_lines.saved.emplace_back(line, *o);
        // A null LINE starts as a null access; the write gives it an object, whose key `word_of`
        // then reads back as the new word.
        Value l = null ? Value::access(std::nullopt) : Value::access_of_key(line);
        // A negative length counts as empty text.
        const auto n = static_cast<int64_t>(len) > 0 ? len : 0;
        const std::string_view codes(reinterpret_cast<const char*>(src), n);
        write_line_text(interp, l, codes, static_cast<int64_t>(justified),
                        std::max<int64_t>(0, static_cast<int64_t>(width)));
        const uint64_t after = word_of(l);
        // Listed as made here, the object is freed by a give-up, needs no saved text on later
        // writes, and can be dropped at once.
        if (null) t_lines.made.push_back(after);
        return after;
    });
}

extern "C" uint64_t vexa_rt_line_drop(RtContext* ctx, uint64_t line, uint64_t, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    return logged(ctx, [&](Interp& interp) -> uint64_t {
        if (static_cast<int64_t>(line) < 0) return static_cast<uint64_t>(kNullLine);
        // A LINE whose object is gone is the interpreter's to report.
        if (!access_object_slot(interp, line) || t_lines.marks.empty()) return runtime_bail(ctx);
        // An object made under the log was unknown to the caller and can go immediately; one the
        // call found must survive until the outermost keep, since a give-up hands it back.
        if (made_here(line)) free_key(interp, line);
        else t_lines.frees.push_back(line);
        return static_cast<uint64_t>(kNullLine);
    });
}

extern "C" uint64_t vexa_rt_line_byte(RtContext* ctx, uint64_t line, uint64_t index, uint64_t, uint64_t, uint64_t,
                                      uint64_t) noexcept {
    return logged(ctx, [&](Interp& interp) -> uint64_t {
        // Reading changes nothing, so no open mark is needed here.
        const Value* o = static_cast<int64_t>(line) < 0 ? nullptr : access_object_slot(interp, line);
        if (!o || !o->is_array() || !o->array().elems.is_bytes()) return runtime_bail(ctx);
        const Array& a = o->array();
        const auto i = static_cast<int64_t>(index);
        // Distance from the left bound: index 3 of `1 to 5` gives 2, and index 5 of `7 downto 0`
        // also gives 2. An index before the left bound comes out negative and is refused below.
        const int64_t pos = a.dir == Dir::To ? i - a.left : a.left - i;
        if (pos < 0 || static_cast<uint64_t>(pos) >= a.length()) return runtime_bail(ctx);
        return a.elems.bytes[static_cast<size_t>(pos)];
    });
}
