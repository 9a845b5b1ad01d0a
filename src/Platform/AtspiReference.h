#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <dbus/dbus.h>

namespace Platform {

// One object of another application's accessibility tree: its application's bus name on the
// accessibility bus and its object path there. Every application's root lives at `rootPath`;
// the desktop is the registry's root.
struct AtspiReference {
    std::string busName;
    std::string path;

    static constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
    static constexpr const char* registryBusName = "org.a11y.atspi.Registry";
    // What an application answers for "no object" (a parent of a root, a child past the end).
    static constexpr const char* nullPath = "/org/a11y/atspi/null";

    static AtspiReference desktop() { return { registryBusName, rootPath }; }
    // The root of the same application.
    AtspiReference application() const { return { busName, rootPath }; }

    // The same for every handle of the object: "<bus name>\n<path>".
    std::string key() const;
    static std::string key(std::string_view busName, std::string_view path);

    // A reference named by a peer: a valid bus name and object path, and not the null object;
    // absent otherwise, so that nothing is ever sent to a name or path the peer made up.
    static std::optional<AtspiReference> checked(const char* busName, const char* path);
    // The reference at `iterator`, a "(so)" structure.
    static std::optional<AtspiReference> read(DBusMessageIter& iterator);

    bool operator==(const AtspiReference&) const = default;
};

} // namespace Platform
