#pragma once
// An unbounded first-in-first-out channel between threads: any number of senders, one receiver.
// The channel closes when every sender is gone (or one closes it); a send fails once the
// receiver is gone and hands the message back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace vexa::platform {

enum class RecvError : unsigned char {
    Empty,    // try_recv: nothing queued, the channel is still open
    Timeout,  // recv_for: nothing arrived in time, the channel is still open
    Closed,   // nothing queued and the channel is closed
};

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    size_t senders = 1;
    bool closed = false;         // no more messages will come
    bool receiver_gone = false;  // sends fail
};

}  // namespace detail

template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { release(); }

    // A second sending end of the same channel.
    Sender clone() const {
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
        return Sender(state_);
    }

    bool valid() const { return state_ != nullptr; }

    // Queues the message; never waits. Fails, handing the message back, when the receiver is
    // gone or the channel was closed.
    std::expected<void, T> send(T value) {
        if (!state_) return std::unexpected(std::move(value));
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_gone || state_->closed) return std::unexpected(std::move(value));
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return {};
    }

    // Closes the channel for every sender; the receiver still gets what is queued.
    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
        }
        state_->ready.notify_all();
    }

private:
    void release() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
            if (last) state_->closed = true;
        }
        if (last) state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    bool valid() const { return state_ != nullptr; }

    // Refuses further messages; what is queued can still be received.
    void close() {
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
        }
        state_->ready.notify_all();
    }

    // The next message without waiting.
    std::expected<T, RecvError> try_recv() {
        std::lock_guard lock(state_->mutex);
        return take_locked(RecvError::Empty);
    }

    // Waits for the next message; Closed once the channel is closed and drained.
    std::expected<T, RecvError> recv() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->closed; });
        return take_locked(RecvError::Closed);
    }

    // Waits at most the given time for the next message.
    template <class Rep, class Period>
    std::expected<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait_for(lock, timeout,
                               [&] { return !state_->queue.empty() || state_->closed; });
        return take_locked(RecvError::Timeout);
    }

private:
    std::expected<T, RecvError> take_locked(RecvError when_open) {
        if (!state_->queue.empty()) {
            T value = std::move(state_->queue.front());
            state_->queue.pop_front();
            return value;
        }
        return std::unexpected(state_->closed ? RecvError::Closed : when_open);
    }

    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_gone = true;
            dropped.swap(state_->queue);
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(std::move(state))};
}

}  // namespace vexa::platform
