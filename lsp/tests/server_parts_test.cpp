// The server's pieces in process: positions, URIs, framing, the loop's waits, source copies.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <thread>

#include "lsp/requests.h"
#include "lsp/server.h"
#include "lsp/text.h"
#include "lsp/transport.h"
#include "lsp/workspace.h"
#include "vhdl-sema/design.h"
#include "vhdl-sema/reanalysis.h"

namespace {

namespace fs = std::filesystem;
using namespace vexa::lsp;
using namespace std::chrono_literals;

TEST(LineIndexTest, OffsetsAndPositions) {
    struct Case {
        const char* text;
        bool utf16;
        std::vector<uint32_t> lines;
        std::vector<std::pair<uint32_t, Position>> offsets;  // offset -> position
        std::vector<std::pair<Position, uint32_t>> positions;
    };
    const Case cases[] = {
        {"", true, {0}, {{0, {0, 0}}, {7, {0, 0}}}, {{{0, 0}, 0}, {{3, 4}, 0}}},
        {"a\n", true, {0, 2}, {{2, {1, 0}}}, {{{0, 5}, 2}, {{3, 0}, 2}}},
        {"ab\r\ncd", true, {0, 4}, {{2, {0, 2}}, {3, {0, 3}}}, {{{0, 9}, 4}, {{1, 1}, 5}}},
        {"a\rb", true, {0}, {{2, {0, 2}}}, {}},
        {"ab", true, {0}, {{10, {0, 2}}}, {}},
        {"\xF0\x9F\x98\x80x", true, {0}, {{4, {0, 2}}, {5, {0, 3}}}, {{{0, 1}, 4}, {{0, 2}, 4}, {{0, 3}, 5}}},
        {"\xF0\x9F\x98\x80x", false, {0}, {{4, {0, 4}}}, {{{0, 1}, 1}}},
        {"\xC3\xA9", true, {0}, {{1, {0, 1}}, {2, {0, 1}}}, {}},
    };
    for (const Case& k : cases) {
        LineIndex index = build_line_index(k.text, k.utf16);
        EXPECT_EQ(index.line_offsets, k.lines) << k.text;
        for (auto [offset, want] : k.offsets) {
            Position got = offset_to_position(index, offset);
            EXPECT_EQ(got.line, want.line) << k.text << " @" << offset;
            EXPECT_EQ(got.character, want.character) << k.text << " @" << offset;
        }
        for (auto [position, want] : k.positions)
            EXPECT_EQ(position_to_offset(index, position), want)
                << k.text << " (" << position.line << "," << position.character << ")";
    }
}

TEST(UriTest, PathsAndUris) {
    const std::pair<const char*, const char*> to_uri[] = {
        {"/home/user/a.vhd", "file:///home/user/a.vhd"},
        {"/a b/c.vhd", "file:///a%20b/c.vhd"},
        {"/x/\xC3\xBC~_.vhd", "file:///x/%C3%BC~_.vhd"},
        {"/w/a#b?c%.vhd", "file:///w/a%23b%3Fc%25.vhd"},
        {"/w/a\\b.vhd", "file:///w/a%5Cb.vhd"},  // '\' is a file-name character here
    };
    for (auto [path, uri] : to_uri) EXPECT_EQ(path_to_uri(path), uri) << path;
    EXPECT_EQ(path_to_uri("rel/a.vhd"), path_to_uri(absolute_path("rel/a.vhd")));
    EXPECT_TRUE(path_to_uri("rel/a.vhd").starts_with("file:///"));

    const std::pair<const char*, std::optional<std::string>> to_path[] = {
        {"file:///home/user/a.vhd", "/home/user/a.vhd"},
        {"file://localhost/home/a.vhd", "/home/a.vhd"},
        {"file://server/share/a.vhd", std::nullopt},  // another host
        {"file:///c:/work/top.vhd", "/c:/work/top.vhd"},  // no drive letters here
        {"file:///C%3A/Work/top.vhd", "/C:/Work/top.vhd"},
        {"file:///c%3a/x%2", "/c:/x%2"},
        {"file:///%FF.vhd", std::nullopt},
        {"file:///a%\xC3\xBC", "/a%\xC3\xBC"},
        {"FILE:///a.vhd", std::nullopt},
        {"untitled:Untitled-1", std::nullopt},
        {"file:/", std::nullopt},
        {"file://", std::nullopt},
    };
    for (auto [uri, path] : to_path) EXPECT_EQ(uri_to_path(uri), path) << uri;
    for (const char* path : {"/home/user/a b.vhd", "/x/\xC3\xBC.vhd", "/w/a#1.vhd"})
        EXPECT_EQ(uri_to_path(path_to_uri(path)), path);
}

TEST(UriTest, PathKeys) {
    EXPECT_NE(path_key("/w/Top.vhd"), path_key("/w/top.vhd"));
    EXPECT_EQ(path_key("/w/./src//a.vhd"), "/w/src/a.vhd");
    EXPECT_EQ(path_key("/w/src/../a.vhd"), "/w/a.vhd");
    EXPECT_EQ(path_key("/../a.vhd"), "/a.vhd");
    EXPECT_EQ(path_key("a\\b.vhd"), "a\\b.vhd");
    EXPECT_EQ(path_key("../x/./y"), "../x/y");
}

// A pipe written by the test and read by a FrameReader.
struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void write_and_close(std::string_view bytes) {
        EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
        fds[1] = -1;
    }
};

