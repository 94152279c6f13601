// Differential runs of the JIT on mutated designs: each mutant of an end-to-end case's design
// (an operator, a relation, `and`/`or`, a literal, a loop direction, an integer subtype changed)
// runs interpreted and with every unit compiled at once, and the two runs must print the same
// output and end with the same exit code.
//
//   vexa_jit_mutants --vexa PATH --cases DIR [--count N] [--seed S] [--first K] [--jobs J]
//                    [--keep DIR] [--timeout SECONDS] [--stop-time TIME] [--max-steps N]
//                    [--small-literals]
//
// --small-literals leaves out the literals near INTEGER'HIGH (2**30, 2**31-1) as mutations.
// Each run stops at the stop time (default 100us) or after the step budget (default 2000000
// operations), which both modes must meet alike; an interpreted run over the timeout (default 5 s)
// is killed and not compared, a compiled one over four times the timeout is a difference.
//
// Prints one line per difference, crash or internal error and a closing count line; exits 1
// when any was found.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Seed {
    fs::path file;
    std::string text;
    std::vector<std::string> args;  // the case's arguments but the design file
};

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Rng {
    uint64_t s;
    uint64_t next() { return s = mix(s); }
    uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// A case is a seed when it runs one design file of its folder with plain arguments and no
// environment of its own.
std::optional<Seed> seed_of(const fs::path& dir) {
    if (!fs::exists(dir / "args") || fs::exists(dir / "env") || fs::exists(dir / "designs")) return std::nullopt;
    for (const char* other : {"args.1", "expected_files", "disabled"})
        if (fs::exists(dir / other)) return std::nullopt;
    Seed s;
    for (const std::string& a : lines_of(read_text(dir / "args"))) {
        const bool design = a.size() > 4 && a.ends_with(".vhd") && a.find('/') == std::string::npos;
        if (design) {
            if (!s.file.empty()) return std::nullopt;
            s.file = dir / a;
        } else if (a == "--no-summary" || a == "--compat" || a == "--std" || a == "93" || a == "08" ||
                   (a.starts_with("-g") && a.find('=') != std::string::npos)) {
            if (a != "--no-summary") s.args.push_back(a);
        } else {
            return std::nullopt;
        }
    }
    if (s.file.empty() || !fs::exists(s.file)) return std::nullopt;
    s.text = read_text(s.file);
    if (s.text.size() > 200000) return std::nullopt;
    return s;
}

// One place of the text a mutation may change, with what it may become.
struct Site {
    size_t at = 0, len = 0;
    std::vector<std::string> choices;
};

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The mutation sites of a design, outside comments, strings and character literals, from its
// first `begin` on (declarations keep their meaning, but for integer subtypes).
std::vector<Site> sites_of(const std::string& t, bool small_literals) {
    std::vector<Site> out;
    bool body = false;
    auto word_site = [&](size_t at, const std::string& w) {
        const std::string l = lower(w);
        if (l == "begin") body = true;
        if (l == "integer") {
            // A variable, constant or parameter of INTEGER: a small subtype instead.
            out.push_back({at, w.size(), {"natural", "integer range -8 to 7", "integer range 0 to 255", "positive"}});
            return;
        }
        if (!body) return;
        if (l == "and") out.push_back({at, w.size(), {"or", "nand", "xor"}});
        else if (l == "or") out.push_back({at, w.size(), {"and", "nor", "xor"}});
        else if (l == "to") out.push_back({at, w.size(), {"downto"}});
        else if (l == "downto") out.push_back({at, w.size(), {"to"}});
        else if (l == "mod") out.push_back({at, w.size(), {"rem", "/", "*"}});
        else if (l == "rem") out.push_back({at, w.size(), {"mod", "/"}});
    };
    for (size_t i = 0; i < t.size();) {
        const char c = t[i];
        if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
            while (i < t.size() && t[i] != '\n') ++i;
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < t.size() && t[i] != '"' && t[i] != '\n') ++i;
            ++i;
            continue;
        }
        if (c == '\'' && i + 2 < t.size() && t[i + 2] == '\'' && (i == 0 || !ident_char(t[i - 1]))) {
            i += 3;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < t.size() && ident_char(t[j])) ++j;
            // A based or bit-string literal's prefix (x"..", 16#..#) is not a word to change.
            if (j < t.size() && (t[j] == '"' || t[j] == '#')) {
                i = j;
                continue;
            }
            word_site(i, t.substr(i, j - i));
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '_')) ++j;
            const bool plain = j >= t.size() || (t[j] != '.' && t[j] != '#' && !std::isalpha(static_cast<unsigned char>(t[j])));
            // A time literal keeps its unit; only the number changes.
            if (body && (plain || (j < t.size() && t[j] == ' ')) && j - i <= 9) {
                std::string digits = t.substr(i, j - i);
                std::erase(digits, '_');
                const long long v = std::stoll(digits);
                Site site{i, j - i, {}};
                for (long long x : {v + 1, v > 0 ? v - 1 : 1, 0LL, v * 1000, 2147483647LL, 1073741824LL})
                    if ((!small_literals || x < 1000000) && x != v && std::find(site.choices.begin(), site.choices.end(), std::to_string(x)) == site.choices.end())
                        site.choices.push_back(std::to_string(x));
                out.push_back(std::move(site));
            }
            i = j;
            continue;
        }
        if (body) {
            const std::string two = t.substr(i, 2);
            if (two == "<=" || two == ">=" || two == "/=" || two == "**" || two == ":=" || two == "=>") {
                if (two == ">=") out.push_back({i, 2, {">", "<", "="}});
                else if (two == "/=") out.push_back({i, 2, {"="}});
                i += 2;
                continue;
            }
            if (c == '+') out.push_back({i, 1, {"-", "*"}});
            else if (c == '-') out.push_back({i, 1, {"+"}});
            else if (c == '*') out.push_back({i, 1, {"+", "-"}});
            else if (c == '<') out.push_back({i, 1, {"<=", ">", "="}});
            else if (c == '>') out.push_back({i, 1, {">=", "<"}});
            else if (c == '=') out.push_back({i, 1, {"/="}});
        }
        ++i;
    }
    return out;
}

