#pragma once

#include <curl/curl.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

// The least a client of one service does with libcurl: one easy handle kept for every request,
// so that its connection stays open and is reused, the header fields set once, and each reply's
// body written into one buffer kept from request to request. A request carries the fields given
// and no others (libcurl's own "Accept: */*" and "Expect" are dropped); 30 seconds for the whole
// exchange; redirects not followed.
class BareCurl {
public:
    explicit BareCurl(const std::vector<std::string>& headerLines)
        : easy_(curl_easy_init())
    {
        if (easy_ == nullptr)
            throw std::runtime_error("curl_easy_init failed");
        for (const auto& line : headerLines)
            append(line.c_str());
        append("Accept:");
        append("Expect:");
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, 30'000L);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &onBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, static_cast<void*>(&body_));
    }
    ~BareCurl()
    {
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    // A GET of `url`; its status (0 when the transfer failed). The body is `body()` until the
    // next request.
    long get(const std::string& url)
    {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        return perform(url);
    }
    // A POST of `content` (which must outlive the call) to `url`.
    long post(const std::string& url, std::string_view content)
    {
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(content.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, content.data());
        return perform(url);
    }
    const std::string& body() const { return body_; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* buffer)
    {
        static_cast<std::string*>(buffer)->append(data, size * count);
        return size * count;
    }
    void append(const char* line)
    {
        curl_slist* longer = curl_slist_append(headers_, line);
        if (longer == nullptr)
            throw std::bad_alloc();
        headers_ = longer;
    }
    long perform(const std::string& url)
    {
        body_.clear();
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(easy_) != CURLE_OK)
            return 0;
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string body_;
};

// `text` as a query item's name or value: the unreserved characters and "!$'()*,;:@/?" as they
// are, every other byte as %XX.
inline std::string queryEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("-._~!$'()*,;:@/?").find(c) != std::string_view::npos;
        if (kept) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace Bench
