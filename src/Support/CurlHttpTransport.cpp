#include <Support/CurlHttpTransport.h>
#include <Support/LibrarySymbols.h>

#include <curl/curl.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Support {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The most of a streamed reply read and dropped after its consumer stopped, waiting for its end so
// that the connection can be kept: a reply that runs on past it is cut and its connection closed.
constexpr std::size_t maxDrainedBytes = 64 * 1024;

// libcurl and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH, IDN...) are loaded
// at the first request, on the thread that sends it, not when a transport is made: the program
// makes its transport at launch, and loading them there would hold the dynamic loader beside
// the launch's own loading. Loaded with its own symbols kept local, so nothing else binds to it.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_share_init) share_init = nullptr;
    decltype(&::curl_share_setopt) share_setopt = nullptr;
    decltype(&::curl_share_cleanup) share_cleanup = nullptr;

    static CurlLibrary load()
    {
        // Never closed: transports and their threads may live until the process ends.
        void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            throw HttpError(HttpErrorCode::unknown, "The HTTP library could not be loaded.");
        }
        CurlLibrary library;
        Support::LibrarySymbols bind(handle);
        bind(library.global_init, "curl_global_init");
        bind(library.slist_append, "curl_slist_append");
        bind(library.slist_free_all, "curl_slist_free_all");
        bind(library.easy_init, "curl_easy_init");
        bind(library.easy_cleanup, "curl_easy_cleanup");
        bind(library.easy_reset, "curl_easy_reset");
        bind(library.easy_setopt, "curl_easy_setopt");
        bind(library.multi_init, "curl_multi_init");
        bind(library.multi_cleanup, "curl_multi_cleanup");
        bind(library.multi_add_handle, "curl_multi_add_handle");
        bind(library.multi_remove_handle, "curl_multi_remove_handle");
        bind(library.multi_perform, "curl_multi_perform");
        bind(library.multi_poll, "curl_multi_poll");
        bind(library.multi_wakeup, "curl_multi_wakeup");
        bind(library.multi_info_read, "curl_multi_info_read");
        bind(library.share_init, "curl_share_init");
        bind(library.share_setopt, "curl_share_setopt");
        bind(library.share_cleanup, "curl_share_cleanup");
        if (!bind.complete()) {
            throw HttpError(HttpErrorCode::unknown, "The HTTP library could not be loaded.");
        }
        return library;
    }
};

// Loaded by the first request (initialiseCurlOnce); every later call finds it loaded.
const CurlLibrary& curl()
{
    static const CurlLibrary library = CurlLibrary::load();
    return library;
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl().global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw HttpError(HttpErrorCode::unknown, "The HTTP library could not be initialised.");
        }
    });
}

bool hasNetworkInterface()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Unknown: do not claim the machine is offline.
        return true;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING)
            && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