TEST(FramingTest, Messages) {
    struct Case {
        std::string input;
        std::vector<std::string> bodies;
        bool broken;  // after the bodies
    };
    const Case cases[] = {
        {"Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]"}, false},
        {"content-length:2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}", {"{}"}, false},
        {"", {}, false},
        {"Content-Length: 5\r\n\r\n{}", {}, true},
        {"Content-Type: x\r\n\r\n{}", {}, true},
        {"Content-Length: -1\r\n\r\n", {}, true},
        {"Content-Length: 268435457\r\n\r\n", {}, true},
        {"Content-Length 2\r\n\r\n{}", {}, true},
        {"Content-Length: 2\r\n", {}, true},
    };
    for (const Case& k : cases) {
        Pipe pipe;
        pipe.write_and_close(k.input);
        FrameReader reader(pipe.fds[0]);
        for (const std::string& body : k.bodies) {
            FrameRead r = reader.next();
            ASSERT_TRUE(r.body) << k.input;
            EXPECT_EQ(*r.body, body);
        }
        FrameRead last = reader.next();
        EXPECT_FALSE(last.body) << k.input;
        EXPECT_EQ(last.error.has_value(), k.broken) << k.input;
    }
}

// serve_connection over channels, driven from the test.
struct Loop {
    vexa::platform::Sender<Incoming> to_server;
    vexa::platform::Receiver<std::string> from_server;
    Connection connection;
    Loop() {
        auto [in_tx, in_rx] = vexa::platform::make_channel<Incoming>();
        auto [out_tx, out_rx] = vexa::platform::make_channel<std::string>();
        to_server = std::move(in_tx);
        from_server = std::move(out_rx);
        connection.in = std::move(in_rx);
        connection.out = std::move(out_tx);
    }
    void send(const char* json) { (void)to_server.send(Incoming{Incoming::Kind::Message, Json::parse(json), {}}); }
};

TEST(LoopTest, ShutdownWaits) {
    struct Case {
        std::vector<const char*> after_shutdown;
        bool close_input;
        std::string error;  // empty: success
    };
    const Case cases[] = {
        {{R"({"jsonrpc":"2.0","method":"exit"})"}, false, ""},
        {{}, false, "timed out waiting for exit notification"},
        {{}, true, "channel disconnected waiting for exit notification"},
        {{R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{}})",
          R"({"jsonrpc":"2.0","method":"exit"})"},
         false, ""},
    };
    for (const Case& k : cases) {
        Loop loop;
        loop.send(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
        loop.send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
        loop.send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
        for (const char* m : k.after_shutdown) loop.send(m);
        if (k.close_input) loop.to_server.close();
        ServeOptions options;
        options.exit_wait = 50ms;
        std::expected<void, ServeError> served = serve_connection(loop.connection, options);
        if (k.error.empty()) EXPECT_TRUE(served.has_value()) << served.error().text;
        else {
            ASSERT_FALSE(served.has_value());
            EXPECT_EQ(served.error().text, k.error);
        }
    }
}

