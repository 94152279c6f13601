// Runs one end-to-end case:
//   vexa_e2e_case --vexa PROGRAM --case DIR --work DIR --source DIR [--extra-env N=V,...]
//                 [--reference DIR] [--design-store DIR] [--reset-store DIR]
// The case's files are copied into the work folder; `designs` names shared design files of
// designs/ to copy beside them; `env` holds NAME=VALUE lines for every command; args.1, args.2,
// ... and then args are command lines (one argument a line, @SRC@ for the source tree, @WORK@ for
// the work folder), each checked against its expected_exit, expected_stdout and expected_stderr
// (or expected_<stream>_regex, a pattern of the whole stream) with the same suffix. Then
// expected_files (paths the run made) and expected_same ("A B" pairs of equal files). With
// --extra-env (switches that must not change the output; the count line of VEXA_GC=check is
// dropped) a passing run removes its folder; --reference names the plain run's folder, whose
// waveform and VCD files this run's must equal byte by byte. An extra variable whose value holds
// @STORE@ names a code store of the run's own: the case then runs twice, the second time from a
// fresh copy of its folder. --design-store names a folder that the design's variants share: its
// code/ is their JIT code store (each loads what another compiled from the same translation; not
// for a case that prints where code comes from, runs a copy of vexa alone, or names a store
// itself), and each command line that runs a design plainly and whose analysis warns of nothing
// gets --cache with an analysis file there. --reset-store empties it (the plain run, which the
// variants wait for).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string read_or_empty(const fs::path& p) { return read_file(p).value_or(std::string()); }

void write_file(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// The lines of a case file, without the last line feed (an empty file has none).
std::vector<std::string> lines_of(std::string text) {
    std::vector<std::string> out;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) return out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) out.push_back(line);
    if (text.back() == '\n') out.push_back("");
    return out;
}

std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + 1)
        out.emplace_back(s.substr(from, at - from));
    out.emplace_back(s.substr(from));
    return out;
}

// ---- Patterns of expected_<stream>_regex: literal characters, `\c` for the character c, `.`
// (any character, a line feed too), classes `[...]` and `[^...]` with ranges, groups `( | )`,
// and `*`, `+`, `?` after any of them, matched against the whole text by a set of positions over the
// compiled program, so that time stays linear in the text and nothing recurses on it.

struct Inst {
    enum Op { Char, Any, Class, Split, Jump, Match };
    explicit Inst(Op o, unsigned char ch = 0, int to = 0) : op(o), c(ch), x(to) {}
    Op op;
    unsigned char c = 0;
    bool negated = false;
    std::vector<std::pair<unsigned char, unsigned char>> ranges;
    int x = 0, y = 0;  // Split: both targets; Jump: x
};

class Pattern {
public:
    explicit Pattern(std::string_view text) : p_(text) {
        alternation();
        ok_ = ok_ && at_ == p_.size();
        emit(Inst(Inst::Match));
    }
    bool valid() const { return ok_; }

