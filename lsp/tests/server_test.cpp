// Drives the built vexa-lsp over pipes as an editor would, and compares JSON values.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "lsp/transport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vexa::lsp::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Arrived {
    Json message;
    Clock::time_point at;
};

// vexa-lsp with pipes on its standard input and output; standard error goes to a file.
class Client {
public:
    Client(const fs::path& folder, const fs::path& cache, std::vector<std::string> args = {}) {
        err_path_ = folder / "lsp.err";
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> env{"XDG_CACHE_HOME=" + cache.string()};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("XDG_CACHE_HOME=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = VEXA_LSP_PROGRAM;
        std::vector<char*> argv{program.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        auto [tx, rx] = vexa::platform::make_channel<Arrived>();
        arrived_ = std::move(rx);
        reader_ = std::thread([fd = out[0], tx = std::move(tx)]() mutable {
            vexa::lsp::FrameReader frames(fd);
            for (;;) {
                vexa::lsp::FrameRead r = frames.next();
                if (!r.body) break;
                (void)tx.send(Arrived{Json::parse(*r.body, nullptr, false), Clock::now()});
            }
            ::close(fd);
        });
    }
    ~Client() {
        close_input();
        if (pid_ > 0) wait();
        if (reader_.joinable()) reader_.join();
    }

    void send_raw(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void send(const Json& message) { send_raw(vexa::lsp::frame_message(message.dump())); }
    void notify(const std::string& method, Json params) {
        send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }
    void request(int id, const std::string& method, Json params) {
        send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    }
    std::optional<Arrived> next(std::chrono::milliseconds timeout = 10s) {
        auto r = arrived_.recv_for(timeout);
        if (!r) return std::nullopt;
        return std::move(*r);
    }
    // The next message, which must come; null when none came.
    Json expect_message(std::chrono::milliseconds timeout = 10s) {
        std::optional<Arrived> a = next(timeout);
        EXPECT_TRUE(a.has_value()) << "no message";
        return a ? a->message : Json();
    }
    void close_input() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    std::string err() const { return read_all(err_path_); }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    fs::path err_path_;
    vexa::platform::Receiver<Arrived> arrived_;
    std::thread reader_;
};

Json publish(const std::string& uri, Json diagnostics) {
    return Json{{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}};
}

class Server : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vexa-lsp-serve-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::path(VEXA_LSP_DATA) / "ws", root_ / "ws", fs::copy_options::recursive);
        fs::copy(fs::path(VEXA_LSP_DATA) / "nav", root_ / "nav", fs::copy_options::recursive);
        w_ = (root_ / "ws").string();
        top_ = read_all(root_ / "ws" / "top.vhd");
        pkg_ = read_all(root_ / "ws" / "pkg.vhd");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::unique_ptr<Client> start(std::vector<std::string> args = {}) {
        return std::make_unique<Client>(root_, root_ / "cache", std::move(args));
    }

    // initialize with the folder, initialized; the answer to initialize.
    Json connect(Client& c, const std::string& folder, Json options = Json{{"std", "08"}},
                 Json capabilities = Json::parse(R"({"general":{"positionEncodings":["utf-16","utf-8"]}})"),
                 Json extra = Json::object()) {
        Json params{{"rootUri", "file://" + folder}, {"capabilities", capabilities}};
        if (!options.is_null()) params["initializationOptions"] = options;
        params.update(extra);
        c.request(1, "initialize", params);
        Json answer = c.expect_message();
        c.notify("initialized", Json::object());
        return answer;
    }
    // Skips log lines; the next other message.
    Json next_non_log(Client& c, std::chrono::milliseconds timeout = 10s) {
        for (;;) {
            std::optional<Arrived> a = c.next(timeout);
            if (!a) return Json();
            if (a->message.value("method", "") != "window/logMessage") return a->message;
        }
    }
    void change(Client& c, const std::string& uri, const std::string& text) {
        c.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 1}}},
                                            {"contentChanges", Json::array({{{"text", text}}})}});
    }
    void open(Client& c, const std::string& uri, const std::string& text) {
        c.notify("textDocument/didOpen",
                 {{"textDocument", {{"uri", uri}, {"languageId", "vhdl"}, {"version", 1}, {"text", text}}}});
    }
    std::string uri(const std::string& name) const { return "file://" + w_ + "/" + name; }
    static std::string replace(std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }

    // The result of one request; the error answer when there is one.
    Json ask(Client& c, const std::string& method, Json params) {
        c.request(++last_id_, method, std::move(params));
        for (;;) {
            Json m = c.expect_message();
            if (m.is_null()) return m;
            if (m.contains("id") && m["id"] == last_id_) return m.contains("result") ? m["result"] : m;
        }
    }
    Json at(const std::string& name, uint32_t line, uint32_t character) const {
        return Json{{"textDocument", {{"uri", uri(name)}}}, {"position", {{"line", line}, {"character", character}}}};
    }
    Json location(const std::string& name, uint32_t l0, uint32_t c0, uint32_t l1, uint32_t c1) const {
        return Json{{"uri", uri(name)},
                    {"range", {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}}}};
    }
    Json symbols(Client& c, const std::string& name) {
        return ask(c, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri(name)}}}});
    }

    fs::path root_;
    std::string w_, top_, pkg_;
    int last_id_ = 100;
};

