#include "Platform/AtspiCallBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/AtspiThread.h"
#include "Support/UiThread.h"

namespace Platform {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* applicationInterface = "org.a11y.atspi.Application";
constexpr const char* collectionInterface = "org.a11y.atspi.Collection";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

// Collection's match types and sort orders, as the bus numbers them.
constexpr dbus_int32_t matchAll = 1;
constexpr dbus_int32_t matchNone = 3;
constexpr dbus_uint32_t sortCanonical = 1;

dbus_int32_t toInt32(long value)
{
    return static_cast<dbus_int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The first argument of a successful reply; a property's value is taken out of its variant.
bool firstArgument(DBusMessage* reply, DBusMessageIter& argument)
{
    if (reply == nullptr || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        return false;
    }
    if (!dbus_message_iter_init(reply, &argument)) {
        return false;
    }
    if (dbus_message_iter_get_arg_type(&argument) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&argument, &inner);
        argument = inner;
    }
    return true;
}

// A match rule "(aiia{ss}iaiiasib)": objects holding every state of `states`, whatever their
// attributes, roles and interfaces.
bool appendStatesRule(DBusMessage* message, std::uint64_t states)
{
    DBusMessageIter arguments;
    DBusMessageIter rule;
    DBusMessageIter array;
    dbus_message_iter_init_append(message, &arguments);
    bool built = dbus_message_iter_open_container(&arguments, DBUS_TYPE_STRUCT, nullptr, &rule) != FALSE;
    const dbus_int32_t words[2]
        = { static_cast<dbus_int32_t>(states & 0xFFFFFFFFU), static_cast<dbus_int32_t>(states >> 32) };
    built = built && dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &array) != FALSE;
    for (const dbus_int32_t word : words) {
        built = built && dbus_message_iter_append_basic(&array, DBUS_TYPE_INT32, &word) != FALSE;
    }
    built = built && dbus_message_iter_close_container(&rule, &array) != FALSE;
    built = built && dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchAll) != FALSE;
    built = built && dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "{ss}", &array) != FALSE;
    built = built && dbus_message_iter_close_container(&rule, &array) != FALSE;
    built = built && dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchNone) != FALSE;
    built = built && dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "i", &array) != FALSE;
    const dbus_int32_t noRoles = 0;
    for (int word = 0; word < 4; ++word) {
        built = built && dbus_message_iter_append_basic(&array, DBUS_TYPE_INT32, &noRoles) != FALSE;
    }
    built = built && dbus_message_iter_close_container(&rule, &array) != FALSE;
    built = built && dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchNone) != FALSE;
    built = built && dbus_message_iter_open_container(&rule, DBUS_TYPE_ARRAY, "s", &array) != FALSE;
    built = built && dbus_message_iter_close_container(&rule, &array) != FALSE;
    built = built && dbus_message_iter_append_basic(&rule, DBUS_TYPE_INT32, &matchNone) != FALSE;
    const dbus_bool_t invert = FALSE;
    built = built && dbus_message_iter_append_basic(&rule, DBUS_TYPE_BOOLEAN, &invert) != FALSE;
    return built && dbus_message_iter_close_container(&arguments, &rule) != FALSE;
}

} // namespace

AtspiCallBatch::AtspiCallBatch(const AtspiReference& object, int timeoutMilliseconds)
    : object_(object)
    , timeout_(std::max(1, timeoutMilliseconds))
{
    if (DBusConnection* bus = AtspiThread::shared().connection();
        bus != nullptr && AtspiReference::checked(object.busName.c_str(), object.path.c_str())) {
        connection_ = dbus_connection_ref(bus);
    }
}

AtspiCallBatch::~AtspiCallBatch()
{
    for (auto* message : requests_) {
        if (message != nullptr) {
            dbus_message_unref(message);
        }
    }
    for (auto* message : replies_) {
        if (message != nullptr) {
            dbus_message_unref(message);
        }
    }
    if (connection_ != nullptr) {
        dbus_connection_unref(connection_);
    }
}

AtspiCallBatch::Call AtspiCallBatch::queueMessage(DBusMessage* message, int timeout)
{
    requests_.push_back(message);
    timeouts_.push_back(timeout);
    replies_.push_back(nullptr);
    return replies_.size() - 1;
}

