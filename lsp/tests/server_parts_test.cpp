// The server's pieces in process: positions, URIs, framing, the loop's waits, source copies.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "lsp/server.h"
#include "lsp/text.h"
#include "lsp/transport.h"
#include "lsp/workspace.h"
#include "vhdl-sema/design.h"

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
        {{R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{}})"}, false,
         "unexpected message during shutdown: request textDocument/hover (id 4)"},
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
        std::expected<void, std::string> served = serve_connection(loop.connection, options);
        if (k.error.empty()) EXPECT_TRUE(served.has_value()) << served.error();
        else {
            ASSERT_FALSE(served.has_value());
            EXPECT_EQ(served.error(), k.error);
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
        std::expected<void, std::string> served = serve_connection(loop.connection);
        ASSERT_FALSE(served.has_value());
        EXPECT_EQ(served.error(), k.error);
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

}  // namespace