const char* kMissing =
    "`missing` is not declared\nhelp: check the spelling, or add the use clause that makes it visible (LRM 12.3)";

Json missing_diagnostic() {
    return Json{{"range", {{"start", {{"line", 14}, {"character", 31}}}, {"end", {{"line", 14}, {"character", 38}}}}},
                {"severity", 1},
                {"code", "undeclared"},
                {"source", "Vexara"},
                {"message", kMissing}};
}

TEST_F(Server, HandshakeLoadAndFirstPublication) {
    auto c = start();
    c->request(0, "textDocument/hover", Json::object());
    Json early = c->expect_message();
    EXPECT_EQ(early["error"]["code"], -32002);
    EXPECT_EQ(early["id"], 0);
    EXPECT_TRUE(early["error"]["message"].get<std::string>().starts_with("expected initialize request, got "));

    Json answer = connect(*c, w_);
    EXPECT_EQ(answer, Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{"positionEncoding":"utf-8",
        "textDocumentSync":1,"hoverProvider":true,"definitionProvider":true,"referencesProvider":true,
        "documentSymbolProvider":true},"serverInfo":{"name":"Vexara","version":"0.8.0"}}})"));
    Json log = c->expect_message();
    ASSERT_EQ(log["method"], "window/logMessage");
    EXPECT_EQ(log["params"]["type"], 3);
    std::string text = log["params"]["message"];
    std::string head = "vexa-lsp: analyzed 2 files from the VHDL files under " + w_ + " in ";
    EXPECT_TRUE(text.starts_with(head) && text.ends_with(" s")) << text;
    EXPECT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array({missing_diagnostic()})));
    EXPECT_FALSE(c->next(400ms)) << "nothing for pkg.vhd";
    // Once the editor opens it, it hears that it is clean.
    open(*c, uri("pkg.vhd"), pkg_);
    EXPECT_EQ(c->expect_message(), publish(uri("pkg.vhd"), Json::array()));
    open(*c, uri("pkg.vhd"), pkg_);
    EXPECT_FALSE(c->next(400ms)) << "once";
}

TEST_F(Server, PositionEncodingChoice) {
    struct Case {
        const char* capabilities;
        const char* encoding;
    };
    const Case cases[] = {
        {R"({})", "utf-16"},
        {R"({"general":{}})", "utf-16"},
        {R"({"general":{"positionEncodings":[]}})", "utf-16"},
        {R"({"general":{"positionEncodings":["utf-16"]}})", "utf-16"},
        {R"({"general":{"positionEncodings":["utf-32","utf-8"]}})", "utf-8"},
    };
    for (const Case& k : cases) {
        auto c = start();
        Json answer = connect(*c, (root_ / "nowhere").string(), Json(), Json::parse(k.capabilities));
        EXPECT_EQ(answer["result"]["capabilities"]["positionEncoding"], k.encoding) << k.capabilities;
        EXPECT_EQ(answer["result"]["capabilities"].size(), 6u);
    }
}

TEST_F(Server, BurstOfChangesIsAnalysedOnceAfterTheQuietTime) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    std::string fixed = replace(top_, "missing", "1");
    Clock::time_point last;
    for (int i = 0; i < 5; ++i) {
        change(*c, uri("top.vhd"), fixed);
        last = Clock::now();
        std::this_thread::sleep_for(100ms);
    }
    std::optional<Arrived> a = c->next();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->message, publish(uri("top.vhd"), Json::array()));
    EXPECT_GE(a->at - last, 250ms);
    EXPECT_FALSE(c->next(600ms));
    change(*c, uri("top.vhd"), fixed);
    EXPECT_FALSE(c->next(600ms)) << "the same text once more";

    // A request inside a burst is answered after the pending text is published.
    change(*c, uri("top.vhd"), top_);
    c->request(5, "textDocument/completion", Json::object());
    EXPECT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array({missing_diagnostic()})));
    EXPECT_EQ(c->expect_message()["id"], 5);
}