    bool matches_whole(std::string_view s) const {
        std::vector<int> now, next;
        std::vector<unsigned> seen(prog_.size(), 0);
        unsigned gen = 1;
        add(now, 0, seen, gen);
        for (const char ch : s) {
            ++gen;
            next.clear();
            const auto c = static_cast<unsigned char>(ch);
            for (int pc : now) {
                const Inst& in = prog_[static_cast<size_t>(pc)];
                bool step = false;
                if (in.op == Inst::Char) step = in.c == c;
                else if (in.op == Inst::Any) step = true;
                else if (in.op == Inst::Class) step = in_class(in, c);
                if (step) add(next, pc + 1, seen, gen);
            }
            now.swap(next);
            if (now.empty()) return false;
        }
        for (int pc : now)
            if (prog_[static_cast<size_t>(pc)].op == Inst::Match) return true;
        return false;
    }

private:
    static bool in_class(const Inst& in, unsigned char c) {
        bool hit = false;
        for (auto [lo, hi] : in.ranges) hit |= c >= lo && c <= hi;
        return hit != in.negated;
    }
    void add(std::vector<int>& list, int pc, std::vector<unsigned>& seen, unsigned gen) const {
        std::vector<int> stack{pc};
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            if (seen[static_cast<size_t>(at)] == gen) continue;
            seen[static_cast<size_t>(at)] = gen;
            const Inst& in = prog_[static_cast<size_t>(at)];
            if (in.op == Inst::Jump) stack.push_back(in.x);
            else if (in.op == Inst::Split) {
                stack.push_back(in.y);
                stack.push_back(in.x);
            } else list.push_back(at);
        }
    }
    int emit(Inst in) {
        prog_.push_back(std::move(in));
        return static_cast<int>(prog_.size()) - 1;
    }
    // Code is laid out in order; a quantifier inserts its split before the atom's code, which
    // starts at `at`. Code before it that goes to `at` now goes to the split; the atom's own
    // jumps, and any beyond `at`, move with the code.
    void insert_at(int at, Inst in) {
        prog_.insert(prog_.begin() + at, std::move(in));
        for (size_t i = 0; i < prog_.size(); ++i) {
            if (static_cast<int>(i) == at) continue;
            Inst& p = prog_[i];
            if (p.op != Inst::Split && p.op != Inst::Jump) continue;
            const int moved_from = static_cast<int>(i) < at ? at + 1 : at;
            if (p.x >= moved_from) ++p.x;
            if (p.op == Inst::Split && p.y >= moved_from) ++p.y;
        }
    }
    void alternation() {
        const int start = static_cast<int>(prog_.size());
        sequence();
        while (ok_ && at_ < p_.size() && p_[at_] == '|') {
            ++at_;
            // split(first, second); first...; jump end; second...
            insert_at(start, Inst(Inst::Split));
            const int jump = emit(Inst(Inst::Jump));
            prog_[static_cast<size_t>(start)].x = start + 1;
            prog_[static_cast<size_t>(start)].y = jump + 1;
            sequence();
            prog_[static_cast<size_t>(jump)].x = static_cast<int>(prog_.size());
        }
    }
    void sequence() {
        while (ok_ && at_ < p_.size() && p_[at_] != '|' && p_[at_] != ')') {
            const int start = static_cast<int>(prog_.size());
            atom();
            if (!ok_ || at_ >= p_.size()) continue;
            const char q = p_[at_];
            if (q != '*' && q != '+' && q != '?') continue;
            ++at_;
            if (q == '*') {  // L: split(start, end); atom; jump L
                insert_at(start, Inst(Inst::Split));
                const int jump = emit(Inst(Inst::Jump, 0, start));
                prog_[static_cast<size_t>(start)].x = start + 1;
                prog_[static_cast<size_t>(start)].y = jump + 1;
            } else if (q == '+') {  // atom; split(start, next)
                const int split = emit(Inst(Inst::Split));
                prog_[static_cast<size_t>(split)].x = start;
                prog_[static_cast<size_t>(split)].y = split + 1;
            } else {  // split(start, end); atom
                insert_at(start, Inst(Inst::Split));
                prog_[static_cast<size_t>(start)].x = start + 1;
                prog_[static_cast<size_t>(start)].y = static_cast<int>(prog_.size());
            }
        }
    }
    void atom() {
        const char c = p_[at_++];
        if (c == '(') {
            alternation();
            if (at_ >= p_.size() || p_[at_] != ')') ok_ = false;
            else ++at_;
        } else if (c == '.') {
            emit(Inst(Inst::Any));
        } else if (c == '[') {
            Inst in(Inst::Class);
            if (at_ < p_.size() && p_[at_] == '^') {
                in.negated = true;
                ++at_;
            }
            bool first = true;
            while (at_ < p_.size() && (p_[at_] != ']' || first)) {
                first = false;
                auto lo = static_cast<unsigned char>(p_[at_++]);
                auto hi = lo;
                if (at_ + 1 < p_.size() && p_[at_] == '-' && p_[at_ + 1] != ']') {
                    hi = static_cast<unsigned char>(p_[at_ + 1]);
                    at_ += 2;
                }
                in.ranges.push_back({lo, hi});
            }
            if (at_ >= p_.size()) ok_ = false;
            else ++at_;
            emit(std::move(in));
        } else if (c == '\\') {
            if (at_ >= p_.size()) ok_ = false;
            else emit(Inst(Inst::Char, static_cast<unsigned char>(p_[at_++])));
        } else if (c == '*' || c == '+' || c == '?') {
            ok_ = false;
        } else {
            emit(Inst(Inst::Char, static_cast<unsigned char>(c)));
        }
    }

    std::string_view p_;
    size_t at_ = 0;
    bool ok_ = true;
    std::vector<Inst> prog_;
};