bool isToken(std::string_view text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool hasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view trimmedSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void appendHeader(Slist& list, const std::string& line)
{
    curl_slist* extended = curl().slist_append(list.get(), line.c_str());
    if (extended == nullptr) {
        throw std::bad_alloc();
    }
    (void)list.release();
    list.reset(extended);
}

// One multi handle with one easy handle. The multi handle holds the connection cache, so an
// easy handle that goes back to its multi handle for the next request finds its connection.
struct Channel {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    Channel()
        : multi(curl().multi_init())
        , easy(curl().easy_init())
    {
        if (multi == nullptr || easy == nullptr) {
            release();
            throw HttpError(HttpErrorCode::unknown, "The HTTP library could not create a connection handle.");
        }
    }
    ~Channel() { release(); }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void release()
    {
        if (easy != nullptr) {
            curl().easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi != nullptr) {
            curl().multi_cleanup(multi);
            multi = nullptr;
        }
    }
};

enum class TransferKind { blocking, streaming };

// Everything the callbacks of one transfer touch; lives on the requesting thread's stack.
struct Transfer {
    const HttpRequest& request;
    std::stop_token stop;
    TransferKind kind;
    const HttpStreamCallbacks* callbacks = nullptr;

    int status = 0;
    HttpHeaders headers;
    std::string body;
    bool headDelivered = false;
    bool bodyStarted = false;
    bool stoppedByConsumer = false;
    // After a stop from onChunk: when it came, and how much of the rest has been dropped since.
    SteadyClock::time_point stoppedAt;
    std::size_t drainedBytes = 0;
    // The reply's body ran, or was announced to run, past the request's bound.
    bool tooLarge = false;
    std::size_t bodyBytes = 0;
    std::exception_ptr callbackError;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t uploaded = 0;
    // How much of a body with borrowed pieces has been handed to libcurl.
    std::size_t bodyOffset = 0;

    Transfer(const HttpRequest& request, std::stop_token stop, TransferKind kind)
        : request(request)
        , stop(std::move(stop))
        , kind(kind)
    {
    }

    bool followsRedirect() const
    {
        return request.redirects == RedirectPolicy::follow && status >= 300 && status < 400
            && headers.contains("Location");
    }

    // False when the consumer asked to stop.
    bool deliverHead()
    {
        headDelivered = true;
        if (callbacks == nullptr || !callbacks->onHead) {
            return true;
        }
        if (callbacks->onHead(HttpResponseHead { status, headers }) == StreamControl::stop) {
            stoppedByConsumer = true;
            return false;
        }
        return true;
    }
};

// Whether the final reply's Content-Length is past the request's bound, so that the body is
// refused before any of it arrives. A reply to HEAD, and a 204 or 304, may announce a body that
// it does not send; a length that is not a plain number is left to libcurl.
bool announcesTooLongABody(const Transfer& transfer)
{
    if (transfer.request.method == "HEAD" || transfer.status == 204 || transfer.status == 304) {
        return false;
    }
    const auto announced = transfer.headers.value("Content-Length");
    if (!announced || announced->empty()) {
        return false;
    }
    std::uint64_t length = 0;
    const char* end = announced->data() + announced->size();
    const auto [ptr, error] = std::from_chars(announced->data(), end, length);
    if (error == std::errc::result_out_of_range) {
        return true;
    }
    return error == std::errc() && ptr == end && length > transfer.request.maxResponseBodyBytes;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    try {
        transfer.lastActivity = SteadyClock::now();
        std::string_view line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (transfer.headDelivered || transfer.bodyStarted) {
            // Trailer fields of a chunked body; nothing reads them.
            return length;
        }
        if (line.starts_with("HTTP/")) {
            // The status line of a new response (an interim 1xx, a followed redirect or the final one).
            transfer.headers = HttpHeaders();
            transfer.status = 0;
            const auto space = line.find(' ');
            if (space != std::string_view::npos) {
                std::string_view code = line.substr(space + 1, 3);
                int status = 0;
                for (char c : code) {
                    if (c < '0' || c > '9') {
                        status = 0;
                        break;
                    }
                    status = status * 10 + (c - '0');
                }
                transfer.status = status;
            }
        } else if (line.empty()) {
            const bool final = transfer.status >= 200 && !transfer.followsRedirect();
            if (final && announcesTooLongABody(transfer)) {
                transfer.tooLarge = true;
                return 0;
            }
            if (final && transfer.kind == TransferKind::streaming && !transfer.deliverHead()) {
                return 0;
            }
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            transfer.headers.add(
                std::string(trimmedSpaces(line.substr(0, colon))), std::string(trimmedSpaces(line.substr(colon + 1))));
        }
        return length;
    } catch (...) {
        transfer.callbackError = std::current_exception();
        return 0;
    }
}

size_t onBodyData(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    try {
        if (transfer.stoppedByConsumer) {
            transfer.drainedBytes += length;
            return transfer.drainedBytes > maxDrainedBytes ? 0 : length;
        }
        transfer.lastActivity = SteadyClock::now();
        transfer.bodyStarted = true;
        if (length > transfer.request.maxResponseBodyBytes - transfer.bodyBytes) {
            transfer.tooLarge = true;
            return 0;
        }
        transfer.bodyBytes += length;
        if (transfer.kind == TransferKind::blocking) {
            transfer.body.append(data, length);
            return length;
        }
        if (!transfer.headDelivered && !transfer.deliverHead()) {
            return 0;
        }
        if (transfer.callbacks->onChunk
            && transfer.callbacks->onChunk(std::string_view(data, length)) == StreamControl::stop) {
            // Not cut here: the transfer runs on a little so that a reply whose end is on its
            // way (an event stream's closing chunk after its last event) leaves its connection
            // open for the next request. See the drain in State::run.
            transfer.stoppedByConsumer = true;
            transfer.stoppedAt = SteadyClock::now();
        }
        return length;
    } catch (...) {
        transfer.callbackError = std::current_exception();
        return 0;
    }
}

// The next bytes of a body with borrowed pieces: `body`, then each piece, from bodyOffset on.
size_t onBodyRead(char* buffer, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t room = size * count;
    size_t written = 0;
    size_t skip = transfer.bodyOffset;
    const auto copyFrom = [&](std::string_view piece) {
        if (skip >= piece.size()) {
            skip -= piece.size();
            return;
        }
        const size_t length = std::min(room - written, piece.size() - skip);
        std::memcpy(buffer + written, piece.data() + skip, length);
        written += length;
        skip = 0;
    };
    copyFrom(transfer.request.body);
    for (std::string_view piece : transfer.request.borrowedBody) {
        if (written == room) {
            break;
        }
        copyFrom(piece);
    }
    transfer.bodyOffset += written;
    return written;
}

// A rewind of the body, for a redirect that sends it again.
int onBodySeek(void* context, curl_off_t offset, int origin)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > transfer.request.bodySize()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    transfer.bodyOffset = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (uploadNow != transfer.uploaded) {
        transfer.uploaded = uploadNow;
        transfer.lastActivity = SteadyClock::now();
    }
    return transfer.stop.stop_requested() ? 1 : 0;
}