TEST_F(Server, OpenedDocuments) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    fs::create_directories(root_ / "outside");
    std::string outside = "file://" + (root_ / "outside" / "extra.vhd").string();
    std::string bad = "entity e is end entity;\narchitecture a of e is\nbegin\n  x <= 1;\nend architecture;\n";
    open(*c, outside, bad);
    Json first = c->expect_message(2s);
    EXPECT_EQ(first["params"]["uri"], outside);
    EXPECT_EQ(first["params"]["diagnostics"].size(), 1u);
    EXPECT_EQ(first["params"]["diagnostics"][0]["code"], "undeclared");

    open(*c, uri("top.vhd"), top_);  // the analysed text
    change(*c, "file://" + (root_ / "unknown.vhd").string(), "garbage");
    EXPECT_FALSE(c->next(600ms));

    // Still known after didClose: a second didOpen only stores its text.
    c->notify("textDocument/didClose", {{"textDocument", {{"uri", outside}}}});
    open(*c, outside, bad);
    EXPECT_FALSE(c->next(600ms));
    open(*c, outside, "entity e is end entity;\n");
    EXPECT_EQ(c->expect_message(), publish(outside, Json::array()));
}

TEST_F(Server, DependentsFollowTheirUnits) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    std::string fixed = replace(top_, "missing", "1");
    change(*c, uri("top.vhd"), fixed);
    ASSERT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array()));

    change(*c, uri("pkg.vhd"), replace(pkg_, "constant WIDTH : natural := 8;", ""));
    Json broken = c->expect_message();
    EXPECT_EQ(broken["params"]["uri"], uri("top.vhd"));
    ASSERT_EQ(broken["params"]["diagnostics"].size(), 1u);
    EXPECT_TRUE(broken["params"]["diagnostics"][0]["message"].get<std::string>().starts_with("`width`") ||
                broken["params"]["diagnostics"][0]["message"].get<std::string>().find("WIDTH") !=
                    std::string::npos)
        << broken.dump();
    EXPECT_FALSE(c->next(400ms));
    change(*c, uri("pkg.vhd"), pkg_);
    EXPECT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array()));
    EXPECT_FALSE(c->next(400ms));

    // A use of a package that does not exist yet clears once a document declares it.
    std::string user = "use work.extra.all;\nentity u is end entity;\n";
    fs::create_directories(root_ / "outside");
    std::string user_uri = "file://" + (root_ / "outside" / "user.vhd").string();
    open(*c, user_uri, user);
    Json missing = c->expect_message();
    ASSERT_EQ(missing["params"]["diagnostics"].size(), 1u);
    EXPECT_EQ(missing["params"]["diagnostics"][0]["message"].get<std::string>().substr(0, 33),
              "`extra` is not declared in `work`");
    std::string extra_uri = "file://" + (root_ / "outside" / "extra.vhd").string();
    open(*c, extra_uri, "package extra is\nend package;\n");
    // The new file hears it is clean, then the user file gets its empty list.
    EXPECT_EQ(c->expect_message(), publish(extra_uri, Json::array()));
    EXPECT_EQ(c->expect_message(), publish(user_uri, Json::array()));
}

TEST_F(Server, ErrorAnswers) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    c->request(9, "textDocument/completion", Json::object());
    EXPECT_EQ(c->expect_message(), Json::parse(R"({"jsonrpc":"2.0","id":9,
        "error":{"code":-32601,"message":"not supported: textDocument/completion"}})"));
    const char* params[] = {
        R"({"textDocument":{"uri":"file:///a.vhd"}})",
        R"({"textDocument":{"uri":"file:///a.vhd"},"position":{"line":0,"character":-1}})",
        R"({"textDocument":{"uri":"file:///a.vhd"},"position":{"line":4294967296,"character":0}})",
        R"({"textDocument":{"uri":"file:///a.vhd"},"position":{"line":0.5,"character":0}})",
        R"({"position":{"line":0,"character":0}})",
    };
    int id = 10;
    for (const char* p : params) {
        c->request(id, "textDocument/hover", Json::parse(p));
        Json answer = c->expect_message();
        EXPECT_EQ(answer["id"], id++);
        EXPECT_EQ(answer["error"]["code"], -32602) << p;
    }
    c->send_raw("Content-Length: 5\r\n\r\n{x:1}");
    EXPECT_EQ(c->expect_message(), Json::parse(R"({"jsonrpc":"2.0","id":null,
        "error":{"code":-32700,"message":"parse error: the message body is not JSON"}})"));
    c->send(Json::parse(R"({"jsonrpc":"2.0","id":3})"));
    Json invalid = c->expect_message();
    EXPECT_EQ(invalid["error"]["code"], -32600);
    c->send(Json::parse("[1,2]"));
    EXPECT_EQ(c->expect_message()["error"]["code"], -32600);
    // The server still serves.
    c->request(30, "shutdown", Json());
    EXPECT_EQ(c->expect_message(), Json::parse(R"({"jsonrpc":"2.0","id":30,"result":null})"));
    c->notify("exit", Json());
    EXPECT_EQ(c->wait(), 0);
    EXPECT_EQ(c->err(), "");
}

