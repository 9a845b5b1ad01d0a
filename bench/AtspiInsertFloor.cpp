#include "AtspiInsertFloor.h"

#include <deque>

#include <atspi/atspi.h>

namespace InsertionBench {

namespace {

constexpr std::size_t searchBudget = 400;

bool hasState(AtspiAccessible* object, AtspiStateType type)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (states == nullptr) {
        return false;
    }
    const bool contains = atspi_state_set_contains(states, type) != FALSE;
    g_object_unref(states);
    return contains;
}

AtspiAccessible* childAt(AtspiAccessible* object, gint index)
{
    GError* error = nullptr;
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, index, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    return child;
}

gint childCount(AtspiAccessible* object)
{
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(object, &error);
    if (error != nullptr) {
        g_error_free(error);
        return 0;
    }
    return count;
}

// The first focused element with an editable text in the applications of `pid`, breadth first.
AtspiEditableText* focusedEditableOf(pid_t pid)
{
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr) {
        return nullptr;
    }
    std::deque<AtspiAccessible*> queue;
    for (gint index = 0; index < childCount(desktop); ++index) {
        AtspiAccessible* application = childAt(desktop, index);
        if (application == nullptr) {
            continue;
        }
        GError* error = nullptr;
        const guint owner = atspi_accessible_get_process_id(application, &error);
        if (error == nullptr && static_cast<pid_t>(owner) == pid) {
            queue.push_back(application);
        } else {
            if (error != nullptr) {
                g_error_free(error);
            }
            g_object_unref(application);
        }
    }
    g_object_unref(desktop);
    AtspiEditableText* found = nullptr;
    std::size_t examined = 0;
    while (!queue.empty()) {
        AtspiAccessible* object = queue.front();
        queue.pop_front();
        if (found == nullptr && examined++ < searchBudget) {
            if (hasState(object, ATSPI_STATE_FOCUSED) && hasState(object, ATSPI_STATE_EDITABLE)) {
                found = atspi_accessible_get_editable_text_iface(object);
            }
            for (gint index = 0; found == nullptr && index < childCount(object); ++index) {
                if (AtspiAccessible* child = childAt(object, index)) {
                    queue.push_back(child);
                }
            }
        }
        g_object_unref(object);
    }
    return found;
}

bool succeeded(gboolean result, GError* error)
{
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    return result != FALSE;
}

} // namespace

struct AtspiInsertFloor::Handle {
    AtspiEditableText* editable = nullptr;
};

std::unique_ptr<AtspiInsertFloor> AtspiInsertFloor::open(pid_t pid)
{
    const int initialised = atspi_init();
    if (initialised > 1) {
        return nullptr;
    }
    AtspiEditableText* editable = focusedEditableOf(pid);
    if (editable == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<AtspiInsertFloor>(new AtspiInsertFloor(std::make_unique<Handle>(Handle { editable })));
}

AtspiInsertFloor::AtspiInsertFloor(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle))
{
}

AtspiInsertFloor::~AtspiInsertFloor()
{
    g_object_unref(handle_->editable);
}

bool AtspiInsertFloor::clear()
{
    GError* error = nullptr;
    return succeeded(atspi_editable_text_set_text_contents(handle_->editable, "", &error), error);
}

bool AtspiInsertFloor::insert(const std::string& text)
{
    GError* error = nullptr;
    return succeeded(
        atspi_editable_text_insert_text(handle_->editable, 0, text.c_str(), static_cast<gint>(text.size()), &error),
        error);
}

} // namespace InsertionBench
