#include "Platform/AtspiReference.h"

#include <cstring>

namespace Platform {

std::string AtspiReference::key() const
{
    return key(busName, path);
}

std::string AtspiReference::key(std::string_view busName, std::string_view path)
{
    std::string key(busName);
    key += '\n';
    key += path;
    return key;
}

std::optional<AtspiReference> AtspiReference::checked(const char* busName, const char* path)
{
    if (busName == nullptr || path == nullptr || *busName == '\0' || dbus_validate_bus_name(busName, nullptr) == FALSE
        || dbus_validate_path(path, nullptr) == FALSE || std::strcmp(path, nullPath) == 0) {
        return std::nullopt;
    }
    return AtspiReference { busName, path };
}

std::optional<AtspiReference> AtspiReference::read(DBusMessageIter& iterator)
{
    if (dbus_message_iter_get_arg_type(&iterator) != DBUS_TYPE_STRUCT) {
        return std::nullopt;
    }
    DBusMessageIter fields;
    dbus_message_iter_recurse(&iterator, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) {
        return std::nullopt;
    }
    const char* busName = nullptr;
    dbus_message_iter_get_basic(&fields, &busName);
    if (dbus_message_iter_next(&fields) == FALSE || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) {
        return std::nullopt;
    }
    const char* path = nullptr;
    dbus_message_iter_get_basic(&fields, &path);
    return checked(busName, path);
}

} // namespace Platform
