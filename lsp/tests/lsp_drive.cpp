// Drives vexa-lsp as an editor would and prints timings and memory:
//
//   vexa-lsp-drive VEXA_LSP FOLDER BASE_FILE LEAF_FILE EDITS [REQUESTS]
//
// the time from initialize to the "analyzed" log line; from the last of five keystrokes in
// BASE_FILE (the last one adds an error) to its publishDiagnostics; the resident memory after
// the load and after EDITS edits of LEAF_FILE, each answered before the next; the latencies of
// definition, hover and references at REQUESTS (default 0) random name positions of the
// folder's .vhd files.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "lsp/transport.h"

extern char** environ;

namespace {

using vexa::lsp::Json;
using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
};

Child start(const std::string& program) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string p = program;
    char* argv[] = {p.data(), nullptr};
    Child c;
    if (posix_spawn(&c.pid, p.c_str(), &actions, nullptr, argv, environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    c.in = in[1];
    c.out = out[0];
    return c;
}

void send(const Child& c, const Json& m) {
    std::string framed = vexa::lsp::frame_message(m.dump());
    size_t done = 0;
    while (done < framed.size()) {
        ssize_t n = ::write(c.in, framed.data() + done, framed.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long rss_kib(pid_t pid) {
    std::istringstream status(read_all(fmt::format("/proc/{}/status", pid)));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct NamePosition {
    std::string path;
    int line = 0, character = 0;
};

// Random starts of names outside comments, from a fixed seed.
std::vector<NamePosition> name_positions(const std::string& folder, int count) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".vhd") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<NamePosition> out;
    if (files.empty()) return out;
    std::vector<std::string> texts;
    for (const std::string& f : files) texts.push_back(read_all(f));
    std::mt19937 random(73);
    while (static_cast<int>(out.size()) < count) {
        size_t f = random() % files.size();
        const std::string& t = texts[f];
        if (t.empty()) continue;
        size_t at = random() % t.size();
        while (at < t.size() && !(std::isalpha(static_cast<unsigned char>(t[at])) && (at == 0 || !name_char(t[at - 1]))))
            ++at;
        if (at >= t.size()) continue;
        size_t line_start = t.rfind('\n', at);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        size_t comment = t.find("--", line_start);
        if (comment < at) continue;
        int line = static_cast<int>(std::count(t.begin(), t.begin() + static_cast<long>(line_start), '\n'));
        out.push_back({files[f], line, static_cast<int>(at - line_start)});
    }
    return out;
}

void print_latencies(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    fmt::print("{}: {} requests, p50 {:.2f} ms, p95 {:.2f} ms, worst {:.2f} ms\n", what, ms.size(), at(0.5), at(0.95),
               ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: vexa-lsp-drive VEXA_LSP FOLDER BASE_FILE LEAF_FILE EDITS [REQUESTS]\n");
        return 2;
    }
    std::string folder = argv[2], base = argv[3], leaf = argv[4];
    int edits = std::atoi(argv[5]);
    int requests = argc == 7 ? std::atoi(argv[6]) : 0;
    Child c = start(argv[1]);
    if (c.pid < 0) return 1;
    vexa::lsp::FrameReader reader(c.out);
    auto next = [&]() -> Json {
        vexa::lsp::FrameRead r = reader.next();
        if (!r.body) {
            std::fprintf(stderr, "vexa-lsp-drive: the server ended\n");
            std::exit(1);
        }
        return Json::parse(*r.body);
    };
    auto uri = [&](const std::string& path) { return "file://" + path; };
    auto change = [&](const std::string& path, const std::string& text) {
        send(c, {{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params", {{"textDocument", {{"uri", uri(path)}, {"version", 1}}},
                             {"contentChanges", Json::array({{{"text", text}}})}}}});
    };
    int id = 1;
    // Waits for the answer of a request, counting the notifications before it.
    auto answered = [&]() {
        send(c, {{"jsonrpc", "2.0"}, {"id", ++id}, {"method", "textDocument/completion"}, {"params", Json::object()}});
        for (;;) {
            Json m = next();
            if (m.contains("id") && m["id"] == id) return;
        }
    };

    Clock::time_point t0 = Clock::now();
    send(c, {{"jsonrpc", "2.0"},
             {"id", 1},
             {"method", "initialize"},
             {"params", {{"rootUri", uri(folder)}, {"capabilities", Json::object()}}}});
    next();
    send(c, {{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    for (;;) {
        Json m = next();
        if (m.value("method", "") == "window/logMessage" &&
            m["params"]["message"].get<std::string>().find("analyzed") != std::string::npos) {
            fmt::print("load: {:.0f} ms to the analyzed line: {}\n", ms_since(t0),
                       m["params"]["message"].get<std::string>());
            break;
        }
    }
    answered();
    long after_load = rss_kib(c.pid);

    std::string base_text = read_all(base);
    Clock::time_point last;
    for (int k = 0; k < 5; ++k) {
        std::string text = base_text + fmt::format("\n-- keystroke {}\n", k);
        if (k == 4) text += "package broken is\n  constant c : undefined_type;\nend package;\n";
        change(base, text);
        last = Clock::now();
        if (k < 4) ::usleep(50000);
    }
    for (;;) {
        Json m = next();
        if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri(base)) {
            fmt::print("edit of {}: {:.0f} ms from the last keystroke to its publishDiagnostics\n", base,
                       ms_since(last));
            break;
        }
    }
    change(base, base_text);
    answered();

    std::string leaf_text = read_all(leaf);
    Clock::time_point e0 = Clock::now();
    for (int k = 0; k < edits; ++k) {
        change(leaf, leaf_text + fmt::format("\n-- edit {}\n", k));
        answered();
    }
    double per_edit = edits ? ms_since(e0) / edits : 0;
    long after_edits = rss_kib(c.pid);
    fmt::print("memory: {} KiB after the load, {} KiB after {} edits of {} ({:.0f} ms each, {:.2f}x)\n", after_load,
               after_edits, edits, leaf, per_edit, after_load > 0 ? double(after_edits) / after_load : 0.0);

    // Requests at name positions, each timed from sending to its answer.
    std::vector<double> times[3], named[3];  // all positions; those with a definition
    const char* methods[3] = {"textDocument/definition", "textDocument/hover", "textDocument/references"};
    int found = 0;
    for (const NamePosition& p : name_positions(folder, requests)) {
        bool has_definition = false;
        for (int m = 0; m < 3; ++m) {
            Json params{{"textDocument", {{"uri", uri(p.path)}}},
                        {"position", {{"line", p.line}, {"character", p.character}}}};
            if (m == 2) params["context"] = {{"includeDeclaration", true}};
            Clock::time_point t = Clock::now();
            send(c, {{"jsonrpc", "2.0"}, {"id", ++id}, {"method", methods[m]}, {"params", params}});
            for (;;) {
                Json r = next();
                if (r.contains("id") && r["id"] == id) {
                    const double ms = ms_since(t);
                    times[m].push_back(ms);
                    if (m == 0 && !r["result"].is_null()) {
                        has_definition = true;
                        ++found;
                    }
                    if (has_definition) named[m].push_back(ms);
                    break;
                }
            }
        }
    }
    if (requests > 0) {
        fmt::print("{} name positions, {} with a definition\n", requests, found);
        for (int m = 0; m < 3; ++m) print_latencies(methods[m], times[m]);
        for (int m = 0; m < 3; ++m)
            print_latencies(fmt::format("{} (with a definition)", methods[m]).c_str(), named[m]);
    }

    send(c, {{"jsonrpc", "2.0"}, {"id", ++id}, {"method", "shutdown"}});
    send(c, {{"jsonrpc", "2.0"}, {"method", "exit"}});
    ::close(c.in);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
