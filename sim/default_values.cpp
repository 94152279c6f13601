#include "sim/default_values.h"

#include <algorithm>
#include <optional>

#include "kernel/kernel.h"
#include "sim/elab/elaborate.h"
#include "sim/elab/scratch.h"
#include "sim/interp/types.h"
#include "sim/signal_bytes.h"

namespace vexa::sim {

std::span<const uint8_t> SignalDefaults::of(kernel::SignalId s) const {
    const uint32_t i = kernel::idx(s);
    if (i >= offsets.size() || offsets[i] == kNone) return {};
    return std::span<const uint8_t>(bytes).subspan(offsets[i], sizes[i]);
}

uint64_t SignalDefaults::size_bytes() const {
    return bytes.size() + offsets.size() * sizeof(uint64_t) + sizes.size() * sizeof(uint32_t);
}

SignalDefaults signal_default_values(const SimulationCore& core) {
    SignalDefaults table;
    if (!core.kernel || !core.interp) return table;
    const size_t signal_count = core.kernel->state.signals.size();
    table.offsets.assign(signal_count, SignalDefaults::kNone);
    table.sizes.assign(signal_count, 0);
    Interp& interp = *core.interp;
    std::vector<uint8_t> encoded;
    // One scratch context for each run of rows declared in the same scope.
    size_t i = 0;
    while (i < core.signal_rows.size()) {
        const uint32_t scope_row = core.signal_rows[i].scope;
        size_t end = i;
        while (end < core.signal_rows.size() && core.signal_rows[end].scope == scope_row) ++end;
        Rc<DeclScope> scope;
        for (std::optional<uint32_t> at = scope_row; at && *at < core.scopes.size() && !scope;
             at = core.scopes[*at].parent)
            scope = core.scopes[*at].decls;
        const bool shown = std::any_of(core.signal_rows.begin() + i, core.signal_rows.begin() + end,
                                       [](const SignalRow& r) { return !r.hidden; });
        if (scope && shown) {
            ScratchContext sc(interp, scope);
            for (size_t r = i; r < end; ++r) {
                const SignalRow& row = core.signal_rows[r];
                const uint32_t s = kernel::idx(row.signal);
                if (row.hidden || s >= signal_count) continue;
                EvalResult v = conform_to_type(sc.ctx(), row.ty, row.initial, sc.frame());
                if (!v) continue;
                encoded.clear();
                encode_value(row.repr, *v, encoded);
                const uint32_t size = row.repr.byte_size();
                if (encoded.size() != size) continue;
                table.offsets[s] = table.bytes.size();
                table.sizes[s] = size;
                table.bytes.insert(table.bytes.end(), encoded.begin(), encoded.end());
            }
        }
        i = end;
    }
    return table;
}

}  // namespace vexa::sim
