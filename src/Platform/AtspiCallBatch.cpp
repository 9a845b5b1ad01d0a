#include "Platform/AtspiCallBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Platform {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* applicationInterface = "org.a11y.atspi.Application";
// Every application's root accessible lives at this path.
constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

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

} // namespace

AtspiCallBatch::AtspiCallBatch(AtspiAccessible* object, int timeoutMilliseconds)
    : timeout_(std::max(1, timeoutMilliseconds))
{
    const auto* base = reinterpret_cast<AtspiObject*>(object);
    if (base != nullptr && base->app != nullptr && base->app->bus != nullptr && base->app->bus_name != nullptr
        && base->path != nullptr) {
        connection_ = dbus_connection_ref(base->app->bus);
        destination_ = base->app->bus_name;
        path_ = base->path;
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

template <class... Arguments>
AtspiCallBatch::Call AtspiCallBatch::queue(
    const char* path, const char* interface, const char* method, Arguments... arguments)
{
    DBusMessage* message = connection_ != nullptr
        ? dbus_message_new_method_call(destination_.c_str(), path, interface, method)
        : nullptr;
    if constexpr (sizeof...(Arguments) > 0) {
        // Pairs of a D-Bus type and a pointer to the value.
        if (message != nullptr && !dbus_message_append_args(message, arguments..., DBUS_TYPE_INVALID)) {
            dbus_message_unref(message);
            message = nullptr;
        }
    }
    requests_.push_back(message);
    replies_.push_back(nullptr);
    return replies_.size() - 1;
}

AtspiCallBatch::Call AtspiCallBatch::getState()
{
    return queue(path_.c_str(), accessibleInterface, "GetState");
}

AtspiCallBatch::Call AtspiCallBatch::getRole()
{
    return queue(path_.c_str(), accessibleInterface, "GetRole");
}

AtspiCallBatch::Call AtspiCallBatch::getInterfaces()
{
    return queue(path_.c_str(), accessibleInterface, "GetInterfaces");
}

AtspiCallBatch::Call AtspiCallBatch::getToolkitName()
{
    const char* interface = applicationInterface;
    const char* property = "ToolkitName";
    return queue(rootPath, propertiesInterface, "Get", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property);
}

AtspiCallBatch::Call AtspiCallBatch::getApplicationName()
{
    const char* interface = accessibleInterface;
    const char* property = "Name";
    return queue(rootPath, propertiesInterface, "Get", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property);
}

AtspiCallBatch::Call AtspiCallBatch::getText(long start, long end)
{
    const dbus_int32_t from = toInt32(start);
    const dbus_int32_t to = toInt32(end);
    return queue(path_.c_str(), textInterface, "GetText", DBUS_TYPE_INT32, &from, DBUS_TYPE_INT32, &to);
}

AtspiCallBatch::Call AtspiCallBatch::getSelectionCount()
{
    return queue(path_.c_str(), textInterface, "GetNSelections");
}

AtspiCallBatch::Call AtspiCallBatch::getSelection(int index)
{
    const dbus_int32_t number = index;
    return queue(path_.c_str(), textInterface, "GetSelection", DBUS_TYPE_INT32, &number);
}

AtspiCallBatch::Call AtspiCallBatch::getCaretOffset()
{
    const char* interface = textInterface;
    const char* property = "CaretOffset";
    return queue(path_.c_str(), propertiesInterface, "Get", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property);
}

AtspiCallBatch::Call AtspiCallBatch::getCharacterCount()
{
    const char* interface = textInterface;
    const char* property = "CharacterCount";
    return queue(path_.c_str(), propertiesInterface, "Get", DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property);
}

AtspiCallBatch::Call AtspiCallBatch::insertText(long position, const std::string& text, long length)
{
    const dbus_int32_t at = toInt32(position);
    const char* content = text.c_str();
    const dbus_int32_t units = toInt32(length);
    return queue(path_.c_str(), editableTextInterface, "InsertText", DBUS_TYPE_INT32, &at, DBUS_TYPE_STRING, &content,
        DBUS_TYPE_INT32, &units);
}

AtspiCallBatch::Call AtspiCallBatch::deleteText(long start, long end)
{
    const dbus_int32_t from = toInt32(start);
    const dbus_int32_t to = toInt32(end);
    return queue(path_.c_str(), editableTextInterface, "DeleteText", DBUS_TYPE_INT32, &from, DBUS_TYPE_INT32, &to);
}

void AtspiCallBatch::run()
{
    const std::size_t first = sent_;
    sent_ = requests_.size();
    std::vector<DBusPendingCall*> pending(sent_ - first, nullptr);
    for (std::size_t index = first; index < sent_; ++index) {
        if (connection_ != nullptr && requests_[index] != nullptr
            && !dbus_connection_send_with_reply(connection_, requests_[index], &pending[index - first], timeout_)) {
            pending[index - first] = nullptr;
        }
    }
    if (connection_ != nullptr) {
        dbus_connection_flush(connection_);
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

} // namespace Platform
