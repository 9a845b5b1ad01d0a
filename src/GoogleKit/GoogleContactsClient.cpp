#include "GoogleKit/GoogleContactsClient.h"

#include <string_view>

#include "GoogleKit/GoogleAuthError.h"
#include "Support/Json.h"
#include "Support/Text.h"

namespace GoogleKit {

namespace {

using Support::Json::json;

// A People page read as the parser meets it, keeping only the fields used: the page token, and
// each person's first display name and non-empty addresses. It accepts exactly the pages a full
// decode accepts: the whole text must be JSON, and every field used must have its type wherever
// it stands (a person without an address included); other fields are skipped whatever they hold.
// As in a parsed object, a key given twice counts with its last value only, so each field is
// judged when its object ends.
class PageReader {
public:
    using json = Support::Json::json;

    bool null() { return scalar(Scalar::null, nullptr); }
    bool boolean(bool) { return scalar(Scalar::other, nullptr); }
    bool number_integer(json::number_integer_t) { return scalar(Scalar::other, nullptr); }
    bool number_unsigned(json::number_unsigned_t) { return scalar(Scalar::other, nullptr); }
    bool number_float(json::number_float_t, const std::string&) { return scalar(Scalar::other, nullptr); }
    bool string(std::string& value) { return scalar(Scalar::string, &value); }
    bool binary(json::binary_t&) { return scalar(Scalar::other, nullptr); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name)
    {
        if (skipping_ > 0)
            return true;
        auto& frame = frames_.back();
        frame.field = Field::other;
        switch (frame.kind) {
        case Kind::root:
            if (name == "nextPageToken")
                frame.field = Field::pageToken;
            else if (name == "connections")
                frame.field = Field::connections;
            break;
        case Kind::person:
            if (name == "emailAddresses")
                frame.field = Field::emails;
            else if (name == "names")
                frame.field = Field::names;
            break;
        case Kind::address:
            if (name == "value")
                frame.field = Field::value;
            break;
        case Kind::nameEntry:
            if (name == "displayName")
                frame.field = Field::displayName;
            break;
        default:
            break;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

    // The page, once the whole text was read; none when it is not one.
    std::optional<GoogleContactsClient::Page> page()
    {
        if (!rootSeen_ || !rootIsObject_ || !pageTokenValid_ || !connectionsValid_)
            return std::nullopt;
        return std::move(page_);
    }

private:
    enum class Kind { root, connections, person, emails, address, names, nameEntry };
    enum class Field { other, pageToken, connections, emails, names, value, displayName };
    enum class Scalar { null, string, other };
    struct Frame {
        Kind kind;
        Field field = Field::other;
    };

    // Where the value now beginning goes: the field of the object it is in, or the array's kind.
    Field slot() const
    {
        const auto& frame = frames_.back();
        switch (frame.kind) {
        case Kind::connections:
        case Kind::emails:
        case Kind::names:
            return Field::other; // an element; see `open` and `scalar`
        default:
            return frame.field;
        }
    }

    bool scalar(Scalar kind, std::string* text)
    {
        if (skipping_ > 0)
            return true;
        if (frames_.empty()) {
            rootSeen_ = true;
            return true;
        }
        const auto& frame = frames_.back();
        if (frame.kind == Kind::connections) {
            connectionsItemsValid_ = false;
            return true;
        }
        if (frame.kind == Kind::emails) {
            emailsValid_ = false;
            return true;
        }
        if (frame.kind == Kind::names) {
            namesValid_ = false;
            return true;
        }
        switch (slot()) {
        case Field::pageToken:
            pageTokenValid_ = kind != Scalar::other;
            page_.nextPageToken = kind == Scalar::string ? std::optional<std::string>(std::move(*text)) : std::nullopt;
            break;
        case Field::connections:
            // Null is no connections; anything else but an array is no page.
            page_.contacts.clear();
            connectionsValid_ = kind == Scalar::null;
            break;
        case Field::emails:
            emails_.clear();
            emailsValid_ = kind == Scalar::null;
            break;
        case Field::names:
            name_.reset();
            namesValid_ = kind == Scalar::null;
            break;
        case Field::value:
            valueValid_ = kind != Scalar::other;
            value_ = kind == Scalar::string ? std::move(*text) : std::string();
            break;
        case Field::displayName:
            displayNameValid_ = kind != Scalar::other;
            displayName_ = kind == Scalar::string ? std::optional<std::string>(std::move(*text)) : std::nullopt;
            break;
        default:
            break;
        }
        return true;
    }

    bool open(bool object)
    {
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        if (frames_.empty()) {
            rootSeen_ = true;
            rootIsObject_ = object;
            if (!object) {
                skipping_ = 1;
                return true;
            }
            frames_.push_back({ Kind::root });
            return true;
        }
        const auto kind = frames_.back().kind;
        // An element of one of the arrays read.
        if (kind == Kind::connections || kind == Kind::emails || kind == Kind::names) {
            if (!object) {
                (kind == Kind::connections     ? connectionsItemsValid_
                        : kind == Kind::emails ? emailsValid_
                                               : namesValid_)
                    = false;
                skipping_ = 1;
                return true;
            }
            if (kind == Kind::connections) {
                emails_.clear();
                name_.reset();
                emailsValid_ = true;
                namesValid_ = true;
                frames_.push_back({ Kind::person });
            } else if (kind == Kind::emails) {
                value_.clear();
                valueValid_ = true;
                frames_.push_back({ Kind::address });
            } else {
                displayName_.reset();
                displayNameValid_ = true;
                frames_.push_back({ Kind::nameEntry });
            }
            return true;
        }
        switch (slot()) {
        case Field::connections:
            page_.contacts.clear();
            connectionsValid_ = !object;
            connectionsItemsValid_ = true;
            return begin(!object, Kind::connections);
        case Field::emails:
            emails_.clear();
            emailsValid_ = !object;
            return begin(!object, Kind::emails);
        case Field::names:
            name_.reset();
            namesValid_ = !object;
            namesSeen_ = 0;
            return begin(!object, Kind::names);
        case Field::pageToken:
            pageTokenValid_ = false;
            page_.nextPageToken.reset();
            break;
        case Field::value:
            valueValid_ = false;
            value_.clear();
            break;
        case Field::displayName:
            displayNameValid_ = false;
            displayName_.reset();
            break;
        default:
            break;
        }
        skipping_ = 1;
        return true;
    }

    // Reads the array now opening as `kind`, or skips a value of the wrong kind.
    bool begin(bool read, Kind kind)
    {
        if (read)
            frames_.push_back({ kind });
        else
            skipping_ = 1;
        return true;
    }

    bool close()
    {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        const auto kind = frames_.back().kind;
        frames_.pop_back();
        switch (kind) {
        case Kind::connections:
            connectionsValid_ = connectionsItemsValid_;
            break;
        case Kind::address:
            if (!valueValid_)
                emailsValid_ = false;
            else if (!value_.empty())
                emails_.push_back(std::move(value_));
            break;
        case Kind::nameEntry:
            if (!displayNameValid_)
                namesValid_ = false;
            else if (namesSeen_ == 0)
                name_ = std::move(displayName_);
            ++namesSeen_;
            break;
        case Kind::person:
            if (!emailsValid_ || !namesValid_)
                connectionsItemsValid_ = false;
            else if (!emails_.empty())
                page_.contacts.push_back({ std::move(name_), std::move(emails_) });
            emails_.clear();
            name_.reset();
            break;
        default:
            break;
        }
        return true;
    }

    std::vector<Frame> frames_;
    std::size_t skipping_ = 0;
    bool rootSeen_ = false;
    bool rootIsObject_ = false;
    GoogleContactsClient::Page page_;
    bool pageTokenValid_ = true;
    bool connectionsValid_ = true;
    bool connectionsItemsValid_ = true;
    // The person being read: its addresses and first name so far, and whether each field holds.
    std::vector<std::string> emails_;
    bool emailsValid_ = true;
    std::optional<std::string> name_;
    bool namesValid_ = true;
    std::size_t namesSeen_ = 0;
    // The address or name entry being read.
    std::string value_;
    bool valueValid_ = true;
    std::optional<std::string> displayName_;
    bool displayNameValid_ = true;
};

// The common page read without the general parser's per-character bookkeeping: strings without
// escapes or control characters in well-formed UTF-8, integers of at most 18 digits, the three
// literals and the structure, each checked as strictly as JSON is. Anything else, malformed or
// only unusual (an escape, a fraction, a byte-order mark, deep nesting), gives false, and the
// general parser reads the page again from the start.
class PlainJsonScanner {
public:
    PlainJsonScanner(std::string_view text, PageReader& reader)
        : text_(text)
        , reader_(reader)
    {
    }

    bool scan()
    {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        return at_ == text_.size();
    }

private:
    static constexpr int depthLimit = 32;

    bool more() const { return at_ < text_.size(); }
    bool next(char c) const { return more() && text_[at_] == c; }
    void skipSpace()
    {
        while (more() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    bool value(int depth)
    {
        if (!more())
            return false;
        switch (text_[at_]) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            std::string text;
            return string(text) && reader_.string(text);
        }
        case 't':
            return literal("true") && reader_.boolean(true);
        case 'f':
            return literal("false") && reader_.boolean(false);
        case 'n':
            return literal("null") && reader_.null();
        default:
            return integer();
        }
    }

    bool object(int depth)
    {
        if (depth >= depthLimit)
            return false;
        ++at_;
        reader_.start_object(std::size_t(-1));
        skipSpace();
        if (next('}')) {
            ++at_;
            return reader_.end_object();
        }
        while (true) {
            skipSpace();
            std::string name;
            if (!next('"') || !string(name))
                return false;
            reader_.key(name);
            skipSpace();
            if (!next(':'))
                return false;
            ++at_;
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (next(',')) {
                ++at_;
                continue;
            }
            if (!next('}'))
                return false;
            ++at_;
            return reader_.end_object();
        }
    }

    bool array(int depth)
    {
        if (depth >= depthLimit)
            return false;
        ++at_;
        reader_.start_array(std::size_t(-1));
        skipSpace();
        if (next(']')) {
            ++at_;
            return reader_.end_array();
        }
        while (true) {
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (next(',')) {
                ++at_;
                continue;
            }
            if (!next(']'))
                return false;
            ++at_;
            return reader_.end_array();
        }
    }

    // A string at `at_` (its opening quote), kept in `out` as its bytes.
    bool string(std::string& out)
    {
        const auto start = ++at_;
        while (more()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                out.assign(text_.data() + start, at_ - start);
                ++at_;
                return true;
            }
            if (c < 0x20 || c == '\\')
                return false;
            if (c < 0x80) {
                ++at_;
                continue;
            }
            const auto length = sequenceLength();
            if (length == 0)
                return false;
            at_ += length;
        }
        return false;
    }

    // The length of the well-formed UTF-8 sequence of two bytes or more at `at_`; 0 for none
    // (an overlong form, a surrogate, past U+10FFFF, a stray or missing continuation byte).
    std::size_t sequenceLength() const
    {
        auto byte = [&](std::size_t offset) {
            return at_ + offset < text_.size() ? static_cast<unsigned char>(text_[at_ + offset]) : 0u;
        };
        auto within = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
        const unsigned first = byte(0);
        std::size_t length = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (within(first, 0xC2, 0xDF))
            length = 2;
        else if (within(first, 0xE0, 0xEF)) {
            length = 3;
            low = first == 0xE0 ? 0xA0 : 0x80;
            high = first == 0xED ? 0x9F : 0xBF;
        } else if (within(first, 0xF0, 0xF4)) {
            length = 4;
            low = first == 0xF0 ? 0x90 : 0x80;
            high = first == 0xF4 ? 0x8F : 0xBF;
        } else
            return 0;
        if (!within(byte(1), low, high))
            return 0;
        for (std::size_t i = 2; i < length; ++i)
            if (!within(byte(i), 0x80, 0xBF))
                return 0;
        return length;
    }

    bool literal(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool integer()
    {
        const auto start = at_;
        const bool negative = next('-');
        if (negative)
            ++at_;
        if (next('0'))
            ++at_;
        else if (more() && text_[at_] >= '1' && text_[at_] <= '9')
            while (more() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
        else
            return false;
        if (at_ - start > 18 || next('.') || next('e') || next('E'))
            return false;
        return negative ? reader_.number_integer(0) : reader_.number_unsigned(0);
    }

    std::string_view text_;
    PageReader& reader_;
    std::size_t at_ = 0;
};

// Appends the page's contacts, each reduced to its addresses not in `seen` (adding them to it).
void appendUnseen(
    std::vector<GoogleContact>& result, std::unordered_set<std::string>& seen, std::vector<GoogleContact>&& page)
{
    for (auto& contact : page) {
        std::vector<std::string> kept;
        for (auto& email : contact.emails)
            if (seen.insert(Support::Text::lowercased(email)).second)
                kept.push_back(std::move(email));
        if (!kept.empty())
            result.push_back({ std::move(contact.name), std::move(kept) });
    }
}

} // namespace

GoogleContactsClient::GoogleContactsClient(GoogleRetryingTransport::TokenSource validAccessToken,
    GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
    std::shared_ptr<Support::Sleeper> sleeper, Support::Url base)
    : retrying_(std::move(validAccessToken), std::move(forceRefreshedToken), std::move(transport), std::move(sleeper),
        GoogleRetryingTransport::defaultTransientStatuses())
    , base_(std::move(base))
{
}

GoogleContactsClient::GoogleContactsClient(std::shared_ptr<GoogleOAuthService> service,
    Support::HttpTransport transport, Support::Url base, std::shared_ptr<Support::Sleeper> sleeper)
    : retrying_(std::move(service), std::move(transport), GoogleRetryingTransport::defaultTransientStatuses(),
        std::move(sleeper))
    , base_(std::move(base))
{
}

Support::Url GoogleContactsClient::connectionsURL(
    std::int64_t pageSize, const std::optional<std::string>& pageToken) const
{
    auto text = base_.string();
    while (text.ends_with('/'))
        text.pop_back();
    text += "/v1/people/me/connections?personFields=names,emailAddresses&pageSize=" + std::to_string(pageSize);
    if (pageToken)
        text += "&pageToken=" + Support::percentEncode(*pageToken, Support::PercentEncoding::queryItem);
    return *Support::Url::parse(text);
}

GoogleContactsClient::Page GoogleContactsClient::decodePage(const std::string& body, std::int64_t status)
{
    // Most pages are plain; the general parser reads the rest, and judges what is not JSON.
    if (PageReader plain; PlainJsonScanner(body, plain).scan()) {
        if (auto page = plain.page())
            return std::move(*page);
        throw GoogleAuthError::server(status);
    }
    PageReader reader;
    if (!Support::Json::json::sax_parse(body, &reader))
        throw GoogleAuthError::server(status);
    auto page = reader.page();
    if (!page)
        throw GoogleAuthError::server(status);
    return std::move(*page);
}

GoogleContactsClient::Page GoogleContactsClient::fetchPage(
    std::int64_t pageSize, const std::optional<std::string>& pageToken, std::stop_token stop) const
{
    const auto url = connectionsURL(pageSize, pageToken);
    const auto reply = retrying_.send([&](const std::string& token) { return googleRequest("GET", url, token); }, stop);
    if (reply.status < 200 || reply.status > 299)
        throw GoogleAuthError::server(reply.status);
    return decodePage(reply.body, reply.status);
}

namespace ContactDedup {

std::vector<GoogleContact> merge(const std::vector<GoogleContact>& accumulated, const std::vector<GoogleContact>& page)
{
    if (page.empty())
        return accumulated;
    std::unordered_set<std::string> seen;
    for (const auto& contact : accumulated)
        for (const auto& email : contact.emails)
            seen.insert(Support::Text::lowercased(email));
    auto result = accumulated;
    appendUnseen(result, seen, std::vector<GoogleContact>(page));
    return result;
}

} // namespace ContactDedup

std::vector<GoogleContact> GoogleContactsPageCache::add(std::vector<GoogleContact> page, bool firstPage)
{
    std::vector<GoogleContact> copy;
    add(std::move(page), firstPage, [&](const std::vector<GoogleContact>& accumulated) { copy = accumulated; });
    return copy;
}

void GoogleContactsPageCache::add(
    std::vector<GoogleContact> page, bool firstPage, const std::function<void(const std::vector<GoogleContact>&)>& read)
{
    std::lock_guard guard(lock_);
    if (firstPage) {
        contacts_.clear();
        seen_.clear();
    }
    appendUnseen(contacts_, seen_, std::move(page));
    read(contacts_);
}

void GoogleContactsPageCache::clear()
{
    std::lock_guard guard(lock_);
    contacts_.clear();
    seen_.clear();
}

std::vector<GoogleContact> GoogleContactsPageCache::contacts() const
{
    std::lock_guard guard(lock_);
    return contacts_;
}

} // namespace GoogleKit
