// Reads another process's accessibility tree through AT-SPI; glib's headers stay in this file.
#include "Platform/AccessibleControls.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <tuple>

#include <atspi/atspi.h>

namespace PlatformTests {

namespace {

// Deeper than any of our windows; a cycle in a broken tree ends here.
constexpr int deepestLevel = 40;

std::string takeString(gchar* text)
{
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

// The object's states; `showing` whether it is showing.
AccessibleControl readStates(AtspiAccessible* accessible, bool& showing)
{
    AccessibleControl control;
    showing = true;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
        showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        control.selected = atspi_state_set_contains(states, ATSPI_STATE_SELECTED);
        control.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        control.editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
        control.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        control.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        g_object_unref(states);
    }
    return control;
}

// Its role and where it is on the screen.
void readRoleAndPlace(AtspiAccessible* accessible, AccessibleControl& control)
{
    control.role = takeString(atspi_accessible_get_role_name(accessible, nullptr));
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
}

void forEachChild(AtspiAccessible* accessible, const std::function<bool(AtspiAccessible*)>& visit)
{
    const gint count = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, i, nullptr);
        if (child == nullptr) {
            continue;
        }
        const bool more = visit(child);
        g_object_unref(child);
        if (!more) {
            return;
        }
    }
}

void collect(AtspiAccessible* accessible, std::vector<AccessibleControl>& into, int depth)
{
    if (accessible == nullptr || depth > deepestLevel) {
        return;
    }
    // The name, role and place of an object that is not showing are never asked for: each is a
    // round trip to the other process.
    bool showing = true;
    auto control = readStates(accessible, showing);
    if (showing) {
        control.name = takeString(atspi_accessible_get_name(accessible, nullptr));
        readRoleAndPlace(accessible, control);
        into.push_back(std::move(control));
    }
    forEachChild(accessible, [&](AtspiAccessible* child) {
        collect(child, into, depth + 1);
        return true;
    });
}

// Visits every object under `accessible`, depth first, with its name read; `visit` answers false
// to stop the whole walk. False when it was stopped. Only the names are read on the way: each
// reading is a round trip to the other process, and a busy program answers slowly, so whatever
// else a question needs is read only for the objects whose names it asks about.
bool walkNames(
    AtspiAccessible* accessible, int depth, const std::function<bool(AtspiAccessible*, const std::string&)>& visit)
{
    if (accessible == nullptr || depth > deepestLevel) {
        return true;
    }
    if (!visit(accessible, takeString(atspi_accessible_get_name(accessible, nullptr)))) {
        return false;
    }
    bool more = true;
    forEachChild(accessible, [&](AtspiAccessible* child) {
        more = walkNames(child, depth + 1, visit);
        return more;
    });
    return more;
}

// The object named `name` as a control when it is showing and takes room on the screen.
std::optional<AccessibleControl> shownControl(AtspiAccessible* accessible, const std::string& name)
{
    bool showing = true;
    auto control = readStates(accessible, showing);
    if (!showing) {
        return std::nullopt;
    }
    control.name = name;
    readRoleAndPlace(accessible, control);
    return control.laidOut() ? std::optional(std::move(control)) : std::nullopt;
}

// Runs `visit` on each application of the desktop that `keep` keeps, until it answers false.
void forEachApplication(
    const std::function<bool(AtspiAccessible*)>& keep, const std::function<bool(AtspiAccessible*)>& visit)
{
    atspi_init();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) {
        return;
    }
    forEachChild(desktop, [&](AtspiAccessible* application) { return !keep(application) || visit(application); });
    g_object_unref(desktop);
}

bool nameHolds(AtspiAccessible* application, const std::string& part)
{
    return takeString(atspi_accessible_get_name(application, nullptr)).find(part) != std::string::npos;
}

// Whether the application is one of those: its process is asked only when a process is given.
bool isOneOf(AtspiAccessible* application, const Applications& applications)
{
    if (!nameHolds(application, applications.name)) {
        return false;
    }
    return applications.pid <= 0
        || static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == applications.pid;
}