// The mutant `index` of the campaign `seed`: one to three sites changed.
std::string mutate(const Seed& s, const std::vector<Site>& sites, Rng& r, std::string& what) {
    std::vector<std::pair<const Site*, const std::string*>> picks;
    const uint64_t n = 1 + r.below(3);
    for (uint64_t k = 0; k < n && !sites.empty(); ++k) {
        const Site& site = sites[r.below(sites.size())];
        const bool taken = std::any_of(picks.begin(), picks.end(), [&](const auto& p) { return p.first == &site; });
        if (!taken) picks.emplace_back(&site, &site.choices[r.below(site.choices.size())]);
    }
    std::sort(picks.begin(), picks.end(), [](const auto& a, const auto& b) { return a.first->at > b.first->at; });
    std::string text = s.text;
    for (const auto& [site, choice] : picks) {
        const size_t line = static_cast<size_t>(std::count(s.text.begin(), s.text.begin() + static_cast<std::ptrdiff_t>(site->at), '\n')) + 1;
        what += " " + std::to_string(line) + ":" + s.text.substr(site->at, site->len) + "->" + *choice;
        text.replace(site->at, site->len, *choice);
    }
    return text;
}

struct RunResult {
    int code = 0;  // exit code, 128 + signal, or -1 on a timeout
    std::string out, err;
};