template <class Value> void setOption(CURL* easy, CURLoption option, Value value)
{
    if (curl().easy_setopt(easy, option, value) != CURLE_OK) {
        throw HttpError(HttpErrorCode::unknown, "The HTTP library refused a request setting.");
    }
}

} // namespace

struct CurlHttpTransport::State {
    Options options;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

    std::mutex poolMutex;
    std::vector<std::unique_ptr<Channel>> idle;

    explicit State(Options options)
        : options(options)
    {
        if (options.connectionReuse == ConnectionReuse::shared) {
            share = curl().share_init();
            if (share == nullptr) {
                throw HttpError(HttpErrorCode::unknown, "The HTTP library could not create its shared cache.");
            }
            curl().share_setopt(share, CURLSHOPT_LOCKFUNC, &State::lockShare);
            curl().share_setopt(share, CURLSHOPT_UNLOCKFUNC, &State::unlockShare);
            curl().share_setopt(share, CURLSHOPT_USERDATA, this);
            curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }

    ~State()
    {
        // Every easy handle must be gone before the share it uses.
        idle.clear();
        if (share != nullptr) {
            curl().share_cleanup(share);
        }
    }

    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* context)
    {
        static_cast<State*>(context)->shareLocks.at(static_cast<std::size_t>(data)).lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* context)
    {
        static_cast<State*>(context)->shareLocks.at(static_cast<std::size_t>(data)).unlock();
    }

    // The most recently used idle channel first: its connection is the likeliest to be alive.
    std::unique_ptr<Channel> acquire()
    {
        if (options.connectionReuse == ConnectionReuse::shared) {
            std::lock_guard lock(poolMutex);
            if (!idle.empty()) {
                auto channel = std::move(idle.back());
                idle.pop_back();
                return channel;
            }
        }
        return std::make_unique<Channel>();
    }

    void giveBack(std::unique_ptr<Channel> channel)
    {
        if (options.connectionReuse != ConnectionReuse::shared) {
            return;
        }
        std::lock_guard lock(poolMutex);
        if (idle.size() < options.maxIdleConnections) {
            idle.push_back(std::move(channel));
        }
    }

