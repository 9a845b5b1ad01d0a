// Reads another process's accessibility tree through AT-SPI; glib's headers stay in this file.
#include "Platform/AccessibleControls.h"

#include <atspi/atspi.h>

namespace PlatformTests {

namespace {

std::string takeString(gchar* text)
{
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

void collect(AtspiAccessible* accessible, std::vector<AccessibleControl>& into, int depth)
{
    if (accessible == nullptr || depth > 40) {
        return;
    }
    AccessibleControl control;
    control.name = takeString(atspi_accessible_get_name(accessible, nullptr));
    control.role = takeString(atspi_accessible_get_role_name(accessible, nullptr));
    bool showing = true;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
        showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        g_object_unref(states);
    }
    if (AtspiComponent* component = atspi_accessible_get_component_iface(accessible)) {
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            control.x = rect->x;
            control.y = rect->y;
            control.width = rect->width;
            control.height = rect->height;
            g_free(rect);
        }
        g_object_unref(component);
    }
    if (showing) {
        into.push_back(control);
    }
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, nullptr);
        collect(child, into, depth + 1);
        if (child != nullptr) {
            g_object_unref(child);
        }
    }
}

} // namespace

std::vector<AccessibleControl> accessibleControls(pid_t pid)
{
    atspi_init();
    std::vector<AccessibleControl> controls;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) {
        return controls;
    }
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application == nullptr) {
            continue;
        }
        if (static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid) {
            collect(application, controls, 0);
        }
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return controls;
}

std::optional<AccessibleControl> findAccessibleControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role)
{
    for (const auto& control : accessibleControls(pid)) {
        if (control.name == name && (!role || control.role == *role) && control.width > 0) {
            return control;
        }
    }
    return std::nullopt;
}

} // namespace PlatformTests