TEST(LoopTest, HandshakeErrors) {
    struct Case {
        std::vector<const char*> messages;
        std::string error;
    };
    const Case cases[] = {
        {{}, "disconnected channel"},
        {{R"({"jsonrpc":"2.0","method":"exit"})"}, "expected initialize request, got notification exit"},
        {{R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})",
          R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"},
         "expected initialized notification, got: request shutdown (id 2)"},
        {{R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"}, "disconnected channel"},
    };
    for (const Case& k : cases) {
        Loop loop;
        for (const char* m : k.messages) loop.send(m);
        loop.to_server.close();
        std::expected<void, ServeError> served = serve_connection(loop.connection);
        ASSERT_FALSE(served.has_value());
        EXPECT_EQ(served.error().text, k.error);
    }
}

TEST(SourceCopyTest, BuiltInUnitsAreCopiedOnce) {
    fs::path root = fs::temp_directory_path() / ("vexa-lsp-copies-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    auto [tx, rx] = vexa::platform::make_channel<std::string>();
    Connection connection;
    connection.out = std::move(tx);
    Workspace ws;
    ws.connection = &connection;
    ws.source_copy_folder = (root / "vexara" / "vexa-lsp-0.8.0").string();
    WorkspaceLoad load = load_workspace(DiscoveredProject{}, 2);
    ws.design = std::move(load.design);
    std::string abs = (root / "gone" / "d.vhd").string();
    vexa::sema::register_file(*ws.design, abs, "entity d is end;\n", false);
    ASSERT_TRUE(update_document(ws, "work", (root / "t.vhd").string(),
                                "library ieee;\nuse ieee.std_logic_1164.all;\nentity t is end;\n", std::nullopt));
    uint32_t builtin = 0, absolute = 0;
    for (uint32_t f = 1; f < ws.design->files.size(); ++f) {
        std::string p = ws.design->files.path(vexa::sema::FileId{f});
        if (p == abs) absolute = f;
        else if (!builtin && !p.empty() && p[0] != '/' && p.find("std_logic_1164") != std::string::npos) builtin = f;
    }
    ASSERT_NE(builtin, 0u);
    ASSERT_NE(absolute, 0u);
    std::string rel = ws.design->files.path(vexa::sema::FileId{builtin});
    fs::path copy = fs::path(ws.source_copy_folder) / rel;
    EXPECT_EQ(file_uri(ws, builtin), path_to_uri(copy.string()));
    ASSERT_TRUE(fs::exists(copy));
    struct stat st {};
    ASSERT_EQ(::stat(ws.source_copy_folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ofstream(copy, std::ios::trunc) << "kept";
    EXPECT_EQ(file_uri(ws, builtin), path_to_uri(copy.string()));
    std::ifstream in(copy);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
    // An absolute design path gives its URI and is never written.
    EXPECT_EQ(file_uri(ws, absolute), path_to_uri(abs));
    EXPECT_FALSE(fs::exists(abs));
    EXPECT_EQ(file_uri(ws, 0), std::nullopt);
    fs::remove_all(root);
}

TEST(PublicationTest, ProtocolDiagnostics) {
    using vexa::syntax::DiagLevel;
    using vexa::syntax::Rule;
    struct Case {
        DiagLevel level;
        Rule rule;
        std::optional<std::string> help;
        const char* lrm;
        int severity;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {DiagLevel::Warning, Rule::Syntax, std::nullopt, nullptr, 2, "syntax", "m"},
        {DiagLevel::Error, Rule::Undeclared, std::string("h"), "12.3", 1, "undeclared", "m\nhelp: h (LRM 12.3)"},
        {DiagLevel::Error, Rule::Unsupported, std::nullopt, "15.3", 3, "unsupported", "m (LRM 15.3)"},
        {DiagLevel::Warning, Rule::Unsupported, std::string("h"), nullptr, 3, "unsupported", "m\nhelp: h"},
    };
    // The diagnostic sits on 'x', after U+1F600 on the second line.
    std::string text = "a\n\xF0\x9F\x98\x80x";
    for (const Case& k : cases) {
        vexa::syntax::Diagnostic d;
        d.message = "m";
        d.help = k.help;
        d.lrm = k.lrm;
        d.level = k.level;
        d.rule = k.rule;
        d.span = {6, 7};
        for (bool utf16 : {true, false}) {
            Json got = protocol_diagnostic(d, build_line_index(text, utf16));
            uint32_t c = utf16 ? 2 : 4;
            Json want{{"range", {{"start", {{"line", 1}, {"character", c}}}, {"end", {{"line", 1}, {"character", c + 1}}}}},
                      {"severity", k.severity},
                      {"code", k.code},
                      {"source", "Vexara"},
                      {"message", k.message}};
            EXPECT_EQ(got, want);
        }
    }
}

TEST(LoopTest, ProjectLoadLogLines) {
    fs::path root = fs::temp_directory_path() / ("vexa-lsp-load-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "a.vhd") << "entity a is end entity;\n";
    std::ofstream(root / "b.vhd") << "entity b is end entity;\n";
    std::ofstream(root / "list.f") << "a.vhd\nmissing.vhd\nb.vhd\n";
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    Loop loop;
    std::string init = Json{{"jsonrpc", "2.0"},
                            {"id", 1},
                            {"method", "initialize"},
                            {"params",
                             {{"rootUri", path_to_uri(root.string())},
                              {"capabilities", Json::object()},
                              {"initializationOptions", {{"projectFile", "list.f"}}}}}}
                           .dump();
    loop.send(init.c_str());
    loop.send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
    // A text left pending when the input ends is never analysed.
    std::string change = Json{{"jsonrpc", "2.0"},
                              {"method", "textDocument/didChange"},
                              {"params",
                               {{"textDocument", {{"uri", path_to_uri((root / "a.vhd").string())}}},
                                {"contentChanges", Json::array({{{"text", "garbage"}}})}}}}
                             .dump();
    loop.send(change.c_str());
    loop.to_server.close();
    EXPECT_TRUE(serve_connection(loop.connection).has_value());
    std::vector<Json> sent;
    while (auto m = loop.from_server.try_recv()) sent.push_back(Json::parse(*m));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["params"]["message"].get<std::string>().substr(0, 33), "vexa-lsp: cannot read " +
              (root / "missing.vhd").string().substr(0, 11));
    std::string analyzed = sent[2]["params"]["message"];
    EXPECT_TRUE(analyzed.starts_with("vexa-lsp: analyzed 3 files from ")) << analyzed;
    fs::remove_all(root);
}

TEST(OptionsTest, StdValues) {
    const std::pair<const char*, uint8_t> cases[] = {
        {R"({"std":"93"})", 0}, {R"({"std":"02"})", 1}, {R"({"std":"19"})", 3}, {R"({"std":"08"})", 2},
        {R"({"std":"2019"})", 2}, {R"({"std":19})", 2}, {R"({})", 2}, {R"([])", 2}, {R"("19")", 2},
    };
    for (auto [options, version] : cases) EXPECT_EQ(std_option(Json::parse(options)), version) << options;
}

TEST(HoverTest, DeclarationSnippets) {
    using vexa::sema::DeclKind;
    struct Case {
        const char* what;
        std::string text;
        const char* name;  // its first occurrence is the declared name
        DeclKind kind;
        std::string expected;
    };
    std::string twelve_lines;
    for (int i = 0; i < 11; ++i) twelve_lines += "-- line\n";
    std::string long_value = "constant c : integer_vector := (\n";
    for (int i = 0; i < 20; ++i) long_value += "  " + std::to_string(i) + ",\n";
    long_value += "  99);\n";
    std::string first_twelve = "constant c : integer_vector := (";
    for (int i = 0; i < 11; ++i) first_twelve += "\n  " + std::to_string(i) + ",";
    const std::string wide(599, 'x');
    const std::vector<Case> cases = {
        {"a signal indented by four on line 12", twelve_lines + "    signal clk : bit := '0';\n", "clk",
         DeclKind::Object, "signal clk : bit := '0';"},
        {"an entity header: its first line", "entity top is\n  port (a : bit);\nend;\n", "top", DeclKind::Entity,
         "entity top is"},
        {"a function whose parameters span lines",
         "  function f (a : integer;\n              b : integer) return integer;\n  constant k : integer := 1;\n",
         "f", DeclKind::Subprogram, "function f (a : integer;\n            b : integer) return integer;"},
        {"the last port, its closing line de-indented",
         "  port (a : in bit;\n        b : out bit\n  );\nend;\n", "b :", DeclKind::Object, "b : out bit\n);"},
        {"a port on its own line", "  port (\n    a : in bit;\n    b : out bit);\n", "a :", DeclKind::Object,
         "a : in bit;"},
        {"twelve lines at most", long_value, "c :", DeclKind::Object, first_twelve},
        {"two signals of one declaration", "  signal a, b : bit;\n", "b :", DeclKind::Object, "signal a, b : bit;"},
        {"a comment after the declaration", "signal a : bit; -- why\n", "a :", DeclKind::Object, "signal a : bit;"},
        {"a name at the very end of the text", "signal ", " ", DeclKind::Object, "signal"},
        {"600 bytes at most, a cut character repaired", wide + "\xC3\xA9\xC3\xA9;", "x", DeclKind::Object,
         wide + "\xEF\xBF\xBD"},
        {"CR LF line ends", "package p is\r\n  constant k : bit;\r\nend;\r\n", "k :", DeclKind::Object,
         "constant k : bit;"},
        {"a lone CR is no line end for the excerpt", "entity e is end;\r  signal s : bit;\r", "s :",
         DeclKind::Object, "entity e is end;"},
        {"a tab and a non-breaking space count as indentation", "\t\xC2\xA0signal s : bit;\n", "s :",
         DeclKind::Object, "signal s : bit;"},
        {"indentation that would be cut inside a character stays",
         " signal s : bit_vector(0 to 1) :=\n\xC2\xA0(others => '0');\n", "s :", DeclKind::Object,
         "signal s : bit_vector(0 to 1) :=\n\xC2\xA0(others => '0');"},
    };
    for (const Case& c : cases) {
        const size_t at = c.text.find(c.name);
        ASSERT_NE(at, std::string::npos) << c.what;
        EXPECT_EQ(declaration_snippet(c.text, static_cast<uint32_t>(at), c.kind), c.expected) << c.what;
    }
}

// Every kind of declaration: its hover word and its outline kind (-1: not listed).
TEST(RequestsTest, KindWordsAndSymbolKinds) {
    vexa::sema::Design design = vexa::sema::new_design(vexa::syntax::VhdlVersion::Vhdl2008);
    const std::string text =
        "package k_p is\n"
        "  constant k_c : integer := 1;\n"
        "  signal k_s : bit;\n"
        "  type k_t is (k_lit_a, k_lit_b);\n"
        "  subtype k_st is integer range 0 to 3;\n"
        "  type k_phys is range 0 to 10 units k_u1; k_u2 = 10 k_u1; end units;\n"
        "  alias k_al is k_c;\n"
        "  attribute k_att : integer;\n"
        "  group k_gt is (signal <>);\n"
        "  group k_g : k_gt (k_s);\n"
        "  function k_f (k_x : integer) return integer;\n"
        "  procedure k_pr;\n"
        "  component k_comp is generic (k_gen : integer); port (k_prt : in bit); end component;\n"
        "  type k_ft is file of integer;\n"
        "  file k_fl : k_ft;\n"
        "end package;\n"
        "entity k_e is end;\n"
        "architecture k_a of k_e is\n"
        "begin\n"
        "  k_lbl: process\n"
        "    variable k_pv : integer;\n"
        "  begin\n"
        "    for k_i in 0 to 1 loop end loop;\n"
        "    wait;\n"
        "  end process;\n"
        "end;\n"
        "context k_ctx is library ieee; end context;\n"
        "configuration k_cfg of k_e is for k_a end for; end;\n";
    vexa::sema::add_source_file(design, "work", "k.vhd", text, false, vexa::syntax::VhdlVersion::Vhdl2008);
    for (const auto& d : design.diagnostics) ADD_FAILURE() << vexa::sema::format_diagnostic(design, d);
    struct Expected {
        const char* word;
        int kind;
    };
    const std::map<std::string, Expected> table = {
        {"k_p", {"package", 4}},         {"k_c", {"constant", 14}},
        {"k_s", {"signal", 8}},          {"k_t", {"type", 23}},
        {"k_lit_a", {"enumeration literal", -1}},
        {"k_st", {"subtype", 23}},       {"k_u2", {"unit", -1}},
        {"k_al", {"alias", -1}},         {"k_att", {"attribute", -1}},
        {"k_gt", {"group template", -1}}, {"k_g", {"group", -1}},
        {"k_f", {"function", 12}},       {"k_x", {"parameter", -1}},
        {"k_pr", {"procedure", 6}},      {"k_comp", {"component", 11}},
        {"k_gen", {"generic", 14}},      {"k_prt", {"port", 8}},
        {"k_fl", {"file", 13}},          {"k_e", {"entity", 5}},
        {"k_a", {"architecture", 2}},    {"k_lbl", {"label", 24}},
        {"k_pv", {"variable", 13}},      {"k_i", {"loop parameter", -1}},
        {"k_ctx", {"context", 3}},       {"k_cfg", {"configuration", 3}},
    };
    std::map<std::string, int> seen;
    const vexa::sema::FileId file = design.file_order.back().first;
    for (vexa::sema::DeclId id : vexa::sema::live_declarations(design, file)) {
        const vexa::sema::Decl& d = design.db.decls[id];
        std::string name(design.db.text(d.name));
        auto it = table.find(name);
        // A design unit's own region holds an implicit alias of it, after it.
        if (it == table.end() || seen[name]++) continue;
        EXPECT_EQ(kind_word(d), it->second.word) << name;
        EXPECT_EQ(symbol_kind(d).value_or(-1), it->second.kind) << name;
    }
    for (const auto& [name, _] : table) EXPECT_GE(seen[name], 1) << name;
}

// Declarations of a protected file: hover shows the name only, definition has no location,
// references keep the uses in other files.
TEST(RequestsTest, ProtectedDeclarations) {
    auto [tx, rx] = vexa::platform::make_channel<std::string>();
    Connection connection;
    connection.out = std::move(tx);
    Workspace ws;
    ws.connection = &connection;
    ws.utf16 = false;
    ws.design = std::move(load_workspace(DiscoveredProject{}, 2).design);
    vexa::sema::add_source_file(*ws.design, "work", "/secret/p.vhd", "package p is\n  constant k : integer := 1;\nend;\n",
                                true, vexa::syntax::VhdlVersion::Vhdl2008);
    const std::string text = "use work.p.all;\nentity u is\n  generic (g : integer := k);\nend;\n";
    ASSERT_TRUE(update_document(ws, "work", "/w/u.vhd", text, std::nullopt));
    const uint32_t k = static_cast<uint32_t>(text.rfind('k'));
    Json params{{"textDocument", {{"uri", "file:///w/u.vhd"}}}, {"position", {{"line", 2}, {"character", k - text.rfind('\n', k) - 1}}}};
    EXPECT_EQ(hover(ws, params), (Json{{"contents", {{"kind", "markdown"}, {"value", "```vhdl\nk\n```\nconstant"}}}}));
    EXPECT_EQ(definition(ws, params), Json());
    params["context"] = {{"includeDeclaration", true}};
    EXPECT_EQ(references(ws, params), Json::parse(R"([{"uri":"file:///w/u.vhd","range":{"start":{"line":2,"character":26},
        "end":{"line":2,"character":27}}}])"));
    // The generic g: "generic", its own name when no use lies there.
    params["position"]["character"] = 11;
    EXPECT_EQ(hover(ws, params)["contents"]["value"], "```vhdl\ngeneric (g : integer := k);\n```\ngeneric in `u.vhd`, line 3");

    // Lone CRs end lines for the line number, not for the excerpt's start.
    const std::string cr = "entity e is end;\rarchitecture a of e is\r  signal s : bit;\rbegin\r  s <= '1';\rend;\r";
    ASSERT_TRUE(update_document(ws, "work", "/w/cr.vhd", cr, std::nullopt));
    Json use{{"textDocument", {{"uri", "file:///w/cr.vhd"}}},
             {"position", {{"line", 0}, {"character", cr.find("s <=")}}}};
    EXPECT_EQ(hover(ws, use)["contents"]["value"], "```vhdl\nentity e is end;\n```\nsignal in `cr.vhd`, line 3");
}

// Edits analysed file by file leave the diagnostics, outlines and definitions that a whole
// analysis of the final texts gives.
TEST(ReanalysisTest, EditsMatchAWholeAnalysis) {
    struct Doc {
        const char* path;
        const char* text;
    };
    const std::vector<Doc> docs = {
        {"/w/pkg.vhd", "package util is\n  constant WIDTH : natural := 8;\n  function double (x : natural) return natural;\n"
                       "end package;\npackage body util is\n  function double (x : natural) return natural is\n"
                       "  begin\n    return 2 * x;\n  end function;\nend package body;\n"},
        {"/w/mid.vhd", "use work.util.all;\npackage mid is\n  constant M : natural := double(WIDTH);\nend package;\n"},
        {"/w/top.vhd", "use work.mid.all;\nentity top is\n  port (q : out bit_vector(M - 1 downto 0));\nend entity;\n"
                       "architecture rtl of top is\nbegin\n  q <= (others => '0');\nend architecture;\n"},
        {"/w/user.vhd", "use work.later.all;\nentity user is end entity;\n"},
        {"/w/alone.vhd", "entity alone is end entity;\n"},
    };
    struct Edit {
        uint32_t doc;
        std::string text;
    };
    const std::string pkg = docs[0].text;
    auto without = [&](std::string text, const std::string& cut) { return text.replace(text.find(cut), cut.size(), ""); };
    const std::vector<std::vector<Edit>> sequences = {
        {{0, without(pkg, "  constant WIDTH : natural := 8;\n")}, {0, pkg}},
        {{1, "package mid is\nend package;\n"}, {2, "entity top is end entity;\n"}, {1, docs[1].text}},
        {{4, "entity alone is end entity;\npackage later is\nend package;\n"}},
        {{0, "garbage ;"}, {4, "package later is end package;\n"}, {0, pkg}},
        {{0, without(pkg, "package body util is")}, {0, pkg + "-- more\n"}},
    };
    for (size_t k = 0; k < sequences.size(); ++k) {
        auto [tx, rx] = vexa::platform::make_channel<std::string>();
        Connection connection;
        connection.out = std::move(tx);
        Workspace ws;
        ws.connection = &connection;
        ws.design = std::move(load_workspace(DiscoveredProject{}, 2).design);
        for (const Doc& d : docs) ASSERT_TRUE(update_document(ws, "work", d.path, d.text, std::nullopt));
        for (const Edit& e : sequences[k]) {
            ws.pending_texts[e.doc] = e.text;
            publish_pending_diagnostics(ws);
        }
        auto picture = [&] {
            std::vector<Json> out = document_diagnostics(ws);
            for (const Doc& d : docs) {
                const std::string uri = path_to_uri(d.path);
                out.push_back(document_symbols(ws, Json{{"textDocument", {{"uri", uri}}}}));
                for (uint32_t line = 0; line < 4; ++line)
                    for (uint32_t character = 0; character < 40; character += 3)
                        out.push_back(definition(ws, Json{{"textDocument", {{"uri", uri}}},
                                                          {"position", {{"line", line}, {"character", character}}}}));
            }
            return Json(out);
        };
        Json edited = picture();
        rebuild_design(ws);
        EXPECT_EQ(edited, picture()) << "sequence " << k;
    }
}

}  // namespace
