/*
 * Performs one HTTPS GET at a time per call through a libcurl that is loaded at run time and
 * called through a table of function pointers. HttpAgent::get sets up an easy handle and a
 * Transfer on its stack, which the header, body and progress callbacks share. The header callback
 * picks the response head that counts and asks the caller whether to read on, the body callback
 * passes pieces along, and the progress callback enforces the time and speed limits. A callback
 * ends the transfer through its return value and notes the reason in the Transfer, which get looks
 * at before curl's own result code.
 */
#include "update/http_agent.hpp"

#include "core/chars.hpp"
#include "platform/shared_library.hpp"
#include "update/release_version.hpp"

// Only the types and constants: the functions come from the library loaded at the first transfer.
#include <curl/curl.h>
#include <fmt/format.h>

#include <deque>
#include <memory>
#include <mutex>

namespace mirefold::update {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl and what it links (the TLS libraries, Kerberos, LDAP, ...) cost every start its
// relocations and start-up allocations, while only a writer who asks for an update transfers
// anything: the library is loaded then, and stays loaded for the rest of the run.
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

// The libcurl functions this file calls, with the header's own types (setopt and getinfo are
// variadic).
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

std::string could_not_load(std::string_view reason)
{
    return fmt::format("Mirefold could not load its download library ({}).", reason);
}

// Never closed: libcurl cannot be unloaded safely once initialised.
Result<Curl> load_curl(const std::string& name)
{
    auto library = platform::LoadedLibrary::open(name);
    if (!library)
        return fail(could_not_load(library.error()));
    Curl curl;
    platform::SymbolBinder bind(*library);
    bind(curl.global_init, "curl_global_init");
    bind(curl.easy_init, "curl_easy_init");
    bind(curl.easy_cleanup, "curl_easy_cleanup");
    bind(curl.easy_setopt, "curl_easy_setopt");
    bind(curl.easy_getinfo, "curl_easy_getinfo");
    bind(curl.easy_perform, "curl_easy_perform");
    bind(curl.easy_strerror, "curl_easy_strerror");
    bind(curl.slist_append, "curl_slist_append");
    bind(curl.slist_free_all, "curl_slist_free_all");
    // One check after all the bindings is enough, and it must precede global_init, which is called
    // through one of these pointers.
    if (bind.missing())
        return fail(could_not_load(fmt::format("{} has no {}", name, bind.missing())));
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return curl;
}

// The system's libcurl, loaded once per run; a test's hook names another library, loaded for
// each transfer.
Result<Curl> curl_for(const HttpAgentHooks& hooks)
{
    if (hooks.client_library)
        return load_curl(*hooks.client_library);
    static std::once_flag once;
    static Result<Curl> loaded;
    // A failure is kept like a success, so a library that did not load is not tried again in this
    // run. Threads that arrive during the load wait for it to end.
    std::call_once(once, [] { loaded = load_curl(CURL_LIBRARY); });
    return loaded;
}

// The function's address is known only once the library is loaded, so the deleter carries it.
struct CurlDeleter {
    decltype(&::curl_easy_cleanup) cleanup;
    void operator()(CURL* handle) const { cleanup(handle); }
};
struct ListDeleter {
    decltype(&::curl_slist_free_all) free_all;
    void operator()(curl_slist* list) const { free_all(list); }
};

// The state one transfer's callbacks share.
struct Transfer {
    // These pointers borrow from get's arguments and locals, so a Transfer is valid only while
    // that call runs.
    const Curl* api = nullptr;
    CURL* curl = nullptr;
    const HttpLimits* limits = nullptr;
    const HeadHandler* on_head = nullptr;
    const ChunkHandler* on_chunk = nullptr;
    Clock::time_point started;
    // Empty while the head is awaited; once set, on_progress changes from the head's limit to the
    // body's.
    std::optional<Clock::time_point> head_done;
    std::uint64_t body_bytes = 0;
    std::deque<ProgressSample> body_progress;
    HttpHead head;
    // This and block_redirects describe just the header block now arriving and are cleared at its
    // blank line.
    std::optional<std::string> block_length;
    bool block_redirects = false;
    bool skipped = false;
    bool stopped = false;
    std::string timed_out;
};

// Only the line is lowered, so `name` must be given in lower case. "Content-Length: 120" matches
// "content-length" and gives "120"; a longer header name that merely starts the same fails the
// colon test.
std::optional<std::string> header_value(std::string_view line, std::string_view name)
{
    if (line.size() <= name.size() || line[name.size()] != ':')
        return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (core::ascii_lower(line[i]) != name[i])
            return std::nullopt;
    return std::string(core::trim_ascii_white(line.substr(name.size() + 1)));
}

// A blank line ends one response head; the last head that is not an interim or followed redirect
// is the response's.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    // curl passes one whole header line per call, without a terminating zero, so its length must
    // come from size and count.
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (auto length = header_value(line, "content-length"))
        t.block_length = std::move(length);
    if (header_value(line, "location"))
        t.block_redirects = true;
    if (core::trim_ascii_white(line).empty()) {
        long status = 0;
        t.api->easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        // curl follows a redirect itself (or fails on it, for a scheme other than https).
        const bool interim = status < 200 || (status >= 300 && status < 400 && t.block_redirects);
        // With a 302 that has a Location and then a 200, the first block is passed over and the
        // second becomes the head. A 304 without a Location counts as final. Testing head_done
        // keeps any later block from replacing the head or calling the handler again.
        if (!interim && !t.head_done) {
            t.head = HttpHead { status, t.block_length };
            t.head_done = Clock::now();
            // The zero sample makes the speed count from the end of the head, not from the first
            // body piece.
            t.body_progress.push_back({ *t.head_done, 0 });
            if ((*t.on_head)(t.head) == BodyChoice::Skip) {
                // Returning fewer bytes than were given makes curl abort with an error; this flag
                // lets get report it as a success.
                t.skipped = true;
                return 0;
            }
        }
        // Otherwise a redirect's length or Location would be taken as part of the next response.
        t.block_length.reset();
        t.block_redirects = false;
    }
    return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The view points into curl's buffer, so the handler must copy what it wants to keep after it
    // returns.
    if (!(*t.on_chunk)(std::string_view(data, bytes))) {
        t.stopped = true;
        return 0;
    }
    t.body_bytes += bytes;
    return bytes;
}