// ---- Running a command

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs argv in `dir` with `env`, collecting both streams.
std::optional<Outcome> run(const std::vector<std::string>& argv, const fs::path& dir,
                           const std::vector<std::string>& env, std::string& why) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        why = std::strerror(spawned);
        return std::nullopt;
    }
    Outcome o;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* into[2] = {&o.out, &o.err};
    int open_count = 2;
    char buf[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // As execute_process gives it: the exit code, or the signal's name for a killed process.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// ---- The case

struct Case {
    fs::path vexa, case_dir, work, source, reference;
    std::string extra_env;
    fs::path design_store;
    bool variant = false;
    std::vector<std::string> env;  // the commands' environment
    std::string failures;

    fs::path in_case(const std::string& name) const { return case_dir / name; }

    void fresh_folder() {
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::create_directories(work);
        fs::copy(case_dir, work,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks);
        program = vexa;
        if (!design_store.empty()) fs::create_directories(design_store);
        // alone: the case runs a copy of vexa in a folder of its own, without the modules beside it.
        if (fs::exists(in_case("alone"))) {
            const fs::path solo = work / "solo" / "x";
            fs::create_directories(solo);
            const fs::path copy = solo / vexa.filename();
            fs::create_hard_link(vexa, copy, ec);  // a hard link costs no space; a copy elsewhere
            if (ec) fs::copy_file(vexa, copy, fs::copy_options::overwrite_existing);
            program = copy;
        }
        for (const std::string& d : lines_of(read_or_empty(in_case("designs"))))
            fs::copy(case_dir.parent_path().parent_path() / "designs" / d, work / d,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Switches of the caller's environment that change what vexa prints are cleared, and the
    // compiled-library records are the case's own folder's, which starts empty.
    void make_env(const std::string& store) {
        static const char* const kCleared[] = {"VEXA_PHASES",  "VEXA_PEAK_MEMORY", "VEXA_JIT_STATS", "VEXA_VPROF",
                                               "VEXA_ORDER_SEED", "VEXA_KSTATS",   "VEXA_JIT_TRACE", "VEXA_JIT_IR",
                                               "VEXA_JIT_WHY", "VEXA_JIT_OPT"};
        std::map<std::string, std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string_view kv(*e);
            const size_t eq = kv.find('=');
            if (eq != std::string_view::npos) vars[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
        }
        for (const char* name : kCleared) vars.erase(name);
        vars["VEXA_LIBRARIES"] = (work / ".libraries").string();
        // The code store only where the case or the variant names one, or the design's own.
        vars["VEXA_JIT_CACHE"] = shares_code() ? (design_store / "code").string() : "off";
        std::vector<std::string> settings = lines_of(read_or_empty(in_case("env")));
        if (!extra_env.empty())
            for (std::string& e : split(extra_env, ',')) settings.push_back(std::move(e));
        for (std::string& s : settings) {
            replace_all(s, "@STORE@", store);
            if (s.starts_with("--unset=")) {
                vars.erase(s.substr(8));
                continue;
            }
            const size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) {
                failures += "env: not NAME=VALUE: " + s + "\n";
                continue;
            }
            vars[s.substr(0, eq)] = s.substr(eq + 1);
        }
        env.clear();
        for (auto& [k, v] : vars) env.push_back(k + "=" + v);
    }

    // Whether the design's shared code store serves this run: not where the output says how code
    // was made (traces, statistics, phase lines), where the case names a store of its own or runs
    // vexa without the code generator beside it.
    bool shares_code() const {
        if (design_store.empty() || extra_env.find("@STORE@") != std::string::npos || fs::exists(in_case("alone")))
            return false;
        static const char* const kTelling[] = {"VEXA_JIT_TRACE", "VEXA_JIT_STATS", "VEXA_JIT_WHY", "VEXA_JIT_IR",
                                               "VEXA_JIT_CACHE", "VEXA_PHASES",    "VEXA_PERF_MAP", "--jit-cache"};
        std::string named = read_or_empty(in_case("env")) + extra_env;
        for (int step = 1; fs::exists(in_case("args." + std::to_string(step))); ++step)
            named += read_or_empty(in_case("args." + std::to_string(step)));
        named += read_or_empty(in_case("args"));
        for (const char* word : kTelling)
            if (named.find(word) != std::string::npos) return false;
        return true;
    }

    // The shared analysis of a step that runs a design plainly (options, then files): not where
    // the step names a cache itself, only analyses, limits memory or runs in a compatibility
    // mode, nor where its analysis warns (a loaded one says so in a note) or its standard error
    // is a pattern.
    std::optional<fs::path> analysis_cache(const std::vector<std::string>& argv, const std::string& suffix) const {
        if (design_store.empty() || !variant || fs::exists(in_case("alone")) || argv.size() < 2) return std::nullopt;
        const std::string& first = argv[1];
        if (!first.starts_with("-") && !first.ends_with(".vhd") && !first.ends_with(".vhdl")) return std::nullopt;
        static const char* const kOwn[] = {"--cache", "--cache-from", "--cache-any-rules", "--no-stored-warnings",
                                           "--analyze-only", "--max-memory", "--compat", "--write-libraries"};
        for (size_t i = 1; i < argv.size(); ++i)
            for (const char* own : kOwn)
                if (argv[i] == own) return std::nullopt;
        if (fs::exists(in_case("expected_stderr_regex" + suffix))) return std::nullopt;
        if (read_or_empty(in_case("expected_stderr" + suffix)).find("warning") != std::string::npos)
            return std::nullopt;
        return design_store / ("analysis" + suffix + ".cache");
    }

    // Compares one stream with expected_<stream><suffix> or its _regex pattern; the work folder's
    // path reads @WORK@ in the output.
    void check_stream(const std::string& stream, const std::string& raw, const std::string& suffix) {
        std::string actual = raw;
        replace_all(actual, work.string(), "@WORK@");
        const fs::path actual_file = work / ("actual_" + stream + suffix);
        if (auto pattern_text = read_file(in_case("expected_" + stream + "_regex" + suffix))) {
            std::string text = *pattern_text;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (!text.empty()) {
                const Pattern pattern(text + "\n");
                if (!pattern.valid()) {
                    failures += stream + suffix + ": the pattern cannot be read\n";
                } else if (!pattern.matches_whole(actual) && !pattern.matches_whole(raw)) {
                    write_file(actual_file, actual);
                    failures += stream + suffix + " does not match ^" + text + "$:\n" + actual + "---\n";
                }
                return;
            }
        }
        const std::string want = read_or_empty(in_case("expected_" + stream + suffix));
        if (actual != want) {
            write_file(actual_file, actual);
            failures += stream + suffix + " differs (see " + actual_file.string() + "):\n--- expected\n" + want +
                        "--- got\n" + actual + "---\n";
        }
    }

    void run_step(const std::string& suffix) {
        std::string args_text = read_or_empty(in_case("args" + suffix));
        replace_all(args_text, "@SRC@", source.string());
        replace_all(args_text, "@WORK@", work.string());
        std::vector<std::string> argv{program.string()};
        for (std::string& a : lines_of(args_text)) argv.push_back(std::move(a));
        if (std::optional<fs::path> cache = analysis_cache(argv, suffix)) {
            argv.insert(argv.begin() + 1, cache->string());
            argv.insert(argv.begin() + 1, "--cache");
        }
        std::string why;
        std::optional<Outcome> o = run(argv, work, env, why);
        if (!o) {
            failures += "could not run " + program.string() + ": " + why + "\n";
            return;
        }
        // The collector's check mode adds its count line when the interpreter goes.
        if (extra_env.find("VEXA_GC=check") != std::string::npos) drop_gc_lines(o->err);
        std::string want_code = read_or_empty(in_case("expected_exit" + suffix));
        while (!want_code.empty() && std::isspace(static_cast<unsigned char>(want_code.back()))) want_code.pop_back();
        while (!want_code.empty() && std::isspace(static_cast<unsigned char>(want_code.front()))) want_code.erase(0, 1);
        if (want_code.empty()) want_code = "0";
        if (std::to_string(o->code) != want_code)
            failures += "exit code" + suffix + ": expected " + want_code + ", got " + std::to_string(o->code) + "\n";
        check_stream("stdout", o->out, suffix);
        check_stream("stderr", o->err, suffix);
    }

    static void drop_gc_lines(std::string& err) {
        std::string kept;
        std::istringstream in(err);
        std::string line;
        const Pattern gc("VEXA_GC=check: [0-9]+ collections, [0-9]+ objects reclaimed");
        while (std::getline(in, line)) {
            const bool last_without_lf = in.eof();
            if (gc.matches_whole(line)) continue;
            kept += line;
            if (!last_without_lf) kept += '\n';
        }
        err = std::move(kept);
    }

    void run_steps() {
        for (int step = 1; fs::exists(in_case("args." + std::to_string(step))); ++step)
            run_step("." + std::to_string(step));
        run_step("");
    }

    void check_files() {
        for (const std::string& f : lines_of(read_or_empty(in_case("expected_files"))))
            if (!fs::exists(work / f)) failures += "missing file: " + f + "\n";
        for (const std::string& line : lines_of(read_or_empty(in_case("expected_same")))) {
            const std::vector<std::string> pair = split(line, ' ');
            if (pair.size() < 2 || !fs::exists(work / pair[0]) || !fs::exists(work / pair[1])) {
                failures += "missing file: " + (pair.empty() ? line : pair[0]) + " or " +
                            (pair.size() > 1 ? pair[1] : "") + "\n";
                continue;
            }
            if (read_or_empty(work / pair[0]) != read_or_empty(work / pair[1]))
                failures += pair[0] + " differs from " + pair[1] + " (in " + work.string() + ")\n";
        }
        // The recorded files equal the plain run's, when that run wrote them.
        if (reference.empty()) return;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(work)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".vcd" && ext != ".zvw")) continue;
            const fs::path rel = fs::relative(e.path(), work);
            if (!fs::exists(reference / rel) || fs::exists(case_dir / rel)) continue;
            if (read_or_empty(e.path()) != read_or_empty(reference / rel))
                failures += rel.string() + " differs from the plain run's (" + (reference / rel).string() + ")\n";
        }
    }

    fs::path program;
};

