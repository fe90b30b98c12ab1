#pragma once

// The HTTPS client the update check and download use, with limits on size, time and how slow a transfer may
// be.

#include "platform/result.hpp"
#include "update/rate_floor.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::update {

// The status and the announced length of the response that ends the redirects.
struct HttpHead {
    long status = 0;
    // The Content-Length header's text, as sent.
    std::optional<std::string> content_length;
};

enum class BodyChoice : bool { Skip, Read };

// Sees the head once it is complete; Skip ends the request there, as a success.
using HeadHandler = std::function<BodyChoice(const HttpHead&)>;
// Receives the body piece by piece; false stops the transfer, which then fails.
using ChunkHandler = std::function<bool(std::string_view)>;

// What tests change: the certificate authority to trust instead of the system's, and the HTTP
// client library to load instead of the system's libcurl.
struct HttpAgentHooks {
    std::optional<std::filesystem::path> ca_file {};
    std::optional<std::string> client_library {};
};

// A body slower than this ends the transfer: a server that sends a head and then a byte now and
// then would otherwise hold it for the whole body time.
inline constexpr RateFloor BODY_RATE_FLOOR { 1024, std::chrono::seconds(30) };

struct HttpLimits {
    std::chrono::seconds connect { 15 };
    std::chrono::seconds head { 30 };
    std::chrono::seconds body { 30 };
    RateFloor body_floor = BODY_RATE_FLOOR;
};

// One HTTPS GET at a time with fixed settings: the user agent "Mirefold/APP_VERSION", certificates
// always verified, HTTPS only (every redirect too), at most 10 redirects, and the limits above.
// HTTP error statuses are ordinary responses. A transport failure, a time limit or a stop by a
// handler is the error, whose text is for logs, never for the writer.
class HttpAgent {
public:
    HttpAgent(HttpLimits limits, HttpAgentHooks hooks) : m_limits(limits), m_hooks(std::move(hooks)) {}

    const HttpLimits& limits() const { return m_limits; }

    // Loads the HTTP client library, which the program loads only when it first transfers. Without
    // it no transfer can happen in this run, whatever the connection, so the error, unlike get's,
    // is a sentence for the writer; get fails with the same sentence.
    [[nodiscard]] Status load_client() const;

    // `receive_block`, when not 0, is the size of the client's receive buffer: no piece handed to
    // `on_chunk` is larger. 0 keeps the client's own size.
    [[nodiscard]] Result<HttpHead> get(const std::string& url, const std::vector<std::string>& headers,
        const HeadHandler& on_head, const ChunkHandler& on_chunk, std::size_t receive_block = 0) const;

private:
    HttpLimits m_limits;
    HttpAgentHooks m_hooks;
};

[[nodiscard]] HttpAgent build_http_agent(std::uint64_t body_seconds, HttpAgentHooks hooks = {});

}