std::string onOneLine(std::string name)
{
    std::replace(name.begin(), name.end(), '\n', ' ');
    return name;
}

std::vector<std::string> namesTopToBottom(
    const std::vector<AccessibleControl>& controls, const std::function<bool(const std::string&)>& keep)
{
    std::vector<const AccessibleControl*> kept;
    for (const auto& control : controls) {
        if (keep(control.name)) {
            kept.push_back(&control);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const AccessibleControl* a, const AccessibleControl* b) {
        return std::tie(a->y, a->x, a->name) < std::tie(b->y, b->x, b->name);
    });
    std::vector<std::string> names;
    for (const auto* control : kept) {
        names.push_back(onOneLine(control->name));
    }
    return names;
}

} // namespace

std::vector<AccessibleControl> accessibleControls(pid_t pid, const std::function<bool(const std::string&)>& keep)
{
    std::vector<AccessibleControl> controls;
    forEachApplication(
        [&](AtspiAccessible* application) {
            return static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid;
        },
        [&](AtspiAccessible* application) {
            if (!keep) {
                collect(application, controls, 0);
                return true;
            }
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& name) {
                if (keep(name)) {
                    bool showing = true;
                    auto control = readStates(accessible, showing);
                    if (showing) {
                        control.name = name;
                        readRoleAndPlace(accessible, control);
                        controls.push_back(std::move(control));
                    }
                }
                return true;
            });
            return true;
        });
    return controls;
}

std::optional<AccessibleControl> findAccessibleControl(
    pid_t pid, const std::string& name, const std::optional<std::string>& role)
{
    // Only the names are read on the way, and the walk ends at the first that answers: the
    // states, role and place (the place is a round trip for every object) are read only for the
    // objects of that name.
    std::optional<AccessibleControl> found;
    forEachApplication(
        [&](AtspiAccessible* application) {
            return static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid;
        },
        [&](AtspiAccessible* application) {
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& shown) {
                if (shown != name) {
                    return true;
                }
                bool showing = true;
                auto control = readStates(accessible, showing);
                if (!showing) {
                    return true;
                }
                control.name = shown;
                readRoleAndPlace(accessible, control);
                if ((!role || control.role == *role) && control.width > 0) {
                    found = std::move(control);
                }
                return !found;
            });
            return !found;
        });
    return found;
}

AccessibleTree::AccessibleTree(const Applications& applications, const std::function<bool(const std::string&)>& keep)
{
    forEachApplication([&](AtspiAccessible* application) { return isOneOf(application, applications); },
        [&](AtspiAccessible* application) {
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& name) {
                if (!keep || keep(name)) {
                    if (auto control = shownControl(accessible, name)) {
                        controls_.push_back(std::move(*control));
                    }
                }
                return true;
            });
            return true;
        });
}

std::optional<AccessibleControl> firstShownControl(const Applications& applications, const std::string& name)
{
    std::optional<AccessibleControl> found;
    forEachApplication([&](AtspiAccessible* application) { return isOneOf(application, applications); },
        [&](AtspiAccessible* application) {
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& shown) {
                if (shown == name) {
                    found = shownControl(accessible, name);
                }
                return !found;
            });
            return !found;
        });
    return found;
}

std::vector<AccessibleControl> AccessibleTree::named(const std::string& name) const
{
    std::vector<AccessibleControl> found;
    std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(found),
        [&](const AccessibleControl& control) { return control.name == name; });
    return found;
}

std::optional<AccessibleControl> AccessibleTree::first(const std::string& name) const
{
    const auto found = std::find_if(
        controls_.begin(), controls_.end(), [&](const AccessibleControl& control) { return control.name == name; });
    return found == controls_.end() ? std::nullopt : std::optional(*found);
}