// The files of a design store: its code entries and its analyses.
std::vector<fs::path> store_files(const fs::path& store) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(store, ec)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".vxj" || ext == ".cache") out.push_back(e.path());
    }
    return out;
}

// `--check-store DIR`: the case's variant passes its checks three times, without a design store,
// into an empty one and then from it. The last run compiles and analyses nothing: no file is
// added or written, and every code entry is loaded (its time is touched).
int check_design_store(Case& c, const fs::path& store) {
    std::error_code ec;
    fs::remove_all(store, ec);
    const char* const passes[] = {"without a store", "into the store", "from the store"};
    std::vector<fs::path> kept;
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    try {
        for (int pass = 0; pass < 3; ++pass) {
            c.design_store = pass == 0 ? fs::path() : store;
            if (pass > 0 && !c.shares_code()) {
                c.failures += "the case does not use the shared code store\n";
                break;
            }
            if (pass == 2) {
                kept = store_files(store);
                const auto analyses = std::count_if(kept.begin(), kept.end(),
                                                    [](const fs::path& f) { return f.extension() == ".cache"; });
                if (analyses == 0) c.failures += "no analysis was kept in " + store.string() + "\n";
                if (analyses == static_cast<long>(kept.size()))
                    c.failures += "nothing compiled was kept in " + store.string() + "\n";
                for (const fs::path& f : kept) fs::last_write_time(f, old, ec);
            }
            c.fresh_folder();
            c.make_env("");
            const size_t before = c.failures.size();
            c.run_steps();
            if (c.failures.size() != before) c.failures += std::string("(the run ") + passes[pass] + ")\n";
        }
        const std::vector<fs::path> after = store_files(store);
        if (after.size() != kept.size())
            c.failures += "the run from the store made " + std::to_string(after.size() - kept.size()) + " more files\n";
        for (const fs::path& f : kept) {
            const bool touched = fs::last_write_time(f, ec) > old;
            if (f.extension() == ".vxj" && !touched)
                c.failures += "the run from the store did not load " + f.filename().string() + "\n";
            if (f.extension() == ".cache" && touched)
                c.failures += "the run from the store analysed again: " + f.filename().string() + "\n";
        }
    } catch (const fs::filesystem_error& e) {
        c.failures += std::string("the case's files: ") + e.what() + "\n";
    }
    if (!c.failures.empty()) {
        std::fputs(c.failures.c_str(), stderr);
        return 1;
    }
    fs::remove_all(c.work, ec);
    fs::remove_all(store, ec);
    return 0;
}

