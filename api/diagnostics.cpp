#include "api/diagnostics.h"

#include "vhdl-sema/design.h"

namespace vexa::api {

namespace {

std::vector<DiagnosticRow> collect_rows(const sema::Design& design, const std::string_view* only) {
    std::vector<DiagnosticRow> rows;
    if (!only) rows.reserve(design.diagnostics.size());
    for (const sema::RecordedDiagnostic& r : design.diagnostics) {
        if (only && design.files.path(r.file) != *only) continue;
        const syntax::Diagnostic& d = r.diagnostic;
        DiagnosticRow row;
        row.file = design.files.path(r.file);
        row.message = d.message;
        row.rendered = sema::format_diagnostic(design, r);
        row.help = d.help;
        if (d.lrm) row.lrm = std::string(d.lrm);
        row.rule = std::string(syntax::rule_info(d.rule).name);
        const syntax::LineColumn start = sema::line_col(design, r.file, d.span.start);
        const syntax::LineColumn end = sema::line_col(design, r.file, d.span.end);
        row.start_line = start.line, row.start_column = start.column;
        row.end_line = end.line, row.end_column = end.column;
        row.level = d.level;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<DiagnosticRow> collect_diagnostics(const sema::Design& design) { return collect_rows(design, nullptr); }

std::vector<DiagnosticRow> collect_diagnostics(const sema::Design& design, std::string_view file) {
    return collect_rows(design, &file);
}

}  // namespace vexa::api
