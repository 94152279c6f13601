#include "api/simulation.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "kernel/kernel.h"
#include "vhdl-sema/design.h"

namespace vexa::api {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// With --keep-going: whether the top's unit failed to analyse or a file that declares it (its
// primary unit or an architecture of that name) carries an error.
bool top_failed(const sema::Design& design, std::string_view top) {
    const sema::Db& db = design.db;
    std::string name = ascii_lower(top);
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    std::optional<sema::Symbol> sym = db.symbols.lookup(name);
    if (!sym) return false;  // the elaborator reports the missing top
    std::vector<sema::FileId> error_files;
    for (const sema::RecordedDiagnostic& d : design.diagnostics)
        if (d.diagnostic.level == syntax::DiagLevel::Error) error_files.push_back(d.file);
    auto has_error = [&](sema::FileId f) {
        return std::find(error_files.begin(), error_files.end(), f) != error_files.end();
    };
    bool primary = false;
    for (uint32_t i = 0; i < db.libraries.size(); ++i) {
        const sema::DesignLibrary& lib = db.libraries[sema::LibraryId(i)];
        if (const sema::DeclId* u = lib.units.get(*sym)) {
            primary = true;
            if (has_error(db.decls[*u].file)) return true;
        }
        for (const auto& [key, arch] : lib.architectures)
            if (key.first == *sym && has_error(db.decls[arch].file)) return true;
    }
    if (!primary) {
        for (const auto& [key, failed] : db.failed_units)
            if (key.second == *sym) return true;
    }
    return false;
}

}  // namespace

std::string ApiError::display() const {
    return std::visit(
        Overloaded{
            [](const Io& e) { return fmt::format("cannot access {}: {}", e.path, e.error); },
            [](const Input& e) { return e.message; },
            [](const RuleLevel& e) { return e.message; },
            [](const Analysis&) { return std::string("analysis failed"); },
            [](const Elaboration& e) {
                return fmt::format("elaboration failed: {}", fmt::join(e.messages, "; "));
            },
            [](const Run& e) { return e.message; },
        },
        detail);
}

std::expected<Simulation, ApiError> build_simulation(std::unique_ptr<sema::Design> design,
                                                     std::string_view top,
                                                     const sim::GenericOverrides& generics,
                                                     bool keep_going) {
    const bool errors = std::any_of(design->diagnostics.begin(), design->diagnostics.end(),
                                    [](const sema::RecordedDiagnostic& d) {
                                        return d.diagnostic.level == syntax::DiagLevel::Error;
                                    });
    if (errors && (!keep_going || top_failed(*design, top)))
        return std::unexpected(ApiError{ApiError::Analysis{}});
    sim::GenericOverrides pairs = generics;
    sim::ElabResult core = sim::elaborate(*design, top, pairs);
    design.reset();
    if (!core) return std::unexpected(ApiError{ApiError::Elaboration{std::move(core.error())}});
    Simulation sim;
    sim.core = std::move(*core);
    return sim;
}

std::expected<kernel::RunOutcome, ApiError> finish_run(
    Simulation& sim, std::expected<kernel::RunOutcome, kernel::KernelError> slice) {
    if (!slice) {
        sim.finished = false;
        return std::unexpected(ApiError{ApiError::Run{slice.error().message()}});
    }
    sim.finished = *slice == kernel::RunOutcome::Finished || *slice == kernel::RunOutcome::StopTime;
    return *slice;
}

}  // namespace vexa::api