// Runs vexa in `dir` with `env` added to the environment; its output goes to files there.
RunResult run_vexa(const std::string& vexa, const fs::path& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const char* tag, int timeout_s) {
    const fs::path out_path = dir / (std::string(tag) + ".out"), err_path = dir / (std::string(tag) + ".err");
    std::vector<std::string> argv_s{vexa};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
        execv(vexa.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) {
        r.code = 126;
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    int status = 0;
    for (;;) {
        const pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.code = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (r.code != -1) r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    return r;
}

// The figures of a memory-limit stop are the run's own: "uses N MiB" compares as equal.
std::string masked(std::string s) {
    const std::string key = "the simulation uses ";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1)) {
        size_t j = at + key.size();
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        s.replace(at + key.size(), j - at - key.size(), "N");
    }
    return s;
}

bool internal_error(const RunResult& r) {
    return r.out.find("internal error") != std::string::npos || r.err.find("internal error") != std::string::npos;
}

struct Counts {
    std::atomic<uint64_t> ran{0}, equal{0}, differ{0}, crashed{0}, internal{0}, timeouts{0}, rejected{0};
};

}  // namespace

int main(int argc, char** argv) {
    std::string vexa, keep;
    std::vector<fs::path> case_dirs;
    uint64_t count = 300, seed = 1, first = 0;
    unsigned jobs = 2;
    int timeout_s = 5;
    std::string stop_time = "100us", max_steps = "2000000";
    bool small_literals = false;
    // With a list of case names, only those cases are seeds: a replay then draws the same mutants
    // whatever cases are added later.
    std::string seeds_file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s takes a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--vexa") vexa = fs::absolute(value()).string();
        else if (a == "--cases") case_dirs.emplace_back(value());
        else if (a == "--count") count = std::stoull(value());
        else if (a == "--seed") seed = std::stoull(value());
        else if (a == "--first") first = std::stoull(value());
        else if (a == "--jobs") jobs = static_cast<unsigned>(std::max(1ull, std::stoull(value())));
        else if (a == "--keep") keep = value();
        else if (a == "--timeout") timeout_s = std::stoi(value());
        else if (a == "--stop-time") stop_time = value();
        else if (a == "--max-steps") max_steps = value();
        else if (a == "--small-literals") small_literals = true;
        else if (a == "--seeds") seeds_file = value();
        else {
            std::fprintf(stderr, "usage: vexa_jit_mutants --vexa PATH --cases DIR [--count N] [--seed S] [--first K] "
                                 "[--jobs J] [--keep DIR] [--timeout SECONDS] [--stop-time TIME] [--max-steps N] "
                                 "[--small-literals] [--seeds FILE]\n");
            return 2;
        }
    }
    if (vexa.empty() || case_dirs.empty()) {
        std::fprintf(stderr, "vexa_jit_mutants: --vexa and --cases are needed\n");
        return 2;
    }
    std::vector<std::string> listed;
    if (!seeds_file.empty()) {
        std::ifstream in(seeds_file);
        if (!in) {
            std::fprintf(stderr, "vexa_jit_mutants: cannot read %s\n", seeds_file.c_str());
            return 2;
        }
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) listed.push_back(line);
        std::sort(listed.begin(), listed.end());
    }
    std::vector<Seed> seeds;
    for (const fs::path& root : case_dirs) {
        std::vector<fs::path> dirs;
        for (const auto& e : fs::directory_iterator(root))
            if (e.is_directory() && (seeds_file.empty() ||
                                     std::binary_search(listed.begin(), listed.end(), e.path().filename().string())))
                dirs.push_back(e.path());
        std::sort(dirs.begin(), dirs.end());
        for (const fs::path& d : dirs)
            if (std::optional<Seed> s = seed_of(d)) seeds.push_back(std::move(*s));
    }
    std::vector<std::vector<Site>> sites;
    for (const Seed& s : seeds) sites.push_back(sites_of(s.text, small_literals));
    if (seeds.empty()) {
        std::fprintf(stderr, "vexa_jit_mutants: no seed designs found\n");
        return 2;
    }
    char tmpl[] = "/tmp/vexa-mutants-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) return 2;
    const fs::path work = made;
    Counts c;
    std::mutex print;
    std::atomic<uint64_t> next{first};
    // An interpreted run over the timeout is not compared: compiled code must never be slower.
    const std::vector<std::string> off_env{"VEXA_JIT=off"};
    const std::vector<std::string> eager_env{"VEXA_JIT_HOT=0", "VEXA_JIT_BACKGROUND=0"};
    auto worker = [&](unsigned w) {
        const fs::path dir = work / std::to_string(w);
        fs::create_directories(dir);
        for (uint64_t k; (k = next.fetch_add(1)) < first + count;) {
            Rng r{mix(seed * 0x100000001B3ull + k)};
            const size_t si = r.below(seeds.size());
            const Seed& s = seeds[si];
            std::string what;
            const std::string text = mutate(s, sites[si], r, what);
            const std::string name = s.file.filename().string();
            // Each run in a fresh folder of its own: a design may append to the files it writes.
            for (const char* mode : {"off", "eager"}) {
                std::error_code ec;
                fs::remove_all(dir / mode, ec);
                fs::create_directories(dir / mode);
                write_text(dir / mode / name, text);
            }
            std::vector<std::string> args{"--no-summary", "--stop-time", stop_time, "--max-steps", max_steps,
                                          "--max-memory", "1G"};
            args.insert(args.end(), s.args.begin(), s.args.end());
            args.push_back(name);
            const RunResult a = run_vexa(vexa, dir / "off", args, off_env, "off", timeout_s);
            c.ran += 1;
            if (a.code == -1) {
                c.timeouts += 1;
                continue;
            }
            // Compiling every unit at once takes its time first: the compiled run gets four times as long.
            const RunResult b = run_vexa(vexa, dir / "eager", args, eager_env, "eager", timeout_s * 4);
            const std::string label = s.file.parent_path().filename().string() + " #" + std::to_string(k) + what;
            const char* fault = nullptr;
            if (a.code >= 4 || b.code >= 4) fault = "crash";
            else if (internal_error(a) || internal_error(b)) fault = "internal error";
            const bool same = a.code == b.code && masked(a.out) == masked(b.out) && masked(a.err) == masked(b.err);
            if (fault) (std::string(fault) == "crash" ? c.crashed : c.internal) += 1;
            else if (!same) c.differ += 1;
            else if (a.code == 1 && a.err.find("error[") != std::string::npos) c.rejected += 1;
            else c.equal += 1;
            if (fault || !same) {
                std::lock_guard lock(print);
                std::printf("%s: %s (exit %d interpreted, %d compiled)\n", fault ? fault : "difference", label.c_str(),
                            a.code, b.code);
                std::fflush(stdout);
                if (!keep.empty()) {
                    const fs::path kept = fs::path(keep) / (s.file.parent_path().filename().string() + "-" + std::to_string(k));
                    fs::create_directories(kept);
                    write_text(kept / name, text);
                    write_text(kept / "args", [&] {
                        std::string t;
                        for (const std::string& x : args) t += x + "\n";
                        return t;
                    }());
                    write_text(kept / "off.out", a.out + a.err);
                    write_text(kept / "eager.out", b.out + b.err);
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < jobs; ++w) threads.emplace_back(worker, w);
    for (std::thread& t : threads) t.join();
    std::error_code ec;
    fs::remove_all(work, ec);
    std::printf("mutants %llu of %zu seeds: %llu equal, %llu rejected by analysis, %llu interpreted over the timeout, "
                "%llu differences, %llu crashes, %llu internal errors\n",
                static_cast<unsigned long long>(c.ran.load()), seeds.size(),
                static_cast<unsigned long long>(c.equal.load()), static_cast<unsigned long long>(c.rejected.load()),
                static_cast<unsigned long long>(c.timeouts.load()), static_cast<unsigned long long>(c.differ.load()),
                static_cast<unsigned long long>(c.crashed.load()), static_cast<unsigned long long>(c.internal.load()));
    return c.differ + c.crashed + c.internal == 0 ? 0 : 1;
}
