#include "gui/wave_view/lookups.h"

#include <algorithm>

#include "gui/unicode.h"
#include "gui/wave_view/wave_view.h"
#include "platform/check.h"
#include "wave/format.h"
#include "wave/trace_pages.h"

namespace vexa::gui {

uint8_t value_class(const wave::TraceValue& value) {
    if (value.kind != wave::TraceValueKind::Bytes) return 0;
    bool all_z = true, defined = true;
    for (uint32_t i = 0; i < value.width; ++i) {
        const uint8_t c = wave::logic_code_at(value.bytes, i);
        if (c != wave::kLogicZ) all_z = false;
        if (c != wave::kLogic0 && c != wave::kLogic1 && c != wave::kLogicL && c != wave::kLogicH) defined = false;
    }
    if (all_z) return 2;
    return defined ? 0 : 1;
}

std::string row_value_text(const wave::WaveModel& model, uint32_t scope, uint64_t time, uint64_t budget) {
    VEXA_CHECK(scope < model.scopes.size(), "a composite value of a scope the model lacks");
    struct Level {
        uint32_t scope = 0;
        bool listed = false;  // entries are listed when the first one is due
        std::vector<ScopeChild> entries;
        size_t next = 0;
        uint64_t budget = 0;
        size_t start = 0;  // where this level's "(" was written
    };
    std::string out = "(";
    std::vector<Level> stack;
    stack.push_back({scope, false, {}, 0, budget, 0});
    while (!stack.empty()) {
        Level& top = stack.back();
        const uint64_t written = out.size() - top.start;
        if (!top.listed && written <= top.budget) {
            top.entries = scope_children(model, top.scope);
            top.listed = true;
        } else if (!top.listed) {
            // Past the budget before the first entry: "…" stands for whatever the scope holds.
            top.listed = true;
            if (!model.scopes[top.scope].vars.empty() || !model.scopes[top.scope].children.empty()) out += "\u2026";
            out += ')';
            stack.pop_back();
            continue;
        }
        if (top.next >= top.entries.size() || (written > top.budget)) {
            if (top.next < top.entries.size()) out += "\u2026";
            out += ')';
            stack.pop_back();
            continue;
        }
        if (top.next > 0) out += ", ";
        const ScopeChild e = top.entries[top.next++];
        if (e.kind == ScopeChild::Kind::Scope) {
            const uint64_t used = out.size() - top.start;
            const uint64_t rest = top.budget > used ? top.budget - used : 0;
            const size_t start = out.size();
            out += '(';
            stack.push_back({e.index, false, {}, 0, rest, start});
            continue;
        }
        const wave::WaveVar& var = model.vars[e.index];
        const wave::Trace& trace = model.traces[var.trace];
        auto at = wave::trace_index_at(trace, time);
        if (!at) {
            out += '-';
            continue;
        }
        const wave::Radix radix = wave::radix_for_type(var.type).value_or(wave::Radix::of(wave::RadixKind::Hex));
        out += wave::format_value(wave::trace_value_at(trace, *at), radix);
    }
    return out;
}

void collect_subtree_traces(const wave::WaveModel& model, uint32_t scope, std::vector<uint32_t>& out) {
    // Depth first in stored order: children are pushed in reverse.
    std::vector<uint32_t> todo{scope};
    while (!todo.empty()) {
        const uint32_t s = todo.back();
        todo.pop_back();
        for (uint32_t v : model.scopes[s].vars) out.push_back(model.vars[v].trace);
        const auto& ch = model.scopes[s].children;
        todo.insert(todo.end(), ch.rbegin(), ch.rend());
    }
}

std::string normalize_value_text(std::string_view text) {
    std::string kept;
    for (size_t pos = 0; pos < text.size();) {
        const size_t from = pos;
        const uint32_t c = decode_utf8(text, pos);
        if (c == '_' || is_white_space(c)) continue;
        kept.append(text.substr(from, pos - from));
    }
    std::string lower = to_lower_full(kept);
    const size_t nz = lower.find_first_not_of('0');
    if (nz == std::string::npos) return lower.empty() ? lower : std::string("0");
    return lower.substr(nz);
}

bool value_text_matches(std::string_view value_text, std::string_view pattern) {
    const std::string v = normalize_value_text(value_text);
    if (v.size() != pattern.size()) return false;
    size_t i = 0, j = 0;
    while (j < pattern.size()) {
        if (pattern[j] == '?') {
            // '?' stands for one character of the value, however many bytes it takes.
            size_t next = i;
            decode_utf8(v, next);
            i = next;
            ++j;
            continue;
        }
        if (i >= v.size() || v[i] != pattern[j]) return false;
        ++i;
        ++j;
    }
    return i == v.size();
}

void push_bit_change(BitChange& b, uint64_t time, const wave::TraceValue& value) {
    uint8_t code = wave::kLogicX;
    if (value.kind == wave::TraceValueKind::Bytes && value.width > b.bit) code = wave::logic_code_at(value.bytes, b.bit);
    VEXA_CHECK(code <= wave::kLogicDash, "a logic element code above 8");
    const uint8_t codes[1] = {code};
    wave::push_logic_change(*b.trace, time, codes, b.scratch);
}

}  // namespace vexa::gui
