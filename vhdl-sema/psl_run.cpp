#include "vhdl-sema/psl_run.h"

#include <fmt/format.h>

namespace vexa::sema {

std::optional<std::string> psl_run_refusal(const Design& design) {
    const Db& db = design.db;
    if (!db.psl_comments || !db.psl_directive_site) return std::nullopt;
    const PslDirectiveSite& site = *db.psl_directive_site;
    std::string where = site.file.value < design.files.size() ? design.files.path(site.file)
                                                               : std::string("<unknown>");
    if (site.file.value < design.files.size()) {
        syntax::LineColumn lc = line_col(design, site.file, site.offset);
        where = fmt::format("{}:{}:{}", where, lc.line, lc.column);
    }
    return fmt::format(
        "{}: this build does not check PSL directives during a run yet; run without --psl to "
        "simulate without them, or add --analyze-only to analyse them",
        where);
}

}  // namespace vexa::sema