template <class... Arguments>
AtspiCallBatch::Call AtspiCallBatch::queue(
    const char* path, const char* interface, const char* method, Arguments... arguments)
{
    DBusMessage* message = connection_ != nullptr
        ? dbus_message_new_method_call(object_.busName.c_str(), path, interface, method)
        : nullptr;
    if constexpr (sizeof...(Arguments) > 0) {
        // Pairs of a D-Bus type and a pointer to the value.
        if (message != nullptr && !dbus_message_append_args(message, arguments..., DBUS_TYPE_INVALID)) {
            dbus_message_unref(message);
            message = nullptr;
        }
    }
    return queueMessage(message, timeout_);
}

AtspiCallBatch::Call AtspiCallBatch::queueProperty(const char* path, const char* interface, const char* property)
{
    return queue(path, propertiesInterface, "Get", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property);
}

AtspiCallBatch::Call AtspiCallBatch::getState()
{
    return queue(object_.path.c_str(), accessibleInterface, "GetState");
}

AtspiCallBatch::Call AtspiCallBatch::getRole()
{
    return queue(object_.path.c_str(), accessibleInterface, "GetRole");
}

AtspiCallBatch::Call AtspiCallBatch::getAttributes()
{
    return queue(object_.path.c_str(), accessibleInterface, "GetAttributes");
}

AtspiCallBatch::Call AtspiCallBatch::getInterfaces()
{
    return queue(object_.path.c_str(), accessibleInterface, "GetInterfaces");
}

AtspiCallBatch::Call AtspiCallBatch::getChildCount()
{
    return queueProperty(object_.path.c_str(), accessibleInterface, "ChildCount");
}

AtspiCallBatch::Call AtspiCallBatch::getChildAtIndex(int index)
{
    const dbus_int32_t number = index;
    return queue(object_.path.c_str(), accessibleInterface, "GetChildAtIndex", DBUS_TYPE_INT32, &number);
}

AtspiCallBatch::Call AtspiCallBatch::getChildren()
{
    return queue(object_.path.c_str(), accessibleInterface, "GetChildren");
}

AtspiCallBatch::Call AtspiCallBatch::getParent()
{
    return queueProperty(object_.path.c_str(), accessibleInterface, "Parent");
}

AtspiCallBatch::Call AtspiCallBatch::getToolkitName()
{
    return queueProperty(AtspiReference::rootPath, applicationInterface, "ToolkitName");
}

AtspiCallBatch::Call AtspiCallBatch::getApplicationName()
{
    return queueProperty(AtspiReference::rootPath, accessibleInterface, "Name");
}