TEST_F(Server, DefinitionHoverAndReferences) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    struct Place {
        const char* what;
        uint32_t line, character;
        Json definition;
    };
    const std::vector<Place> places = {
        {"WIDTH in the port", 5, 55, location("pkg.vhd", 1, 11, 1, 16)},
        {"its first letter", 5, 53, location("pkg.vhd", 1, 11, 1, 16)},
        {"a call of double", 14, 16, location("pkg.vhd", 2, 11, 2, 17)},
        {"cntr", 14, 23, location("top.vhd", 9, 17, 9, 21)},
        {"a declared name itself", 9, 9, location("top.vhd", 9, 9, 9, 15)},
        {"begin", 10, 2, Json()},
        {"a comment", 4, 20, Json()},
        {"just after a name", 14, 27, Json()},
        {"past the end", 400, 0, Json()},
    };
    for (const Place& p : places)
        EXPECT_EQ(ask(*c, "textDocument/definition", at("top.vhd", p.line, p.character)), p.definition) << p.what;

    // A built-in declaration: its copy in the per-user folder holds it at that range.
    Json builtin = ask(*c, "textDocument/definition", at("top.vhd", 5, 17));
    ASSERT_TRUE(builtin.is_object()) << builtin.dump();
    std::string copy = builtin["uri"].get<std::string>().substr(7);
    EXPECT_TRUE(copy.starts_with((root_ / "cache" / "vexara" / "vexa-lsp-0.8.0").string())) << copy;
    std::istringstream lines(read_all(copy));
    std::string line;
    for (int i = 0; i <= builtin["range"]["start"]["line"].get<int>(); ++i) std::getline(lines, line);
    std::string name = line.substr(builtin["range"]["start"]["character"].get<size_t>(), 9);
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(name, "std_logic") << line;

    struct Hover {
        uint32_t line, character;
        const char* value;
    };
    const Hover hovers[] = {
        {5, 55, "```vhdl\nconstant WIDTH : natural := 8;\n```\nconstant in `pkg.vhd`, line 2"},
        {5, 28, "```vhdl\nport (clk : in std_logic; q : out std_logic_vector(WIDTH - 1 downto 0));\n```\nport in "
                "`top.vhd`, line 6"},
        {14, 6, "```vhdl\nsignal result, cntr : natural := 0;\n```\nsignal in `top.vhd`, line 10"},
        {14, 16, "```vhdl\nfunction double (x : natural) return natural;\n```\nfunction in `pkg.vhd`, line 3"},
    };
    for (const Hover& h : hovers)
        EXPECT_EQ(ask(*c, "textDocument/hover", at("top.vhd", h.line, h.character)),
                  (Json{{"contents", {{"kind", "markdown"}, {"value", h.value}}}}))
            << h.line << ":" << h.character;
    EXPECT_EQ(ask(*c, "textDocument/hover", at("top.vhd", 10, 2)), Json());

    auto refs = [&](uint32_t line, uint32_t character, bool declaration) {
        Json params = at("pkg.vhd", line, character);
        params["context"] = {{"includeDeclaration", declaration}};
        return ask(*c, "textDocument/references", params);
    };
    EXPECT_EQ(refs(1, 12, true), Json::array({location("pkg.vhd", 1, 11, 1, 16), location("top.vhd", 5, 53, 5, 58)}));
    EXPECT_EQ(refs(1, 12, false), Json::array({location("top.vhd", 5, 53, 5, 58)}));
    EXPECT_EQ(refs(2, 19, false), Json::array()) << "the parameter x of the declaration, never used";
    EXPECT_EQ(refs(6, 19, false), Json::array({location("pkg.vhd", 8, 15, 8, 16)})) << "the x of the body";
    EXPECT_EQ(refs(4, 0, true), Json());
}

