// Interpreter support routines.

#include "sim/interp/support.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "sim/interp/eval_support.h"
#include "sim/lower.h"
#include "vhdl-sema/db.h"
#include "vhdl-syntax/diag.h"

namespace vexa::sim {

EvalResult alias_element(const std::optional<RangeValue>& range, int64_t index, const Array& a,
                          std::string_view alias, std::string_view subtype) {
    const RangeValue r = range ? *range : RangeValue{a.left, a.dir, a.right()};
    const uint64_t up = r.dir == Dir::To ? uint64_t(index) - uint64_t(r.left)
                                         : uint64_t(r.left) - uint64_t(index);
    if (up >= range_length(r))
        return fail(fmt::format("index {} is out of the range {} {} {} of alias {} (subtype {})",
                                index, r.left, r.dir == Dir::To ? "to" : "downto", r.right, alias,
                                subtype));
    if (up >= a.length()) return fail("the alias is longer than its object");
    return array_get(a, up);
}

namespace {

// Whether `d` carries a specification of an attribute named foreign.
bool has_foreign_attribute(const sema::Db& db, DeclId d) {
    const sema::Decl& decl = db.decls[d];
    for (const auto& [key, value] : db.attribute_specs) {
        (void)value;
        if (db.text(key.attribute) != "foreign") continue;
        if (key.kind == sema::AttributeEntryKind::ByDecl && key.target == d.value) return true;
        if (key.kind == sema::AttributeEntryKind::Named && key.name == decl.name) return true;
    }
    return false;
}

}  // namespace

std::string no_body_message(const sema::Db& db, DeclId subprogram, std::string_view kind) {
    const std::string_view name = db.text(db.decls[subprogram].name);
    if (has_foreign_attribute(db, subprogram)) {
        return fmt::format(
            "{} `{}` is foreign (attribute 'FOREIGN) and has no VHDL body: foreign "
            "code (VHPI) is not supported yet; give it a VHDL body, which Vexara runs",
            kind, name);
    }
    return fmt::format("{} `{}` has no body (is its package body analyzed?)", kind, name);
}

SourceSite call_site_text(const syntax::SourceLines& sources, std::optional<sema::FileId> file,
                          uint32_t offset) {
    SourceSite site;
    const bool known = file && file->value < sources.files.size();
    if (!known || std::ranges::find(sources.protected_files, file->value) !=
                      sources.protected_files.end()) {
        site.file_name = "(protected)";
        return site;
    }
    const syntax::SourceLines::File& f = sources.files[file->value];
    VEXA_CHECK(!f.line_starts.empty(), "a source file has its line starts");
    const auto after = std::upper_bound(f.line_starts.begin(), f.line_starts.end(), offset);
    site.line = static_cast<uint64_t>(after - f.line_starts.begin());
    if (site.line == 0) site.line = 1;

    std::error_code ec;
    const std::filesystem::path canon = std::filesystem::canonical(f.path, ec);
    std::string path = ec ? f.path : canon.string();
    std::ranges::replace(path, '\\', '/');
    if (path.starts_with("//?/")) path.erase(0, 4);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        site.file_name = std::move(path);
    } else {
        site.file_path = path.substr(0, slash);
        site.file_name = path.substr(slash + 1);
    }
    return site;
}

std::expected<std::vector<RangeValue>, std::string> eval_aggregate_choices(
    ExecCtx& ctx, std::optional<std::span<const sema::Choice>> choices, Frame& frame) {
    std::vector<RangeValue> out;
    if (!choices) return out;
    const sema::Db& db = db_of(ctx);
    const LowerCtx lc{db, ctx.interp.empty_code->slots.get(), nullptr};
    for (const sema::Choice& c : *choices) {
        if (c.kind != sema::ChoiceKind::Range) continue;
        const LRange r = lower_range(lc, c.range());
        RangeResult v = eval_range(ctx, r, frame);
        if (!v) return fail(std::move(v.error()));
        out.push_back(*v);
    }
    return out;
}

void collect_int_values(const Value& v, std::vector<int64_t>& out) {
    if (v.is_int()) {
        out.push_back(v.int_value());
    } else if (v.is_array()) {
        const Array& a = v.array();
        for (uint64_t i = 0; i < a.length(); ++i) collect_int_values(array_get(a, i), out);
    } else if (v.is_record()) {
        for (const Value& f : v.fields()) collect_int_values(f, out);
    }
}

}  // namespace vexa::sim
