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
    AtspiAccessible* accessible = nullptr;
    AtspiText* text = nullptr;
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
    auto* accessible = ATSPI_ACCESSIBLE(editable);
    AtspiText* text = atspi_accessible_get_text_iface(accessible);
    if (text == nullptr) {
        g_object_unref(editable);
        return nullptr;
    }
    return std::unique_ptr<AtspiInsertFloor>(
        new AtspiInsertFloor(std::make_unique<Handle>(Handle { editable, accessible, text })));
}

AtspiInsertFloor::AtspiInsertFloor(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle))
{
}

AtspiInsertFloor::~AtspiInsertFloor()
{
    g_object_unref(handle_->text);
    g_object_unref(handle_->editable);
}

bool AtspiInsertFloor::clear()
{
    GError* error = nullptr;
    return succeeded(atspi_editable_text_set_text_contents(handle_->editable, "", &error), error);
}

bool AtspiInsertFloor::insertAtCaretAndConfirm(const std::string& text)
{
    AtspiAccessible* field = handle_->accessible;
    AtspiText* readable = handle_->text;
    if (!hasState(field, ATSPI_STATE_FOCUSED) || !hasState(field, ATSPI_STATE_EDITABLE)) {
        return false;
    }
    GError* error = nullptr;
    atspi_accessible_get_process_id(field, &error);
    if (!succeeded(TRUE, error)) {
        return false;
    }
    gchar* before = atspi_text_get_text(readable, 0, -1, &error);
    if (!succeeded(before != nullptr, error)) {
        return false;
    }
    const std::string beforeText(before);
    g_free(before);
    const gint selections = atspi_text_get_n_selections(readable, &error);
    if (!succeeded(TRUE, error)) {
        return false;
    }
    gint start = -1;
    gint end = -1;
    if (selections > 0) {
        AtspiRange* range = atspi_text_get_selection(readable, 0, &error);
        if (!succeeded(range != nullptr, error)) {
            return false;
        }
        start = range->start_offset;
        end = range->end_offset;
        g_free(range);
    }
    const gint caret = atspi_text_get_caret_offset(readable, &error);
    if (!succeeded(TRUE, error)) {
        return false;
    }
    if (end <= start) {
        start = end = caret;
    } else if (!succeeded(atspi_editable_text_delete_text(handle_->editable, start, end, &error), error)) {
        return false;
    }
    if (!succeeded(atspi_editable_text_insert_text(
                       handle_->editable, start, text.c_str(), static_cast<gint>(text.size()), &error),
            error)) {
        return false;
    }
    gchar* after = atspi_text_get_text(readable, 0, -1, &error);
    if (!succeeded(after != nullptr, error)) {
        return false;
    }
    const bool changed = beforeText != after;
    g_free(after);
    return changed;
}

} // namespace InsertionBench