TEST_F(Server, DocumentSymbolsFollowTheEdits) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    Json pkg = symbols(*c, "pkg.vhd");
    ASSERT_TRUE(pkg.is_array() && pkg.size() >= 3) << pkg.dump();
    EXPECT_EQ(pkg[0], (Json{{"name", "util"}, {"kind", 4}, {"location", location("pkg.vhd", 0, 8, 0, 12)}}));
    EXPECT_EQ(pkg[1]["name"], "width");
    EXPECT_EQ(pkg[1]["kind"], 14);
    EXPECT_EQ(pkg[2]["name"], "double");
    EXPECT_EQ(pkg[2]["kind"], 12);
    // The whole answer, with the fixture's folder written as W.
    std::string golden = read_all(fs::path(VEXA_LSP_DATA) / "pkg_symbols.json");
    std::string answer = pkg.dump(1) + "\n";
    for (size_t at; (at = answer.find(w_)) != std::string::npos;) answer.replace(at, w_.size(), "W");
    EXPECT_EQ(answer, golden);

    // While WIDTH is gone nothing points at it; ten edits that end with the original text leave
    // the outline as it was.
    std::string without = replace(pkg_, "constant WIDTH : natural := 8;", "");
    change(*c, uri("pkg.vhd"), without);
    EXPECT_EQ(ask(*c, "textDocument/definition", at("top.vhd", 5, 55)), Json());
    for (const Json& s : symbols(*c, "pkg.vhd")) EXPECT_NE(s["name"], "width");
    for (int i = 0; i < 10; ++i) {
        change(*c, uri("pkg.vhd"), i % 2 ? without : replace(pkg_, "8;", std::to_string(i) + ";"));
        std::this_thread::sleep_for(300ms);
    }
    change(*c, uri("pkg.vhd"), pkg_);
    EXPECT_EQ(symbols(*c, "pkg.vhd"), pkg);
    EXPECT_EQ(ask(*c, "textDocument/definition", at("top.vhd", 5, 55)), location("pkg.vhd", 1, 11, 1, 16));

    EXPECT_EQ(ask(*c, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///nowhere.vhd"}}}}), Json());
    fs::create_directories(root_ / "outside");
    std::string empty_uri = "file://" + (root_ / "outside" / "empty.vhd").string();
    open(*c, empty_uri, "");
    EXPECT_EQ(ask(*c, "textDocument/documentSymbol", {{"textDocument", {{"uri", empty_uri}}}}), Json::array());
    std::string entity_uri = "file://" + (root_ / "outside" / "e.vhd").string();
    open(*c, entity_uri, "entity e is\n  generic (G : natural := 1);\n  port (P : in bit);\nend entity;\n");
    Json e = ask(*c, "textDocument/documentSymbol", {{"textDocument", {{"uri", entity_uri}}}});
    ASSERT_EQ(e.size(), 3u) << e.dump();
    EXPECT_EQ(e[0]["kind"], 5);
    EXPECT_EQ(e[1]["name"], "g");
    EXPECT_EQ(e[1]["kind"], 14);
    EXPECT_EQ(e[2]["name"], "p");
    EXPECT_EQ(e[2]["kind"], 8);
}

// Arguments that select no other mode start the server: a whole session, ended by exit.
TEST_F(Server, ArgumentsThatSelectNoModeServe) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--project"}, {"--Version", "-v", "--order=x"}}) {
        auto c = start(args);
        connect(*c, w_);
        ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd")) << args[0];
        EXPECT_EQ(ask(*c, "textDocument/definition", at("top.vhd", 14, 23)), location("top.vhd", 9, 17, 9, 21));
        EXPECT_EQ(ask(*c, "shutdown", Json()), Json());
        c->notify("exit", Json());
        EXPECT_EQ(c->wait(), 0);
        EXPECT_EQ(c->err(), "");
    }
}