// The matcher against known answers (`--check-patterns`): a matcher that said yes to all would
// let every pattern case pass.
int check_patterns() {
    struct Row {
        const char* pattern;
        const char* text;
        bool match;
    };
    const Row rows[] = {
        {"a(b)?", "ab", true},           {"a(b)?", "a", true},           {"a(b)?", "abb", false},
        {"x+(a*)?y", "xxaay", true},     {"x+(a*)?y", "xy", true},        {"x+(a*)?y", "y", false},
        {"(ab)*c", "ababc", true},       {"(ab)*c", "abac", false},       {"(a|bc)d", "bcd", true},
        {"(a|bc)d", "ad", true},         {"(a|bc)d", "bd", false},        {"a?b?c", "c", true},
        {"[0-9]+", "123", true},         {"[0-9]+", "", false},           {"[^ ]+ ms", "1.5 ms", true},
        {"[^ ]+ ms", "1 5 ms", false},   {"a.*b\n", "a\nzzb\n", true}, {"\\[jit\\] a", "[jit] a", true},
        {"-> [A-Za-z]+(\\([0-9]+\\))?\n", "-> GiveUp\n", true},
        {"-> [A-Za-z]+(\\([0-9]+\\))?\n", "-> Jump(12)\n", true},
        {"-> [A-Za-z]+(\\([0-9]+\\))?\n", "-> Jump(x)\n", false},
    };
    int wrong = 0;
    for (const Row& r : rows) {
        const Pattern p(r.pattern);
        if (p.valid() && p.matches_whole(r.text) == r.match) continue;
        std::fprintf(stderr, "pattern `%s` on `%s`: expected %s\n", r.pattern, r.text, r.match ? "a match" : "none");
        ++wrong;
    }
    if (Pattern("a(b").valid() || Pattern("*a").valid()) {
        std::fprintf(stderr, "an unclosed group or a leading quantifier was read as a pattern\n");
        ++wrong;
    }
    return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--check-patterns") return check_patterns();
    Case c;
    fs::path reset_store, check_store;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key(argv[i]);
        const std::string value(argv[i + 1]);
        if (key == "--vexa") c.vexa = value;
        else if (key == "--case") c.case_dir = value;
        else if (key == "--work") c.work = value;
        else if (key == "--source") c.source = value;
        else if (key == "--extra-env") c.extra_env = value;
        else if (key == "--reference") c.reference = value;
        else if (key == "--design-store") c.design_store = value;
        else if (key == "--reset-store") reset_store = value;
        else if (key == "--check-store") check_store = value;
        else {
            std::fprintf(stderr, "vexa_e2e_case: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (c.vexa.empty() || c.case_dir.empty() || c.work.empty() || c.source.empty()) {
        std::fprintf(stderr, "usage: vexa_e2e_case --vexa PROGRAM --case DIR --work DIR --source DIR "
                             "[--extra-env N=V,...] [--reference DIR] [--design-store DIR] [--reset-store DIR] "
                             "[--check-store DIR]\n");
        return 2;
    }
    c.variant = !c.extra_env.empty();
    // A code store of the run's own, beside the work folder: the steps run twice, the second
    // time from a fresh copy of the folder with the code the first time stored.
    const fs::path store = c.work.string() + ".jit-store";
    const bool twice = c.extra_env.find("@STORE@") != std::string::npos;
    std::error_code ec;
    if (!reset_store.empty()) fs::remove_all(reset_store, ec);
    if (twice) fs::remove_all(store, ec);
    if (!check_store.empty()) return check_design_store(c, check_store);
    try {
        for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
            c.fresh_folder();
            c.make_env(store.string());
            c.run_steps();
        }
        c.check_files();
    } catch (const fs::filesystem_error& e) {
        c.failures += std::string("the case's files: ") + e.what() + "\n";
    }
    if (!c.failures.empty()) {
        std::fputs(c.failures.c_str(), stderr);
        return 1;
    }
    // A passing variant's folder keeps nothing that the plain run's does not.
    if (c.variant) {
        fs::remove_all(c.work, ec);
        fs::remove_all(store, ec);
    }
    return 0;
}