std::vector<std::string> AccessibleTree::namesStartingWith(const std::string& prefix) const
{
    return namesTopToBottom(controls_, [&](const std::string& name) { return name.starts_with(prefix); });
}

std::vector<std::string> AccessibleTree::namesHolding(const std::string& part) const
{
    return namesTopToBottom(controls_, [&](const std::string& name) { return name.find(part) != std::string::npos; });
}

std::optional<std::string> accessibleText(const Applications& applications, const std::string& name)
{
    std::optional<std::string> text;
    forEachApplication([&](AtspiAccessible* application) { return isOneOf(application, applications); },
        [&](AtspiAccessible* application) {
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& shown) {
                if (shown != name) {
                    return true;
                }
                bool showing = true;
                readStates(accessible, showing);
                AtspiText* readable = showing ? atspi_accessible_get_text_iface(accessible) : nullptr;
                if (readable == nullptr) {
                    return true;
                }
                const gint count = atspi_text_get_character_count(readable, nullptr);
                text = takeString(atspi_text_get_text(readable, 0, count, nullptr));
                g_object_unref(readable);
                return false;
            });
            return !text;
        });
    return text;
}

WatchedAccessible::WatchedAccessible(pid_t pid, const std::string& name, Match match)
{
    forEachApplication(
        [&](AtspiAccessible* application) {
            return static_cast<pid_t>(atspi_accessible_get_process_id(application, nullptr)) == pid;
        },
        [&](AtspiAccessible* application) {
            walkNames(application, 0, [&](AtspiAccessible* accessible, const std::string& shown) {
                const bool named = match == Match::exact ? shown == name : shown.starts_with(name);
                if (named && shownControl(accessible, shown)) {
                    accessible_ = g_object_ref(accessible);
                }
                return accessible_ == nullptr;
            });
            return accessible_ == nullptr;
        });
}

WatchedAccessible::~WatchedAccessible()
{
    if (accessible_ != nullptr) {
        g_object_unref(static_cast<AtspiAccessible*>(accessible_));
    }
}

std::string WatchedAccessible::name() const
{
    auto* accessible = static_cast<AtspiAccessible*>(accessible_);
    if (accessible == nullptr) {
        return {};
    }
    atspi_accessible_clear_cache(accessible);
    GError* error = nullptr;
    auto name = takeString(atspi_accessible_get_name(accessible, &error));
    if (error != nullptr) {
        g_error_free(error);
        return {};
    }
    return name;
}

bool WatchedAccessible::showing() const
{
    auto* accessible = static_cast<AtspiAccessible*>(accessible_);
    if (accessible == nullptr) {
        return false;
    }
    // The extents are never cached, so this asks the program: an object it has let go of answers
    // with an error.
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (component == nullptr) {
        return false;
    }
    GError* error = nullptr;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
    g_object_unref(component);
    const bool answered = error == nullptr && rect != nullptr;
    const bool laidOut = answered && rect->width > 0 && rect->height > 0;
    g_free(rect);
    if (error != nullptr) {
        g_error_free(error);
    }
    if (!laidOut) {
        return false;
    }
    bool shown = false;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
        shown = atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
            && !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
        g_object_unref(states);
    }
    return shown;
}

std::optional<AccessibleControl> waitForSteadyControl(pid_t pid, const std::string& name,
    const std::optional<std::string>& role, std::chrono::milliseconds timeout)
{
    const auto samePlace = [](const AccessibleControl& a, const AccessibleControl& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<AccessibleControl> lastFound;
    auto placedSince = std::chrono::steady_clock::now();
    while (true) {
        const auto found = findAccessibleControl(pid, name, role);
        const auto now = std::chrono::steady_clock::now();
        if (found) {
            if (!lastFound || !samePlace(*found, *lastFound)) {
                placedSince = now;
            }
            lastFound = found;
            if (now - placedSince >= std::chrono::milliseconds(200)) {
                return found;
            }
        }
        if (now >= deadline) {
            return lastFound;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace PlatformTests