// Files changed on disk, not held by the editor, are read again: through the watched-files
// notification, didSave of a closed document, and a file list that appears.
TEST_F(Server, FilesChangedOnDisk) {
    auto c = start();
    Json caps = Json::parse(R"({"workspace":{"didChangeWatchedFiles":{"dynamicRegistration":true}},
                                "window":{"workDoneProgress":true}})");
    connect(*c, w_, Json{{"std", "08"}}, caps);
    Json reg = c->expect_message();
    EXPECT_EQ(reg["method"], "client/registerCapability");
    EXPECT_EQ(reg["params"]["registrations"][0]["method"], "workspace/didChangeWatchedFiles");
    EXPECT_EQ(reg["params"]["registrations"][0]["registerOptions"]["watchers"][0]["globPattern"],
              "**/*.{vhd,vhdl,vht,vho}");
    EXPECT_EQ(c->expect_message()["method"], "window/workDoneProgress/create");
    Json begin = c->expect_message();
    EXPECT_EQ(begin["method"], "$/progress");
    EXPECT_EQ(begin["params"]["value"], (Json{{"kind", "begin"}, {"title", "Analyzing 2 files"}}));
    EXPECT_EQ(c->expect_message()["method"], "window/logMessage");
    Json end = c->expect_message();
    EXPECT_EQ(end["params"]["value"]["kind"], "end");
    std::string done = end["params"]["value"]["message"];
    EXPECT_TRUE(done.starts_with("2 files in ") && done.ends_with(" s")) << done;
    ASSERT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array({missing_diagnostic()})));

    auto changed = [&](const std::string& name, int type) {
        c->notify("workspace/didChangeWatchedFiles", {{"changes", Json::array({{{"uri", uri(name)}, {"type", type}}})}});
    };
    // The package loses WIDTH on disk: its user hears within one analysis.
    std::ofstream(root_ / "ws" / "pkg.vhd", std::ios::trunc) << replace(pkg_, "constant WIDTH : natural := 8;", "");
    changed("pkg.vhd", 2);
    Json broken = c->expect_message();
    EXPECT_EQ(broken["params"]["uri"], uri("top.vhd"));
    ASSERT_EQ(broken["params"]["diagnostics"].size(), 1u) << broken.dump();
    EXPECT_TRUE(broken["params"]["diagnostics"][0]["message"].get<std::string>().starts_with("`width`")) << broken.dump();
    std::ofstream(root_ / "ws" / "pkg.vhd", std::ios::trunc) << replace(pkg_, ":= 8;", ":= 16;");
    changed("pkg.vhd", 2);
    EXPECT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array({missing_diagnostic()})));
    EXPECT_EQ(ask(*c, "textDocument/hover", at("top.vhd", 5, 55))["contents"]["value"],
              "```vhdl\nconstant WIDTH : natural := 16;\n```\nconstant in `pkg.vhd`, line 2");

    // A document the editor closed follows the disk on didSave.
    open(*c, uri("top.vhd"), top_);
    c->notify("textDocument/didClose", {{"textDocument", {{"uri", uri("top.vhd")}}}});
    std::ofstream(root_ / "ws" / "top.vhd", std::ios::trunc) << replace(top_, "missing", "1");
    c->notify("textDocument/didSave", {{"textDocument", {{"uri", uri("top.vhd")}}}});
    EXPECT_EQ(c->expect_message(), publish(uri("top.vhd"), Json::array()));

    // A new file of the folder joins the design.
    std::ofstream(root_ / "ws" / "new.vhd") << "use work.util.all;\nentity n is\n  port (p : in bit := nothing);\nend;\n";
    changed("new.vhd", 1);
    Json fresh = c->expect_message();
    EXPECT_EQ(fresh["params"]["uri"], uri("new.vhd"));
    EXPECT_EQ(fresh["params"]["diagnostics"].size(), 1u) << fresh.dump();

    // A file list that appears reloads the project: the files it leaves out are cleared.
    std::ofstream(root_ / "ws" / "vexa.f") << "pkg.vhd\ntop.vhd\n";
    changed("vexa.f", 1);
    for (int i = 0; i < 4; ++i) {
        Json m = next_non_log(*c, 3s);
        const std::string method = m.value("method", "");
        if (m.is_null() || method == "$/progress" || method == "window/workDoneProgress/create") continue;
        EXPECT_EQ(m, publish(uri("new.vhd"), Json::array()));
        break;
    }
}

// A request after shutdown is refused and the server stays until exit; exit without shutdown
// ends it at once with 1.
TEST_F(Server, ExitRules) {
    auto c = start();
    connect(*c, w_);
    ASSERT_EQ(next_non_log(*c)["params"]["uri"], uri("top.vhd"));
    c->request(2, "shutdown", Json());
    EXPECT_EQ(c->expect_message()["result"], nullptr);
    c->request(3, "textDocument/hover", Json::object());
    Json refused = c->expect_message();
    EXPECT_EQ(refused["id"], 3);
    EXPECT_EQ(refused["error"]["code"], -32600);
    c->notify("textDocument/didChange", Json::object());
    c->notify("exit", Json());
    EXPECT_EQ(c->wait(), 0);
    EXPECT_EQ(c->err(), "");

    auto d = start();
    connect(*d, w_);
    ASSERT_EQ(next_non_log(*d)["params"]["uri"], uri("top.vhd"));
    const auto sent = Clock::now();
    d->notify("exit", Json());
    EXPECT_EQ(d->wait(), 1) << "the input stays open";
    EXPECT_LT(Clock::now() - sent, 5s);
}

TEST_F(Server, BrokenFramingEndsTheConnection) {
    const char* inputs[] = {"Content-Type: x\r\n\r\n{}", "Content-Length: x\r\n\r\n",
                            "Content-Length: 268435457\r\n\r\n"};
    for (const char* input : inputs) {
        auto c = start();
        c->send_raw(input);
        EXPECT_EQ(c->wait(), 1) << input;
        std::string err = c->err();
        EXPECT_TRUE(err.starts_with("vexa-lsp: ") && err.find('\n') == err.size() - 1) << err;
    }
}

