#pragma once
// A design kept up to date as its texts change: the library set a run starts from, and a
// design that analyses a changed file again instead of starting over. Shared by vexa-lsp and
// the window's background analysis.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vhdl-sema/ids.h"
#include "vhdl-syntax/token.h"

namespace vexa::sema {
struct Design;
}

namespace vexa::api {

struct Project;

struct LibrarySet {
    std::unique_ptr<sema::Design> design;
    std::vector<std::string> messages;  // settings that could not be applied
    LibrarySet();
    LibrarySet(LibrarySet&&) noexcept;
    LibrarySet& operator=(LibrarySet&&) noexcept;
    ~LibrarySet();
};

// The design a run starts from, no source added: of the project's version and settings when
// there is a project (compat when either asks for it), else of `version` with `compat`; with
// the compiled library kits. A setting that cannot be applied becomes a message.
LibrarySet run_library_set(bool compat, syntax::VhdlVersion version, const Project* project);

// A project's settings (compat, PSL, defines, rule levels) applied to a design, with a message
// for each rule level that cannot be applied.
void apply_project_settings(sema::Design& design, const Project& project, std::vector<std::string>& messages);

// The message for a project's rule name that the rule table does not hold.
std::string unknown_project_rule(std::string_view name);

// One source of a live design: added under `name`, analysed from `text`.
struct LiveSource {
    std::string library;
    std::string name;
    std::string text;
    syntax::VhdlVersion version = syntax::VhdlVersion::Vhdl2008;
    uint32_t file = 0;  // its FileId once added; 0 when the design did not register it
};

struct LiveDesign {
    std::unique_ptr<sema::Design> design;
    std::vector<LiveSource> sources;  // the texts the design was built from, in order
    uint32_t loaded_decls = 0;        // the declaration table's size after the latest whole analysis

    LiveDesign();
    LiveDesign(LiveDesign&&) noexcept;
    LiveDesign& operator=(LiveDesign&&) noexcept;
    ~LiveDesign();

    // Starts from `start` and adds every source in order.
    void build(std::unique_ptr<sema::Design> start, std::vector<LiveSource> list);
    // Analyses one file again with a new text, and the files that depend on it; the files
    // analysed.
    std::vector<sema::FileId> reanalyze(sema::FileId file, std::string text);
    // Source `index` gets a new text; the files analysed again.
    std::vector<sema::FileId> update(size_t index, std::string text);
    // Forgotten declarations stay in the tables: once they double, the design is due to be
    // built again from its texts.
    bool rebuild_due() const;
    void note_whole_analysis();
};

// The FileId of the file last registered under `name`, 0 for none.
uint32_t registered_file(const sema::Design& design, std::string_view name);

}  // namespace vexa::api
