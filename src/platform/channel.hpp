#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace mirefold::platform {

// A many-producer queue that the window thread polls without blocking. Either side may drop its
// handle; a closed channel refuses new messages so a worker can notice that nobody listens.
template<class T>
class Channel {
public:
    bool send(T value)
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_queue.push_back(std::move(value));
        return true;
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
    }

    bool is_closed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

private:
    mutable std::mutex m_mutex;
    std::deque<T> m_queue;
    bool m_closed { false };
};

template<class T>
using SharedChannel = std::shared_ptr<Channel<T>>;

}