TEST_F(Server, InitializationOptions) {
    fs::create_directories(root_ / "view");
    std::ofstream(root_ / "view" / "v.vhd") << "entity v is end entity;\narchitecture a of v is\n  signal view : bit;\n"
                                               "begin\nend architecture;\n";
    fs::create_directories(root_ / "shared");
    std::ofstream(root_ / "shared" / "s.vhd")
        << "entity s is end entity;\narchitecture a of s is\n  shared variable n : integer;\nbegin\nend architecture;\n";
    struct Case {
        const char* folder;
        const char* options;
        int severity;  // of the one diagnostic
        const char* code;
    };
    const Case cases[] = {
        {"view", R"({"std":"08"})", 2, "future-reserved-word"},
        {"view", R"({"std":"2019"})", 2, "future-reserved-word"},
        {"view", R"({"std":19})", 2, "future-reserved-word"},
        {"view", R"({"std":"19"})", 1, "syntax"},
        {"view", R"({"std":"08","projectFile":3})", 2, "future-reserved-word"},
        {"shared", R"({"compat":"true"})", 1, nullptr},
        {"shared", R"({"compat":true})", 2, nullptr},
    };
    for (const Case& k : cases) {
        auto c = start();
        connect(*c, (root_ / k.folder).string(), Json::parse(k.options), Json::object(),
                Json{{"workspaceFolders", Json::array()}});
        Json log = c->expect_message();
        EXPECT_EQ(log["method"], "window/logMessage") << k.options;
        Json p = c->expect_message();
        ASSERT_GE(p["params"]["diagnostics"].size(), 1u) << k.options << p.dump();
        EXPECT_EQ(p["params"]["diagnostics"][0]["severity"], k.severity) << k.options << p.dump();
        if (k.code) {
            EXPECT_EQ(p["params"]["diagnostics"][0]["code"], k.code) << k.options;
        }
    }
    auto c = start();
    connect(*c, (root_ / "view").string());
    c->expect_message();
    EXPECT_EQ(c->expect_message()["params"]["diagnostics"][0]["message"],
              "`view` is a reserved word from VHDL-2019 on\nhelp: rename it to keep this code portable to newer VHDL "
              "versions");
}

// Two packages, a body and a testbench: names are found by their text on a 1-based line, the
// n-th time they appear there.
class Navigation : public Server {
protected:
    std::string nav(const std::string& name) const { return "file://" + (root_ / "nav" / name).string(); }
    struct Word {
        const char* file;
        uint32_t line;  // 1-based
        const char* text;
        int nth = 0;
    };
    std::pair<uint32_t, uint32_t> find(const Word& w) const {
        std::istringstream lines(read_all(root_ / "nav" / w.file));
        std::string line;
        for (uint32_t i = 0; i < w.line; ++i) std::getline(lines, line);
        size_t at = line.find(w.text);
        for (int k = 0; k < w.nth && at != std::string::npos; ++k) at = line.find(w.text, at + 1);
        EXPECT_NE(at, std::string::npos) << w.file << ":" << w.line << " " << w.text;
        return {w.line - 1, static_cast<uint32_t>(at)};
    }
    Json at_word(const Word& w) const {
        auto [line, character] = find(w);
        return Json{{"textDocument", {{"uri", nav(w.file)}}}, {"position", {{"line", line}, {"character", character}}}};
    }
    Json location_of(const Word& w) const {
        auto [line, character] = find(w);
        uint32_t end = character + static_cast<uint32_t>(std::string_view(w.text).size());
        return Json{{"uri", nav(w.file)},
                    {"range", {{"start", {{"line", line}, {"character", character}}},
                               {"end", {{"line", line}, {"character", end}}}}}};
    }
};