AtspiCallBatch::Call AtspiCallBatch::getProcessId()
{
    DBusMessage* message = connection_ != nullptr ? dbus_message_new_method_call(
                               DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetConnectionUnixProcessID")
                                                  : nullptr;
    const char* name = object_.busName.c_str();
    if (message != nullptr && !dbus_message_append_args(message, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        message = nullptr;
    }
    // The bus itself answers, not the application: it is given the bus's own default time.
    return queueMessage(message, DBUS_TIMEOUT_USE_DEFAULT);
}

AtspiCallBatch::Call AtspiCallBatch::getMatchesWithStates(std::uint64_t states, int limit)
{
    DBusMessage* message = connection_ != nullptr
        ? dbus_message_new_method_call(object_.busName.c_str(), object_.path.c_str(), collectionInterface, "GetMatches")
        : nullptr;
    const dbus_int32_t count = limit;
    const dbus_bool_t traverse = TRUE;
    if (message != nullptr
        && (!appendStatesRule(message, states)
            || !dbus_message_append_args(message, DBUS_TYPE_UINT32, &sortCanonical, DBUS_TYPE_INT32, &count,
                DBUS_TYPE_BOOLEAN, &traverse, DBUS_TYPE_INVALID))) {
        dbus_message_unref(message);
        message = nullptr;
    }
    return queueMessage(message, timeout_);
}

AtspiCallBatch::Call AtspiCallBatch::getText(long start, long end)
{
    const dbus_int32_t from = toInt32(start);
    const dbus_int32_t to = toInt32(end);
    return queue(object_.path.c_str(), textInterface, "GetText", DBUS_TYPE_INT32, &from, DBUS_TYPE_INT32, &to);
}

AtspiCallBatch::Call AtspiCallBatch::getSelectionCount()
{
    return queue(object_.path.c_str(), textInterface, "GetNSelections");
}

AtspiCallBatch::Call AtspiCallBatch::getSelection(int index)
{
    const dbus_int32_t number = index;
    return queue(object_.path.c_str(), textInterface, "GetSelection", DBUS_TYPE_INT32, &number);
}

AtspiCallBatch::Call AtspiCallBatch::getCaretOffset()
{
    return queueProperty(object_.path.c_str(), textInterface, "CaretOffset");
}

AtspiCallBatch::Call AtspiCallBatch::getCharacterCount()
{
    return queueProperty(object_.path.c_str(), textInterface, "CharacterCount");
}

AtspiCallBatch::Call AtspiCallBatch::insertText(long position, const std::string& text, long length)
{
    const dbus_int32_t at = toInt32(position);
    const char* content = text.c_str();
    const dbus_int32_t units = toInt32(length);
    return queue(object_.path.c_str(), editableTextInterface, "InsertText", DBUS_TYPE_INT32, &at, DBUS_TYPE_STRING,
        &content, DBUS_TYPE_INT32, &units);
}

AtspiCallBatch::Call AtspiCallBatch::deleteText(long start, long end)
{
    const dbus_int32_t from = toInt32(start);
    const dbus_int32_t to = toInt32(end);
    return queue(
        object_.path.c_str(), editableTextInterface, "DeleteText", DBUS_TYPE_INT32, &from, DBUS_TYPE_INT32, &to);
}

AtspiCallBatch::Call AtspiCallBatch::setTextContents(const std::string& text)
{
    const char* content = text.c_str();
    return queue(object_.path.c_str(), editableTextInterface, "SetTextContents", DBUS_TYPE_STRING, &content);
}

void AtspiCallBatch::run()
{
    const std::size_t first = sent_;
    sent_ = requests_.size();
    std::vector<DBusPendingCall*> pending(sent_ - first, nullptr);
    for (std::size_t index = first; index < sent_; ++index) {
        if (connection_ != nullptr && requests_[index] != nullptr
            && !dbus_connection_send_with_reply(
                connection_, requests_[index], &pending[index - first], timeouts_[index])) {
            pending[index - first] = nullptr;
        }
    }
    if (connection_ != nullptr) {
        dbus_connection_flush(connection_);
    }
    if (sent_ > first) {
        Support::UiThread::expectOff("D-Bus calls of the accessibility bus");
    }
    for (std::size_t index = first; index < sent_; ++index) {
        if (DBusPendingCall* call = pending[index - first]) {
            dbus_pending_call_block(call);
            replies_[index] = dbus_pending_call_steal_reply(call);
            dbus_pending_call_unref(call);
        }
    }
}

bool AtspiCallBatch::answer(Call call, int type, DBusMessageIter& argument) const
{
    return call < replies_.size() && firstArgument(replies_[call], argument)
        && dbus_message_iter_get_arg_type(&argument) == type;
}

template <class Value> std::optional<Value> AtspiCallBatch::basic(Call call, int type) const
{
    DBusMessageIter argument;
    if (!answer(call, type, argument)) {
        return std::nullopt;
    }
    Value value {};
    dbus_message_iter_get_basic(&argument, &value);
    return value;
}

std::optional<std::string> AtspiCallBatch::string(Call call) const
{
    const auto value = basic<const char*>(call, DBUS_TYPE_STRING);
    if (!value) {
        return std::nullopt;
    }
    return std::string(*value != nullptr ? *value : "");
}

std::optional<long> AtspiCallBatch::integer(Call call) const
{
    return basic<dbus_int32_t>(call, DBUS_TYPE_INT32);
}

std::optional<std::uint32_t> AtspiCallBatch::unsignedInteger(Call call) const
{
    return basic<dbus_uint32_t>(call, DBUS_TYPE_UINT32);
}

std::optional<bool> AtspiCallBatch::boolean(Call call) const
{
    const auto value = basic<dbus_bool_t>(call, DBUS_TYPE_BOOLEAN);
    if (!value) {
        return std::nullopt;
    }
    return *value != FALSE;
}

bool AtspiCallBatch::timedOut(Call call) const
{
    if (call >= replies_.size() || replies_[call] == nullptr
        || dbus_message_get_type(replies_[call]) != DBUS_MESSAGE_TYPE_ERROR) {
        return false;
    }
    const char* name = dbus_message_get_error_name(replies_[call]);
    return name != nullptr
        && (std::strcmp(name, DBUS_ERROR_NO_REPLY) == 0 || std::strcmp(name, DBUS_ERROR_TIMEOUT) == 0);
}

std::optional<std::pair<long, long>> AtspiCallBatch::range(Call call) const
{
    DBusMessageIter argument;
    if (!answer(call, DBUS_TYPE_INT32, argument)) {
        return std::nullopt;
    }
    dbus_int32_t start = 0;
    dbus_int32_t end = 0;
    dbus_message_iter_get_basic(&argument, &start);
    if (!dbus_message_iter_next(&argument) || dbus_message_iter_get_arg_type(&argument) != DBUS_TYPE_INT32) {
        return std::nullopt;
    }
    dbus_message_iter_get_basic(&argument, &end);
    return std::pair<long, long>(start, end);
}

std::optional<std::vector<std::string>> AtspiCallBatch::strings(Call call) const
{
    DBusMessageIter argument;
    if (!answer(call, DBUS_TYPE_ARRAY, argument) || dbus_message_iter_get_element_type(&argument) != DBUS_TYPE_STRING) {
        return std::nullopt;
    }
    DBusMessageIter items;
    dbus_message_iter_recurse(&argument, &items);
    std::vector<std::string> values;
    while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
        const char* value = nullptr;
        dbus_message_iter_get_basic(&items, &value);
        values.emplace_back(value != nullptr ? value : "");
        dbus_message_iter_next(&items);
    }
    return values;
}

std::optional<std::uint64_t> AtspiCallBatch::states(Call call) const
{
    DBusMessageIter argument;
    if (!answer(call, DBUS_TYPE_ARRAY, argument) || dbus_message_iter_get_element_type(&argument) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    DBusMessageIter words;
    dbus_message_iter_recurse(&argument, &words);
    std::uint64_t bits = 0;
    for (unsigned word = 0; word < 2 && dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32; ++word) {
        dbus_uint32_t value = 0;
        dbus_message_iter_get_basic(&words, &value);
        bits |= static_cast<std::uint64_t>(value) << (32 * word);
        dbus_message_iter_next(&words);
    }
    return bits;
}

std::optional<AtspiReference> AtspiCallBatch::reference(Call call) const
{
    DBusMessageIter argument;
    if (!answer(call, DBUS_TYPE_STRUCT, argument)) {
        return std::nullopt;
    }
    return AtspiReference::read(argument);
}

std::optional<std::vector<AtspiReference>> AtspiCallBatch::references(Call call) const
{
    DBusMessageIter argument;
    if (!answer(call, DBUS_TYPE_ARRAY, argument) || dbus_message_iter_get_element_type(&argument) != DBUS_TYPE_STRUCT) {
        return std::nullopt;
    }
    DBusMessageIter items;
    dbus_message_iter_recurse(&argument, &items);
    std::vector<AtspiReference> found;
    while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRUCT) {
        if (auto reference = AtspiReference::read(items)) {
            found.push_back(std::move(*reference));
        }
        dbus_message_iter_next(&items);
    }
    return found;
}

std::vector<AtspiReference> atspiChildrenOf(const AtspiReference& object, int timeoutMilliseconds)
{
    // A window of thousands of rows is not flooded with thousands of calls at once, and a count
    // past any real window's does not keep the thread asking.
    constexpr long childrenPerTrip = 64;
    constexpr long mostChildren = 4096;
    std::vector<AtspiReference> children;
    AtspiCallBatch counting(object, timeoutMilliseconds);
    const auto countCall = counting.getChildCount();
    counting.run();
    const long count = std::clamp(counting.integer(countCall).value_or(0), 0L, mostChildren);
    for (long first = 0; first < count; first += childrenPerTrip) {
        AtspiCallBatch batch(object, timeoutMilliseconds);
        std::vector<AtspiCallBatch::Call> calls;
        for (long index = first; index < std::min(count, first + childrenPerTrip); ++index) {
            calls.push_back(batch.getChildAtIndex(static_cast<int>(index)));
        }
        batch.run();
        for (const auto call : calls) {
            if (auto child = batch.reference(call)) {
                children.push_back(std::move(*child));
            }
        }
    }
    return children;
}

} // namespace Platform
