#pragma once
// The language server's transport: JSON-RPC messages framed by Content-Length headers on a pair
// of byte streams. A reader thread hands whole messages to the server thread through a channel;
// a writer thread writes what the server sends, in the order sent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/channel.h"

namespace vexa::lsp {

using Json = nlohmann::json;

// A header block may announce at most this many body bytes.
inline constexpr uint64_t kMaxBodySize = uint64_t{256} << 20;

// What the reader thread hands over: a parsed body, a body that is not JSON, or the reason
// the input cannot be read on (the last item before the channel closes).
struct Incoming {
    enum class Kind : uint8_t { Message, BadJson, Broken };
    Kind kind = Kind::Message;
    Json value;
    std::string error;
};

// Reads one framed body from `fd`: the body, none at a clean end of input between messages,
// or the reason the framing is broken.
struct FrameRead {
    std::optional<std::string> body;
    std::optional<std::string> error;
};

// Buffered reading of framed messages from a file descriptor.
class FrameReader {
public:
    explicit FrameReader(int fd) : fd_(fd) {}
    FrameRead next();

private:
    bool fill();
    int fd_;
    std::string buffer_;
    size_t at_ = 0;
    bool ended_ = false;
};

// The header and body of one message as written.
std::string frame_message(std::string_view body);

// One connection with an editor: what arrives and where answers go.
struct Connection {
    platform::Receiver<Incoming> in;
    platform::Sender<std::string> out;  // whole bodies; framed by the writer

    // Sends a JSON value; false when the writer is gone.
    bool send(const Json& value);
};

// The transport over two file descriptors: a reader thread (never joined: it may sit in a read
// when the server ends) and a writer thread, joined by `finish`.
class StreamTransport {
public:
    StreamTransport(int in_fd, int out_fd);
    ~StreamTransport();
    StreamTransport(const StreamTransport&) = delete;
    StreamTransport& operator=(const StreamTransport&) = delete;

    Connection& connection() { return connection_; }
    // Closes the sending side and waits until everything sent has been written; false when a
    // write failed.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> state_;
    Connection connection_;
};

// A short description of a message for error texts.
std::string describe_message(const Json& message);

}  // namespace vexa::lsp