TEST_F(Navigation, DefinitionAtFieldsLiteralsBodiesAndClosingNames) {
    auto c = start();
    connect(*c, (root_ / "nav").string());
    EXPECT_EQ(c->expect_message()["method"], "window/logMessage");
    struct Case {
        Word at;
        Word declaration;
    };
    const Case cases[] = {
        {{"tb.vhd", 8, "idle"}, {"bins.vhd", 2, "idle"}},
        {{"tb.vhd", 22, "busy"}, {"bins.vhd", 2, "busy"}},
        {{"tb.vhd", 18, "max"}, {"bins.vhd", 5, "max"}},         // ptr.all.max
        {{"tb.vhd", 18, "min"}, {"bins.vhd", 4, "min"}},         // BinVal(1).min
        {{"tb.vhd", 18, "max", 1}, {"bins.vhd", 5, "max"}},      // one.max, of a record subtype
        {{"tb.vhd", 19, "min"}, {"bins.vhd", 4, "min"}},         // a target
        {{"tb.vhd", 19, "max"}, {"bins.vhd", 5, "max"}},         // get_bin(2).max
        {{"helpers.vhd", 10, "min"}, {"bins.vhd", 4, "min"}},    // b(b'low).min
        {{"bins.vhd", 23, "max"}, {"bins.vhd", 5, "max"}},       // an aggregate's choice
        {{"bins.vhd", 4, "min"}, {"bins.vhd", 4, "min"}},        // the element itself
        {{"bins.vhd", 21, "get_bin"}, {"bins.vhd", 10, "get_bin"}},
        {{"bins.vhd", 24, "get_bin"}, {"bins.vhd", 10, "get_bin"}},
        {{"bins.vhd", 37, "bins"}, {"bins.vhd", 1, "bins"}},
        {{"tb.vhd", 25, "main"}, {"tb.vhd", 10, "main"}},
        {{"tb.vhd", 23, "steps"}, {"tb.vhd", 21, "steps"}},
        {{"tb.vhd", 28, "gen", 1}, {"tb.vhd", 27, "gen"}},
        {{"tb.vhd", 29, "sim"}, {"tb.vhd", 7, "sim"}},
        {{"tb.vhd", 5, "tb"}, {"tb.vhd", 4, "tb"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ask(*c, "textDocument/definition", at_word(k.at)), location_of(k.declaration))
            << k.at.file << ":" << k.at.line << " " << k.at.text;
}

TEST_F(Navigation, ReferencesListBodiesClosingNamesAndFields) {
    auto c = start();
    connect(*c, (root_ / "nav").string());
    EXPECT_EQ(c->expect_message()["method"], "window/logMessage");
    auto refs = [&](const Word& w, bool declaration) {
        Json params = at_word(w);
        params["context"] = {{"includeDeclaration", declaration}};
        return ask(*c, "textDocument/references", params);
    };
    auto locations = [&](std::initializer_list<Word> words) {
        Json out = Json::array();
        for (const Word& w : words) out.push_back(location_of(w));
        return out;
    };
    EXPECT_EQ(refs({"bins.vhd", 11, "skip_space"}, true),
              locations({{"bins.vhd", 11, "skip_space"}, {"bins.vhd", 26, "skip_space"}, {"bins.vhd", 36, "skip_space"},
                         {"tb.vhd", 20, "skip_space"}}));
    EXPECT_EQ(refs({"tb.vhd", 20, "skip_space"}, false),
              locations({{"bins.vhd", 26, "skip_space"}, {"bins.vhd", 36, "skip_space"}, {"tb.vhd", 20, "skip_space"}}));
    EXPECT_EQ(refs({"tb.vhd", 10, "main"}, true), locations({{"tb.vhd", 10, "main"}, {"tb.vhd", 25, "main"}}));
    EXPECT_EQ(refs({"tb.vhd", 7, "sim"}, true), locations({{"tb.vhd", 7, "sim"}, {"tb.vhd", 29, "sim"}}));
    EXPECT_EQ(refs({"bins.vhd", 1, "bins"}, false),
              locations({{"bins.vhd", 18, "bins"}, {"bins.vhd", 20, "bins"}, {"bins.vhd", 37, "bins"},
                         {"helpers.vhd", 1, "bins"}, {"tb.vhd", 1, "bins"}}));
    EXPECT_EQ(refs({"tb.vhd", 18, "min"}, true),
              locations({{"bins.vhd", 4, "min"}, {"bins.vhd", 23, "min"}, {"helpers.vhd", 10, "min"},
                         {"tb.vhd", 18, "min"}, {"tb.vhd", 19, "min"}}));
    EXPECT_EQ(refs({"bins.vhd", 5, "max"}, false),
              locations({{"bins.vhd", 23, "max"}, {"tb.vhd", 18, "max"}, {"tb.vhd", 18, "max", 1},
                         {"tb.vhd", 19, "max"}}));
}

TEST_F(Navigation, HoverShowsTheDeclarationOnly) {
    auto c = start();
    connect(*c, (root_ / "nav").string());
    EXPECT_EQ(c->expect_message()["method"], "window/logMessage");
    struct Case {
        Word at;
        const char* value;
    };
    const Case cases[] = {
        {{"bins.vhd", 15, "Empty"}, "```vhdl\nEmpty : out boolean\n```\nparameter in `bins.vhd`, line 15"},
        {{"tb.vhd", 20, "skip_space"},
         "```vhdl\nprocedure skip_space (\n  variable pos : inout natural;\n  Empty : out boolean\n) ;\n```\n"
         "procedure in `bins.vhd`, line 11"},
        {{"bins.vhd", 30, "Empty"}, "```vhdl\nEmpty : out boolean\n```\nparameter in `bins.vhd`, line 30"},
        {{"tb.vhd", 18, "min"}, "```vhdl\nmin : integer;\n```\nrecord element in `bins.vhd`, line 4"},
        {{"tb.vhd", 8, "idle"}, "```vhdl\ntype state_t is (idle, busy, done);\n```\nenumeration literal in `bins.vhd`, line 2"},
        {{"bins.vhd", 10, "get_bin"}, "```vhdl\nfunction get_bin (i : natural) return bin_t;\n```\nfunction in `bins.vhd`, line 10"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ask(*c, "textDocument/hover", at_word(k.at)), (Json{{"contents", {{"kind", "markdown"}, {"value", k.value}}}}))
            << k.at.file << ":" << k.at.line << " " << k.at.text;
}

}  // namespace
