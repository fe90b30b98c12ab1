#pragma once

// The queues that carry messages between the window thread and its workers.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace mirefold::platform {

// A many-producer queue that the window thread polls without blocking and a worker may wait on.
// Either side closes it when it goes away: a closed channel refuses new messages, so a sender
// notices that nobody listens, and a waiting receiver ends once it is closed and empty.
template<class T>
class Channel {
public:
    bool send(T value)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_queue.push_back(std::move(value));
        m_ready.notify_one();
        return true;
    }

    // Waits for the next message; nothing once the channel is closed and empty.
    std::optional<T> receive()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_queue.empty() || m_closed; });
        if (m_queue.empty())
            return std::nullopt;
        T value = std::move(m_queue.front());
        m_queue.pop_front();
        return value;
    }

    std::optional<T> try_receive()
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return std::nullopt;
        T value = std::move(m_queue.front());
        m_queue.pop_front();
        return value;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }

    // Runs `action` under the channel's lock unless the channel is closed, and says whether it ran.
    // A side that closes the channel before it goes away is then never reached by an action begun
    // after that, and one begun before has ended when close() returns. The action must not use
    // the channel.
    template<class F>
    bool while_open(F&& action)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        std::forward<F>(action)();
        return true;
    }

    bool is_closed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_queue;
    bool m_closed { false };
};

template<class T>
using SharedChannel = std::shared_ptr<Channel<T>>;

// Closes the channel when the last holder lets it go, however the worker holding it ends (a
// thread that never started drops its body unrun), so that an outcome that will never come is told
// apart from one under way.
template<class T>
class ChannelCloser {
public:
    explicit ChannelCloser(SharedChannel<T> shared)
        : channel(std::move(shared))
    {
    }
    ChannelCloser(const ChannelCloser&) = delete;
    ChannelCloser& operator=(const ChannelCloser&) = delete;
    ~ChannelCloser() { channel->close(); }

    SharedChannel<T> channel;
};

}
