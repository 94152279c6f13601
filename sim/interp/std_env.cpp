// The run-time of package STD.ENV.

#include "sim/interp/std_env.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "kernel/kernel_state.h"
#include "platform/env.h"
#include "platform/folders.h"
#include "sim/interp/psl.h"
#include "sim/interp/eval_support.h"
#include "sim/interp/heap.h"
#include "sim/interp/interp.h"
#include "sim/interp/support.h"
#include "sim/text.h"
#include "vhdl-sema/db.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/type_queries.h"
#include "vhdl-syntax/directives.h"

namespace vexa::sim {

namespace {

using platform::FsFailure;
using platform::ItemKind;

Value boolean(bool b) {
    return Value::of_int(b ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Dates: days after 1970-01-01 in the proleptic Gregorian calendar and back.

int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year, month, day;  // month 1-12
};

Civil civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The current UTC time in seconds, to 100 ns; 0.0 before 1970.
double now_seconds() {
    using namespace std::chrono;
    const int64_t ticks =
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return ticks < 0 ? 0.0 : static_cast<double>(ticks) / 1e7;
}

int64_t saturating_floor(double x) {
    if (std::isnan(x)) return 0;
    const double f = std::floor(x);
    if (f >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (f <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(f);
}

// The argument of GMTIME or LOCALTIME as seconds: now, a REAL, or a record's epoch.
double time_argument(std::span<Value> args) {
    if (args.empty()) return now_seconds();
    if (args[0].is_real()) return args[0].real_value();
    return time_record_epoch(args[0]);
}

// A variable of the process environment as GETENV sees it: VEXA_ switches as the program read
// them, a name with a NUL or '=' as unset.
std::optional<std::string> environment_value(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('=') != std::string::npos)
        return std::nullopt;
    if (name.starts_with("VEXA_")) {
        if (auto v = platform::env_switch(name)) return std::string(*v);
        return std::nullopt;
    }
    return platform::env_value(name.c_str());
}

// ---------------------------------------------------------------------------------------------
// Texts and heap strings

std::string arg_text(const Value& v) {
    return value_bytes(v);
}

Value heap_string(Interp& interp, std::string_view text) {
    return new_access_value(interp, string_value(text));
}

// A copy of what an access value designates (none for null or a lost object); other values as
// they are.
std::optional<Value> deref_access_value(const Interp& interp, const Value& v) {
    if (!v.is_access()) return v;
    if (!v.access_id()) return std::nullopt;
    EvalResult r = read_access_object(interp, *v.access_key());
    if (!r) return std::nullopt;
    return std::move(*r);
}

std::string line_text_of(const Interp& interp, const Value& v) {
    std::optional<Value> s = deref_access_value(interp, v);
    return s && s->is_array() ? value_bytes(*s) : std::string();
}

// "{file_path}/{file_name}:{file_line}:{name}" of a CALL_PATH_ELEMENT record.
std::string call_path_element_text(const Interp& interp, const Value& v) {
    if (!v.is_record()) return {};
    const std::vector<Value>& f = v.fields();
    auto text = [&](size_t i) { return i < f.size() ? line_text_of(interp, f[i]) : std::string(); };
    const int64_t line = f.size() > 3 && f[3].is_int() ? f[3].int_value() : 0;
    return fmt::format("{}/{}:{}:{}", text(2), text(1), line, text(0));
}

// ---------------------------------------------------------------------------------------------
// Folders

std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// DIR_OPEN_STATUS positions.
enum : int64_t { kOk = 0, kNotFound = 1, kNoFolder = 2, kOpenDenied = 3, kOpenError = 4 };

// 0 when `path` is a folder, else the DIR_OPEN_STATUS position that says why not.
int64_t folder_status(const std::string& path) {
    auto k = platform::item_kind(path, true);
    if (k) return *k == ItemKind::Folder ? kOk : kNoFolder;
    switch (k.error()) {
        case FsFailure::NotFound: return kNotFound;
        case FsFailure::AccessDenied: return kOpenDenied;
        case FsFailure::Other: return kOpenError;
    }
    return kOpenError;
}

// The function form of an overloaded std.env subprogram.
bool is_function(const sema::Db& db, sema::DeclId callee) {
    const auto* s = db.decls[callee].get_if<sema::SubprogramData>();
    return s && s->is_function();
}

// Stores the status into the out slot of a procedure form, or gives it from the function form.
EvalResult status_result(bool function, std::span<Value> args, size_t slot, int64_t status) {
    if (function) return Value::of_int(status);
    if (slot < args.size()) args[slot] = Value::of_int(status);
    return Value();
}

EvalResult dir_open(Interp& interp, bool function, std::span<Value> args) {
    if (args.size() < 2) return fail("DIR_OPEN needs a directory and a path");
    const std::string path = resolve_user_path(interp, arg_text(args[1]));
    int64_t status = folder_status(path);
    if (status == kOk) {
        auto canonical = platform::canonical_path(path);
        auto names = canonical ? platform::folder_names(*canonical)
                               : std::expected<std::vector<std::string>, FsFailure>(
                                     std::unexpected(FsFailure::Other));
        if (!names) {
            status = kOpenError;
        } else {
            std::string name = slashes(*canonical);
            if (name.starts_with("//?/")) name.erase(0, 4);
            std::sort(names->begin(), names->end());
            std::vector<Value> items;
            items.reserve(names->size());
            for (const std::string& n : *names) items.push_back(heap_string(interp, n));
            Value vector = array_from_values(std::move(items), 0, Dir::To);
            args[0] = Value::record({heap_string(interp, name), new_access_value(interp, vector)});
        }
    }
    if (args.size() == 2 && !function) return Value();
    return status_result(function, args, 2, status);
}

EvalResult dir_workingdir(Interp& interp, bool function, std::span<Value> args) {
    if (args.empty()) {
        if (!interp.working_folder.empty()) return string_value(slashes(interp.working_folder));
        return string_value(slashes(platform::current_folder().value_or("")));
    }
    const std::string path = resolve_user_path(interp, arg_text(args[0]));
    int64_t status = folder_status(path);
    if (status == kOk) {
        auto canonical = platform::canonical_path(path);
        if (canonical)
            interp.working_folder = std::move(*canonical);
        else
            status = kOpenError;
    }
    return status_result(function, args, 1, status);
}

EvalResult dir_createdir(Interp& interp, bool function, std::span<Value> args) {
    const std::string path = resolve_user_path(interp, arg_text(args[0]));
    // Only the forms that declare Parents have it: the function and the three-argument procedure.
    const bool parents = (function || args.size() == 3) && args.size() >= 2 && args[1].is_int() &&
                         args[1].int_value() == 1;
    int64_t status = 0;  // DIR_CREATE_STATUS: OK, ITEM_EXISTS, ACCESS_DENIED, ERROR
    if (platform::item_kind(path, true)) {
        status = 1;
    } else if (auto r = platform::create_folder(path, parents); !r) {
        status = r.error() == FsFailure::AccessDenied ? 2 : 3;
    }
    return status_result(function, args, args.size() - 1, status);
}

EvalResult dir_deletedir(Interp& interp, bool function, std::span<Value> args) {
    const std::string path = resolve_user_path(interp, arg_text(args[0]));
    const bool recursive = (function || args.size() == 3) && args.size() >= 2 &&
                           args[1].is_int() && args[1].int_value() == 1;
    int64_t status = 0;  // DIR_DELETE_STATUS: OK, NO_DIRECTORY, NOT_EMPTY, ACCESS_DENIED, ERROR
    auto k = platform::item_kind(path, true);
    if (!k || *k != ItemKind::Folder) {
        status = 1;
    } else if (auto r = platform::remove_folder(path, recursive); !r) {
        if (r.error() == FsFailure::AccessDenied) {
            status = 3;
        } else {
            auto names = platform::folder_names(path);
            status = names && !names->empty() ? 2 : 4;
        }
    }
    return status_result(function, args, args.size() - 1, status);
}

EvalResult dir_deletefile(Interp& interp, bool function, std::span<Value> args) {
    const std::string path = resolve_user_path(interp, arg_text(args[0]));
    int64_t status = 0;  // FILE_DELETE_STATUS: OK, NO_FILE, ACCESS_DENIED, ERROR
    auto k = platform::item_kind(path, false);
    if (!k || *k == ItemKind::Folder || *k == ItemKind::Link) {
        status = 1;
    } else if (auto r = platform::remove_file(path); !r) {
        status = r.error() == FsFailure::AccessDenied ? 2 : 3;
    }
    return status_result(function, args, 1, status);
}

EvalResult item_query(Interp& interp, std::string_view name, std::span<Value> args) {
    const std::string path = resolve_user_path(interp, arg_text(args[0]));
    auto k = platform::item_kind(path, true);
    if (name == "dir_itemexists") return boolean(k.has_value());
    if (name == "dir_itemisdir") return boolean(k && *k == ItemKind::Folder);
    // A file: neither a folder nor a link (a link followed is never a link, so look at it).
    auto own = platform::item_kind(path, false);
    return boolean(k && *k != ItemKind::Folder && own && *own != ItemKind::Link);
}

// ---------------------------------------------------------------------------------------------
// Assertion settings

size_t level_of(const Value& v) {
    return static_cast<size_t>(std::clamp<int64_t>(as_int(v), 0, 3));
}

EvalResult assert_setting(Interp& interp, std::string_view name, std::span<Value> args) {
    AssertState& st = interp.asserts;
    const auto sum = [&] { return uint64_t(st.counts[1]) + st.counts[2] + st.counts[3]; };
    if (name == "isvhdlassertfailed")
        return boolean(args.empty() ? sum() != 0 : st.counts[level_of(args[0])] != 0);
    if (name == "getvhdlassertcount")
        return Value::of_int(args.empty() ? static_cast<int64_t>(sum())
                                          : static_cast<int64_t>(st.counts[level_of(args[0])]));
    if (name == "clearvhdlassert") {
        st.counts = {};
        return Value();
    }
    if (name == "setvhdlassertenable") {
        if (args.size() == 1) {
            if (args[0].is_int()) st.enabled.fill(args[0].int_value() == 1);
        } else if (args.size() >= 2) {
            st.enabled[level_of(args[0])] = as_int(args[1]) == 1;
        }
        return Value();
    }
    if (name == "getvhdlassertenable")
        return boolean(st.enabled[args.empty() ? 0 : level_of(args[0])]);
    if (name == "setvhdlassertformat") {
        const std::string format = arg_text(args[1]);
        const bool ok = valid_assert_format(format);
        if (ok) st.formats[level_of(args[0])] = format;
        if (args.size() >= 3) {
            args[2] = boolean(ok);
        } else if (!ok) {
            return fail(fmt::format(
                "SetVhdlAssertFormat: \"{}\" is not a valid format string", format));
        }
        return Value();
    }
    if (name == "getvhdlassertformat") return string_value(st.formats[level_of(args[0])]);
    if (name == "setvhdlreadseverity") {
        st.read_severity = static_cast<uint8_t>(args.empty() ? 3 : as_int(args[0]));
        return Value();
    }
    // getvhdlreadseverity
    return Value::of_int(st.read_severity);
}

// PSL status, over the interpreter's table of directive states.
EvalResult psl_status(Interp& interp, std::string_view name, std::span<Value> args) {
    AssertState& st = interp.asserts;
    if (name == "pslassertfailed") return boolean(psl_assert_failed(interp));
    if (name == "psliscovered") return boolean(psl_is_covered(interp));
    if (name == "setpslcoverassert") {
        st.cover_assert = args.empty() || as_int(args[0]) == 1;
        if (st.cover_assert) st.cover_assert_ever = true;
        return Value();
    }
    if (name == "getpslcoverassert") return boolean(st.cover_assert);
    if (name == "pslisassertcovered") return boolean(psl_is_assert_covered(interp));
    // clearpslstate
    clear_psl_counts(interp);
    st.cover_assert = false;
    st.cover_assert_ever = false;
    return Value();
}

// ---------------------------------------------------------------------------------------------
// TO_STRING

EnvAnswer to_string(const Interp& interp, std::span<Value> args) {
    if (args.empty()) return std::nullopt;
    if (args[0].is_record() && args[0].fields().size() == 9) {
        const std::vector<Value>& f = args[0].fields();
        std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", as_int(f[6]),
                                    as_int(f[5]) + 1, as_int(f[4]), as_int(f[3]), as_int(f[2]),
                                    as_int(f[1]));
        const int64_t digits = args.size() > 1 ? std::clamp<int64_t>(as_int(args[1]), 0, 6) : 0;
        if (digits > 0)
            s += "." + fmt::format("{:06}", as_int(f[0])).substr(0, static_cast<size_t>(digits));
        return string_value(s);
    }
    const std::string separator = args.size() > 1 ? arg_text(args[1]) : std::string("\n");
    std::optional<Value> path = deref_access_value(interp, args[0]);
    if (!path) return string_value("");
    if (path->is_record()) return string_value(call_path_element_text(interp, *path));
    if (!path->is_array()) return std::nullopt;
    std::string s;
    const Array& a = path->array();
    for (uint64_t i = 0; i < a.length(); ++i) {
        if (i > 0) s += separator;
        s += call_path_element_text(interp, array_get(a, i));
    }
    return string_value(s);
}

// ---------------------------------------------------------------------------------------------

EnvAnswer date_arithmetic(std::string_view name, std::span<Value> args) {
    if (args.size() != 2) return std::nullopt;
    const Value& a = args[0];
    const Value& b = args[1];
    if (a.is_record() && b.is_record()) {
        if (name != "-") return std::nullopt;
        return Value::of_real(time_record_epoch(a) - time_record_epoch(b));
    }
    const bool plus = name == "+";
    if (a.is_record() && b.is_real())
        return time_record_from_real(time_record_epoch(a) + (plus ? b.real_value() : -b.real_value()));
    if (a.is_real() && b.is_record())
        return time_record_from_real(time_record_epoch(b) + (plus ? a.real_value() : -a.real_value()));
    return std::nullopt;
}

}  // namespace

std::string resolve_user_path(const Interp& interp, std::string_view path) {
    if (interp.working_folder.empty() || path.empty() || path.front() == '/')
        return std::string(path);
    std::string out = interp.working_folder;
    if (!out.ends_with('/')) out += '/';
    out += path;
    return out;
}

Value time_record_from_real(double seconds) {
    const int64_t whole = saturating_floor(seconds);
    int64_t micro = 0;
    if (!std::isnan(seconds) && std::isfinite(seconds)) {
        micro = static_cast<int64_t>(std::llround((seconds - std::floor(seconds)) * 1e6));
        micro = std::clamp<int64_t>(micro, 0, 999999);
    }
    const int64_t days = floor_div(whole, 86400);
    const int64_t secs = whole - days * 86400;
    const Civil c = civil_from_days(days);
    const int64_t weekday = ((days + 4) % 7 + 7) % 7;
    const int64_t day_of_year = days - days_from_civil(c.year, 1, 1);
    return Value::record({Value::of_int(micro), Value::of_int(secs % 60),
                          Value::of_int((secs / 60) % 60), Value::of_int(secs / 3600),
                          Value::of_int(c.day), Value::of_int(c.month - 1), Value::of_int(c.year),
                          Value::of_int(weekday), Value::of_int(day_of_year)});
}

double time_record_epoch(const Value& v) {
    if (!v.is_record()) return 0.0;
    const std::vector<Value>& f = v.fields();
    auto at = [&](size_t i, int64_t missing) { return i < f.size() ? as_int(f[i]) : missing; };
    const int64_t days = days_from_civil(at(6, 0), at(5, 0) + 1, at(4, 0));
    return static_cast<double>(days * 86400 + at(3, 0) * 3600 + at(2, 0) * 60 + at(1, 0)) +
           static_cast<double>(at(0, 0)) / 1e6;
}

EvalResult call_path_value(ExecCtx& ctx, const Frame& frame, uint32_t offset) {
    Interp& interp = ctx.interp;
    const sema::Db& db = *interp.db;
    std::vector<Value> items;
    auto element = [&](std::string_view name, std::optional<sema::FileId> file,
                       std::optional<uint32_t> at) {
        const SourceSite s = call_site_text(interp.sources, file, at.value_or(0));
        items.push_back(Value::record({heap_string(interp, name), heap_string(interp, s.file_name),
                                       heap_string(interp, s.file_path),
                                       Value::of_int(static_cast<int64_t>(s.line))}));
    };
    std::optional<sema::FileId> file = frame.code ? frame.code->file : std::nullopt;
    std::optional<uint32_t> at = offset;
    for (const CallPathNode* n = frame.call_path.get(); n; n = n->parent.get()) {
        element(db.text(db.decls[n->callee].name), file, at);
        file = n->file;
        at = n->offset;
    }
    // The process by its label, the last step of its path; elaboration runs in no process and
    // its code in no file, so the outermost call is the last element then.
    if (file || items.empty()) {
        const std::string_view process = ctx.process.name();
        element(process.substr(process.rfind('/') + 1), file, at);
    }
    return new_access_value(interp, array_from_values(std::move(items), 0, Dir::To));
}

bool valid_assert_format(std::string_view f) {
    static constexpr std::string_view kUnits[] = {"fs", "ps", "ns", "us", "ms", "sec", "m", "hr"};
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '{') {
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            i += 2;
            continue;
        }
        const size_t close = f.find('}', i + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view p = f.substr(i + 1, close - i - 1);
        i = close + 1;
        size_t cut = p.find(':');
        const bool colon = cut != std::string_view::npos;
        if (!colon) cut = p.find('.');
        const std::string_view name = p.substr(0, std::min(cut, p.size()));
        std::string_view spec =
            cut == std::string_view::npos ? std::string_view() : p.substr(cut + (colon ? 1 : 0));
        if (name.size() != 1 || std::string_view("Sirst").find(name[0]) == std::string_view::npos)
            return false;
        const size_t dot = spec.find('.');
        if (dot != std::string_view::npos) {
            const std::string_view unit = spec.substr(dot + 1);
            if (!unit.empty()) {
                if (name[0] != 't') return false;
                if (std::find(std::begin(kUnits), std::end(kUnits), unit) == std::end(kUnits))
                    return false;
            }
            spec = spec.substr(0, dot);
        }
        auto is_align = [](char c) { return c == '<' || c == '>' || c == '^'; };
        size_t k = 0;
        if (spec.size() >= 2 && is_align(spec[1]))
            k = 2;
        else if (!spec.empty() && is_align(spec[0]))
            k = 1;
        for (; k < spec.size(); ++k)
            if (spec[k] < '0' || spec[k] > '9') return false;
    }
    return true;
}

EnvAnswer call_std_env(ExecCtx& ctx, std::string_view name, sema::DeclId callee,
                       std::span<Value> args) {
    Interp& interp = ctx.interp;
    const sema::Db& db = *interp.db;
    if (name == "stop" || name == "finish") {
        const int64_t status = args.empty() ? 0 : as_int(args[0]);
        ctx.kernel.stop_requested = true;
        if (ctx.kernel.stop_status == 0) ctx.kernel.stop_status = status;
        return Value();
    }
    if (name == "resolution_limit") return Value::of_int(1);
    // An operator's name is its symbol with the quotes.
    if (name == "\"+\"" || name == "\"-\"") name = name.substr(1, 1);
    if (name.size() < 3 && name != "+" && name != "-") return std::nullopt;
    if (name == "+" || name == "-") return date_arithmetic(name, args);
    if (name == "epoch")
        return Value::of_real(args.empty() ? now_seconds() : time_record_epoch(args[0]));
    if (name == "gmtime") return time_record_from_real(time_argument(args));
    if (name == "localtime") {
        // A record is taken as a local time already: it is only normalised.
        if (!args.empty() && args[0].is_record()) return time_record_from_real(time_argument(args));
        const double t = time_argument(args);
        const double offset =
            static_cast<double>(platform::local_utc_offset(saturating_floor(t)));
        return time_record_from_real(t + offset);
    }
    if (name == "time_to_seconds") return Value::of_real(static_cast<double>(as_int(args[0])) / 1e15);
    if (name == "seconds_to_time") {
        const double fs = std::round(as_real(args[0]) * 1e15);
        if (std::isnan(fs)) return Value::of_int(0);
        if (fs >= 9.2233720368547758e18) return Value::of_int(std::numeric_limits<int64_t>::max());
        if (fs <= -9.2233720368547758e18) return Value::of_int(std::numeric_limits<int64_t>::min());
        return Value::of_int(static_cast<int64_t>(fs));
    }
    if (name == "to_string") return to_string(interp, args);
    const syntax::VhdlVersion version = interp.design->default_version;
    if (name == "getenv") {
        const std::string var = arg_text(args[0]);
        std::optional<std::string> value = syntax::tool_directive_value(var, version);
        if (!value) value = environment_value(var);
        const sema::SubprogramData* s = db.decls[callee].get_if<sema::SubprogramData>();
        const bool line_form = s && s->return_type &&
                               sema::base_kind(db, *s->return_type) == sema::TypeKind::Access;
        if (!line_form) return string_value(value.value_or(""));
        if (!value) return Value::access(std::nullopt);
        return heap_string(interp, *value);
    }
    if (name == "vhdl_version" || name.starts_with("tool_"))
        return string_value(syntax::tool_directive_value(name, version).value_or(""));
    const bool function = is_function(db, callee);
    if (name == "dir_open") return dir_open(interp, function, args);
    if (name == "dir_close") return Value();
    if (name == "dir_itemexists" || name == "dir_itemisdir" || name == "dir_itemisfile")
        return item_query(interp, name, args);
    if (name == "dir_workingdir") return dir_workingdir(interp, function, args);
    if (name == "dir_createdir") return dir_createdir(interp, function, args);
    if (name == "dir_deletedir") return dir_deletedir(interp, function, args);
    if (name == "dir_deletefile") return dir_deletefile(interp, function, args);
    static constexpr std::string_view kAssert[] = {
        "isvhdlassertfailed",  "getvhdlassertcount",  "clearvhdlassert",
        "setvhdlassertenable", "getvhdlassertenable", "setvhdlassertformat",
        "getvhdlassertformat", "setvhdlreadseverity", "getvhdlreadseverity"};
    if (std::find(std::begin(kAssert), std::end(kAssert), name) != std::end(kAssert))
        return assert_setting(interp, name, args);
    static constexpr std::string_view kPsl[] = {"pslassertfailed",   "psliscovered",
                                                "setpslcoverassert", "getpslcoverassert",
                                                "pslisassertcovered", "clearpslstate"};
    if (std::find(std::begin(kPsl), std::end(kPsl), name) != std::end(kPsl))
        return psl_status(interp, name, args);
    return std::nullopt;
}

}  // namespace vexa::sim