// curl also calls this while no data arrives, so a silent server is noticed too. A result other
// than 0 aborts the transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& t = *static_cast<Transfer*>(user);
    const auto now = Clock::now();
    if (!t.head_done) {
        // This time runs from before the connection, so connecting and all redirects share it:
        // with a limit of 30 seconds, three redirects do not get 30 each.
        if (now - t.started > t.limits->head)
            t.timed_out = "the response head took too long";
        return t.timed_out.empty() ? 0 : 1;
    }
    add_progress_sample(t.body_progress, { now, t.body_bytes }, t.limits->body_floor);
    // The whole body's limit is tested first, so its message is the one given when the body is
    // also too slow.
    if (now - *t.head_done > t.limits->body)
        t.timed_out = "the response body took too long";
    else if (below_rate_floor(t.body_progress, now, t.limits->body_floor))
        t.timed_out = "the response body came too slowly";
    return t.timed_out.empty() ? 0 : 1;
}

}

Status HttpAgent::load_client() const
{
    // This uses the same loading step as get, so with the system's library an early call spares
    // the first transfer the load.
    if (auto curl = curl_for(m_hooks); !curl)
        return fail(std::move(curl).error());
    return {};
}

Result<HttpHead> HttpAgent::get(const std::string& url, const std::vector<std::string>& headers,
    const HeadHandler& on_head, const ChunkHandler& on_chunk, std::size_t receive_block) const
{
    const Result<Curl> api = curl_for(m_hooks);
    if (!api)
        return fail(api.error());
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter { api->easy_cleanup });
    if (!curl)
        return fail("the HTTP client could not start");
    std::unique_ptr<curl_slist, ListDeleter> list(nullptr, ListDeleter { api->slist_free_all });
    for (const std::string& header : headers) {
        // Appending to a list returns its same first node, so the old pointer is released before
        // the reset, which would otherwise free the list it is about to own. When appending fails,
        // the old list is still owned and gets freed.
        curl_slist* grown = api->slist_append(list.get(), header.c_str());
        if (!grown)
            return fail("the request headers could not be made");
        (void)list.release();
        list.reset(grown);
    }
    Transfer t;
    t.api = &*api;
    t.curl = curl.get();
    t.limits = &m_limits;
    t.on_head = &on_head;
    t.on_chunk = &on_chunk;
    t.started = Clock::now();
    const std::string agent = "Mirefold/" + std::string(APP_VERSION);
    CURL* c = curl.get();
    // easy_setopt is variadic and converts nothing, so number options must be passed as long,
    // hence the L suffixes and casts.
    api->easy_setopt(c, CURLOPT_URL, url.c_str());
    api->easy_setopt(c, CURLOPT_HTTPGET, 1L);
    api->easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    // curl keeps this pointer without copying the list, so the list must live until easy_perform
    // returns.
    api->easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    // This limits the first URL and the next option limits redirects; each needs its own setting.
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name match the host, beyond the chain check
    // above.
    api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_hooks.ca_file)
        api->easy_setopt(c, CURLOPT_CAINFO, m_hooks.ca_file->c_str());
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connect.count()));
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
    // several threads run.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (receive_block != 0)
        api->easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(receive_block));
    api->easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    api->easy_setopt(c, CURLOPT_HEADERDATA, &t);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this on_progress would not run, and the head,
    // body and speed limits would have no effect.
    api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    api->easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    const CURLcode code = api->easy_perform(c);
    // A callback that stops the transfer also makes easy_perform return an error, so the noted
    // reasons come first; otherwise a skipped body would look like a failure.
    if (t.skipped)
        return t.head;
    if (t.stopped)
        return fail("the body was refused");
    if (!t.timed_out.empty())
        return fail(t.timed_out);
    // No option turns HTTP errors into failures, so a 404 passes this test and reaches the caller
    // as the head's status.
    if (code != CURLE_OK)
        return fail(api->easy_strerror(code));
    if (!t.head_done) {
        // A head without a blank line after it cannot come from a complete response.
        return fail("the response had no head");
    }
    return t.head;
}

HttpAgent build_http_agent(std::uint64_t body_seconds, HttpAgentHooks hooks)
{
    // Only the body's time is the caller's to choose; the connect, head and speed limits keep
    // their defaults.
    HttpLimits limits;
    limits.body = std::chrono::seconds(static_cast<std::chrono::seconds::rep>(body_seconds));
    return HttpAgent(limits, std::move(hooks));
}

}