    // Hands the channel back to the pool however the transfer ends.
    class Lease {
    public:
        explicit Lease(State& state)
            : state_(state)
            , channel_(state.acquire())
        {
        }
        ~Lease() { state_.giveBack(std::move(channel_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Channel& operator*() const { return *channel_; }

    private:
        State& state_;
        std::unique_ptr<Channel> channel_;
    };

    void run(Transfer& transfer);
};

namespace {

void validate(const HttpRequest& request)
{
    if (!isToken(request.method)) {
        throw std::invalid_argument("HTTP method is not a token");
    }
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || hasLineBreakOrNul(value)) {
            throw std::invalid_argument("HTTP header field has a bad name or a line break in its value");
        }
    }
    if (request.url.empty()) {
        throw HttpError(HttpErrorCode::badURL);
    }
    if (request.url.scheme() != "http" && request.url.scheme() != "https") {
        throw HttpError(HttpErrorCode::unsupportedURL);
    }
}

std::chrono::milliseconds connectTimeoutFor(const HttpRequest& request, std::chrono::milliseconds limit)
{
    if (request.timeout > std::chrono::milliseconds::zero()) {
        return std::min(limit, request.timeout);
    }
    return limit;
}

// Sets every option of one transfer on a freshly reset easy handle. The returned header list
// must outlive the transfer.
Slist configure(CURL* easy, Transfer& transfer, const CurlHttpTransport::Options& options, CURLSH* share)
{
    const HttpRequest& request = transfer.request;
    curl().easy_reset(easy);
    const std::string address = request.url.string();
    setOption(easy, CURLOPT_URL, address.c_str());
    setOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setOption(easy, CURLOPT_NOSIGNAL, 1L);
    setOption(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.extraTrustedCertificates) {
        setOption(easy, CURLOPT_CAINFO, options.extraTrustedCertificates->c_str());
    }
    setOption(easy, CURLOPT_FOLLOWLOCATION, request.redirects == RedirectPolicy::follow ? 1L : 0L);
    setOption(easy, CURLOPT_MAXREDIRS, 10L);
    setOption(
        easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutFor(request, options.connectTimeout).count()));
    if (transfer.kind == TransferKind::blocking && request.timeout > std::chrono::milliseconds::zero()) {
        setOption(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    }
    if (share != nullptr) {
        setOption(easy, CURLOPT_SHARE, share);
    } else {
        setOption(easy, CURLOPT_FORBID_REUSE, 1L);
    }

    setOption(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    setOption(easy, CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    setOption(easy, CURLOPT_WRITEFUNCTION, &onBodyData);
    setOption(easy, CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    setOption(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    setOption(easy, CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    setOption(easy, CURLOPT_NOPROGRESS, 0L);

    const std::string& method = request.method;
    bool sendsBody = false;
    if (method == "HEAD") {
        setOption(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && request.bodySize() == 0) {
        setOption(easy, CURLOPT_HTTPGET, 1L);
    } else {
        const std::size_t bodySize = request.bodySize();
        sendsBody = method == "POST" || method == "PUT" || method == "PATCH" || bodySize > 0;
        if (sendsBody && request.borrowedBody.empty()) {
            setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodySize));
            setOption(easy, CURLOPT_POSTFIELDS, request.body.data());
        } else if (sendsBody) {
            // Read from where the pieces lie: no copy of the body besides libcurl's own buffer.
            setOption(easy, CURLOPT_POST, 1L);
            setOption(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodySize));
            setOption(easy, CURLOPT_READFUNCTION, &onBodyRead);
            setOption(easy, CURLOPT_READDATA, static_cast<void*>(&transfer));
            setOption(easy, CURLOPT_SEEKFUNCTION, &onBodySeek);
            setOption(easy, CURLOPT_SEEKDATA, static_cast<void*>(&transfer));
        }
        if (method != "POST") {
            setOption(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }

    Slist headers;
    for (const auto& [name, value] : request.headers) {
        // libcurl drops a field written "Name:"; "Name;" is its spelling of an empty value.
        appendHeader(headers, value.empty() ? name + ";" : name + ": " + value);
    }
    // Without these libcurl would add a form Content-Type of its own and wait for a
    // 100 Continue before large bodies.
    if (sendsBody && !request.headers.contains("Content-Type")) {
        appendHeader(headers, "Content-Type:");
    }
    if (!request.headers.contains("Expect")) {
        appendHeader(headers, "Expect:");
    }
    // libcurl's own "Accept: */*" too: a request carries the fields its caller gave and no others.
    if (!request.headers.contains("Accept")) {
        appendHeader(headers, "Accept:");
    }
    setOption(easy, CURLOPT_HTTPHEADER, headers.get());
    return headers;
}

CurlHttpTransport::Reachability reachabilityFor(const HttpRequest& request)
{
    if (isLoopbackHost(request.url.host()) || hasNetworkInterface()) {
        return CurlHttpTransport::Reachability::online;
    }
    return CurlHttpTransport::Reachability::offline;
}

} // namespace

void CurlHttpTransport::State::run(Transfer& transfer)
{
    if (transfer.stop.stop_requested()) {
        throw HttpError(HttpErrorCode::cancelled);
    }
    Lease lease(*this);
    Channel& channel = *lease;
    Slist headers = configure(channel.easy, transfer, options, share);

    const bool watchesSilence
        = transfer.kind == TransferKind::streaming && transfer.request.timeout > std::chrono::milliseconds::zero();
    std::optional<CURLcode> result;
    bool silentTooLong = false;
    if (curl().multi_add_handle(channel.multi, channel.easy) != CURLM_OK) {
        throw HttpError(HttpErrorCode::unknown);
    }
    {
        CURLM* multi = channel.multi;
        std::stop_callback wake(transfer.stop, [multi] { curl().multi_wakeup(multi); });
        transfer.lastActivity = SteadyClock::now();
        while (true) {
            int running = 0;
            if (curl().multi_perform(channel.multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            while (CURLMsg* message = curl().multi_info_read(channel.multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                }
            }
            if (result || running == 0 || transfer.stop.stop_requested()) {
                break;
            }
            int waitMs = 1000;
            if (transfer.stoppedByConsumer) {
                // Draining: the consumer has all it wants; only the connection is waited for.
                const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                    transfer.stoppedAt + options.streamDrainTime - SteadyClock::now());
                if (remaining <= std::chrono::milliseconds::zero()) {
                    break;
                }
                waitMs = static_cast<int>(remaining.count());
            } else if (watchesSilence) {
                const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
                    transfer.lastActivity + transfer.request.timeout - SteadyClock::now());
                if (remaining <= std::chrono::milliseconds::zero()) {
                    silentTooLong = true;
                    break;
                }
                waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(waitMs, remaining.count()));
            }
            curl().multi_poll(channel.multi, nullptr, 0, waitMs, nullptr);
        }
    }
    curl().multi_remove_handle(channel.multi, channel.easy);

    if (transfer.callbackError) {
        std::rethrow_exception(transfer.callbackError);
    }
    if (transfer.tooLarge) {
        throw HttpError(HttpErrorCode::dataLengthExceedsMaximum);
    }
    if (transfer.stoppedByConsumer) {
        return;
    }
    if (result == CURLE_OK) {
        if (transfer.status < 100) {
            throw HttpError(HttpErrorCode::badServerResponse);
        }
        if (transfer.kind == TransferKind::streaming && !transfer.headDelivered) {
            transfer.deliverHead();
        }
        return;
    }
    if (transfer.stop.stop_requested()) {
        throw HttpError(HttpErrorCode::cancelled);
    }
    if (silentTooLong) {
        throw HttpError(HttpErrorCode::timedOut);
    }
    if (!result) {
        throw HttpError(HttpErrorCode::networkConnectionLost);
    }
    const int code = static_cast<int>(*result);
    const bool mayBeOffline = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT;
    throw errorForCurlResult(code, mayBeOffline ? reachabilityFor(transfer.request) : Reachability::online);
}

CurlHttpTransport::CurlHttpTransport(Options options)
    : options_(options)
{
}

CurlHttpTransport::State& CurlHttpTransport::state() const
{
    // A library that cannot be loaded fails this request; the next one tries again.
    std::call_once(stateMade_, [this] {
        initialiseCurlOnce();
        state_ = std::make_unique<State>(options_);
    });
    return *state_;
}

CurlHttpTransport::~CurlHttpTransport() = default;

std::shared_ptr<CurlHttpTransport> CurlHttpTransport::create()
{
    return create(Options {});
}

std::shared_ptr<CurlHttpTransport> CurlHttpTransport::create(Options options)
{
    return std::shared_ptr<CurlHttpTransport>(new CurlHttpTransport(options));
}

HttpResponse CurlHttpTransport::perform(const HttpRequest& request, std::stop_token stop) const
{
    validate(request);
    Transfer transfer(request, std::move(stop), TransferKind::blocking);
    state().run(transfer);
    return HttpResponse { transfer.status, std::move(transfer.headers), std::move(transfer.body) };
}

void CurlHttpTransport::stream(
    const HttpRequest& request, std::stop_token stop, const HttpStreamCallbacks& callbacks) const
{
    validate(request);
    Transfer transfer(request, std::move(stop), TransferKind::streaming);
    transfer.callbacks = &callbacks;
    state().run(transfer);
}

HttpTransport CurlHttpTransport::transport() const
{
    return [self = shared_from_this()](
               const HttpRequest& request, std::stop_token stop) { return self->perform(request, std::move(stop)); };
}

HttpStreamingTransport CurlHttpTransport::streamingTransport() const
{
    return [self = shared_from_this()](const HttpRequest& request, std::stop_token stop,
               const HttpStreamCallbacks& callbacks) { self->stream(request, std::move(stop), callbacks); };
}

HttpError CurlHttpTransport::errorForCurlResult(int curlCode, Reachability reachability)
{
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError(HttpErrorCode::timedOut);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError(reachability == Reachability::offline ? HttpErrorCode::notConnectedToInternet
                                                               : HttpErrorCode::cannotFindHost);
    case CURLE_COULDNT_CONNECT:
        return HttpError(reachability == Reachability::offline ? HttpErrorCode::notConnectedToInternet
                                                               : HttpErrorCode::cannotConnectToHost);
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError(HttpErrorCode::cancelled);
    case CURLE_URL_MALFORMAT:
        return HttpError(HttpErrorCode::badURL);
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError(HttpErrorCode::unsupportedURL);
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError(HttpErrorCode::httpTooManyRedirects);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CLIENTCERT:
        return HttpError(HttpErrorCode::secureConnectionFailed);
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return HttpError(HttpErrorCode::networkConnectionLost);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP3:
        return HttpError(HttpErrorCode::badServerResponse);
    default:
        return HttpError(HttpErrorCode::unknown);
    }
}

} // namespace Support
