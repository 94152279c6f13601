/*
 * Moves JSON messages between two file descriptors and a pair of channels, using one thread for
 * each direction. The reader thread cuts the input into bodies with FrameReader, parses them and
 * queues them; the writer thread takes serialized bodies from the other channel, adds the header
 * and writes them out. A body that is not JSON is reported and reading goes on, but broken framing
 * ends the reader, since the start of the next message is then unknown. The threads and finish
 * share only the write_failed flag and the channels.
 */
#include "lsp/transport.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <thread>

#include <fmt/format.h>

#include "lsp/text.h"

namespace vexa::lsp {

bool FrameReader::fill() {
    if (ended_) return false;
    // Bytes before at_ are already consumed; the buffer is emptied once nothing unread remains, so
    // it does not grow with each message.
    if (at_ > 0 && at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // A read error is treated like the end of input, and ended_ stops later calls from reading
        // again.
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

FrameRead FrameReader::next() {
    // The header block: lines ending in CR LF up to an empty line.
    std::optional<uint64_t> length;
    bool any_header = false;
    for (;;) {
        size_t end = buffer_.find("\r\n", at_);
        while (end == std::string::npos) {
            if (buffer_.size() - at_ > 65536) return {std::nullopt, "header block too long"};
            if (!fill()) {
                // Input may end cleanly only between messages: no header line seen and no unread
                // bytes left.
                if (!any_header && at_ == buffer_.size()) return {};
                return {std::nullopt, "input ended inside a message header"};
            }
            end = buffer_.find("\r\n", at_);
        }
        // This view points into buffer_, so it must not be used after another fill.
        std::string_view line(buffer_.data() + at_, end - at_);
        at_ = end + 2;
        if (line.empty()) {
            if (!any_header) continue;  // blank lines between messages
            break;
        }
        any_header = true;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) return {std::nullopt, fmt::format("invalid header line: {}", display_path(line))};
        std::string name = ascii_lower(trim_white(line.substr(0, colon)));
        std::string_view value = trim_white(line.substr(colon + 1));
        if (name == "content-length") {
            uint64_t n = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // from_chars stops at the first other character, so the end pointer must be checked
            // too: "12x" parses as 12 but is refused. A number too large for 64 bits sets `ec`.
            if (ec != std::errc() || p != value.data() + value.size() || value.empty())
                return {std::nullopt, fmt::format("invalid Content-Length: {}", display_path(value))};
            // Refused before any of the body is awaited, so an announced size cannot make the
            // buffer grow past the limit.
            if (n > kMaxBodySize)
                return {std::nullopt, fmt::format("Content-Length {} is over the limit of {} bytes", n, kMaxBodySize)};
            length = n;
        }
    }
    if (!length) return {std::nullopt, "message header without Content-Length"};
    // The unread size is worked out anew each round because fill may reset at_.
    while (buffer_.size() - at_ < *length)
        if (!fill()) return {std::nullopt, "input ended inside a message body"};
    std::string body = buffer_.substr(at_, *length);
    at_ += *length;
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    return {std::move(body), std::nullopt};
}

std::string frame_message(std::string_view body) {
    std::string out = fmt::format("Content-Length: {}\r\n\r\n", body.size());
    out += body;
    return out;
}

bool Connection::send(const Json& value) {
    // Invalid UTF-8 inside strings is replaced instead of making dump throw. Success means the
    // body was queued, not that it was written.
    return out.send(value.dump(-1, ' ', false, Json::error_handler_t::replace)).has_value();
}

// An object with method "shutdown" and id 7 gives "request shutdown (id 7)"; without the method it
// gives "response (id 7)".
std::string describe_message(const Json& message) {
    if (!message.is_object()) return message.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string kind = message.contains("method") ? (message.contains("id") ? "request" : "notification")
                                                  : "response";
    std::string out = kind;
    if (auto m = message.find("method"); m != message.end() && m->is_string())
        out += fmt::format(" {}", m->get<std::string>());
    if (auto id = message.find("id"); id != message.end())
        out += fmt::format(" (id {})", id->dump(-1, ' ', false, Json::error_handler_t::replace));
    return out;
}

// The writer thread holds a plain pointer to this, so it must live until that thread is joined.
struct StreamTransport::State {
    std::thread writer;
    std::atomic<bool> write_failed{false};
};

StreamTransport::StreamTransport(int in_fd, int out_fd) : state_(std::make_unique<State>()) {
    auto [in_tx, in_rx] = platform::make_channel<Incoming>();
    auto [out_tx, out_rx] = platform::make_channel<std::string>();
    connection_.in = std::move(in_rx);
    connection_.out = std::move(out_tx);
    // The thread is detached and may outlive the transport, so it owns its sender and captures
    // nothing of the object.
    std::thread reader([fd = in_fd, tx = std::move(in_tx)]() mutable {
        FrameReader frames(fd);
        for (;;) {
            FrameRead r = frames.next();
            if (r.error) {
                (void)tx.send(Incoming{Incoming::Kind::Broken, Json(), *r.error});
                return;
            }
            if (!r.body) return;
            Incoming item;
            // With exceptions turned off, a parse failure comes back as a discarded value.
            item.value = Json::parse(*r.body, nullptr, false);
            if (item.value.is_discarded()) {
                item.kind = Incoming::Kind::BadJson;
                item.value = Json();
                item.error = "the message body is not JSON";
            }
            if (!tx.send(std::move(item))) return;
        }
    });
    reader.detach();
    state_->writer = std::thread([fd = out_fd, rx = std::move(out_rx), st = state_.get()]() mutable {
        for (;;) {
            std::expected<std::string, platform::RecvError> body = rx.recv();
            if (!body) return;
            // After a failed write the writer keeps taking bodies and drops them, so nothing
            // follows a half-written frame and the thread still ends when the channel closes.
            if (st->write_failed.load()) continue;
            std::string framed = frame_message(*body);
            size_t done = 0;
            while (done < framed.size()) {
                ssize_t n = ::write(fd, framed.data() + done, framed.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    st->write_failed.store(true);
                    break;
                }
                // write may accept only part of the frame; the loop continues from the first byte
                // not yet written.
                done += static_cast<size_t>(n);
            }
        }
    });
}

bool StreamTransport::finish() {
    // Closing must come before the join, or the writer would keep waiting for another body and the
    // join would not return. The joinable test allows a second call, which the destructor makes.
    connection_.out.close();
    if (state_->writer.joinable()) state_->writer.join();
    return !state_->write_failed.load();
}

StreamTransport::~StreamTransport() { finish(); }

}  // namespace vexa::lsp
