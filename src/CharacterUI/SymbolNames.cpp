#include "CharacterUI/SymbolNames.h"

#include <array>

namespace CharacterUI::SymbolNames {

namespace {

constexpr std::array table {
    SymbolName { "arrow.down.circle", 0xf181, "arrow_circle_down", std::nullopt },
    SymbolName { "arrow.up.forward.app", 0xe89e, "open_in_new", std::nullopt },
    SymbolName { "arrow.uturn.backward", 0xe166, "undo", std::nullopt },
    SymbolName { "bolt.fill", 0xea0b, "bolt", std::nullopt },
    SymbolName { "bubble.left.and.bubble.right", 0xe0bf, "forum", std::nullopt },
    SymbolName { "calendar", 0xe878, "event", std::nullopt },
    SymbolName { "checkmark", 0xe5ca, "check", std::nullopt },
    SymbolName { "checkmark.circle.fill", 0xe86c, "check_circle", GhostSymbol::checkmarkCircleFill },
    SymbolName { "chevron.left.forwardslash.chevron.right", 0xe86f, "code", std::nullopt },
    SymbolName { "chevron.up", 0xe5ce, "expand_less", std::nullopt },
    SymbolName { "doc.on.clipboard", 0xe14f, "content_paste", std::nullopt },
    SymbolName { "doc.text", 0xe873, "description", std::nullopt },
    SymbolName { "ellipsis.bubble", 0xe0cb, "chat_bubble_outline", std::nullopt },
    SymbolName { "envelope", 0xe0e1, "mail_outline", std::nullopt },
    SymbolName { "exclamationmark.icloud", 0xe2c1, "cloud_off", std::nullopt },
    // The notice of a library that could not be opened.
    SymbolName { "externaldrive.badge.exclamationmark", 0xe1db, "storage", std::nullopt },
    SymbolName { "keyboard", 0xe312, "keyboard", std::nullopt },
    SymbolName { "list.clipboard", 0xe85d, "assignment", std::nullopt },
    SymbolName { "mic.slash", 0xe02b, "mic_off", std::nullopt },
    SymbolName { "minus", 0xe15b, "remove", std::nullopt },
    SymbolName { "number", 0xe9ef, "tag", std::nullopt },
    SymbolName { "note.text", 0xe26c, "notes", std::nullopt },
    SymbolName { "pause.fill", 0xe034, "pause", GhostSymbol::pauseFill },
    SymbolName { "person.crop.circle.badge.exclamationmark", 0xe853, "account_circle", std::nullopt },
    SymbolName { "rectangle.on.rectangle.slash", 0xe99d, "desktop_access_disabled", std::nullopt },
    SymbolName { "sparkles", 0xe65f, "auto_awesome", std::nullopt },
    SymbolName { "speaker.slash", 0xe04f, "volume_off", std::nullopt },
    SymbolName { "square.and.arrow.down", 0xe2c4, "file_download", std::nullopt },
    SymbolName { "square.and.pencil", 0xe745, "edit_note", GhostSymbol::squareAndPencil },
    SymbolName { "stop.fill", 0xe047, "stop", GhostSymbol::stopFill },
    SymbolName { "wand.and.stars", 0xe663, "auto_fix_high", std::nullopt },
    SymbolName { "waveform", 0xe1b8, "graphic_eq", std::nullopt },
    SymbolName { "xmark", 0xe5cd, "close", std::nullopt },
    SymbolName { "doc.on.doc", 0xe14d, "content_copy", std::nullopt },
    SymbolName { "text.cursor", 0xe262, "text_fields", std::nullopt },
    // The hub's sections, its search field, navigation and the update pill.
    SymbolName { "bubble.left.fill", 0xe0ca, "chat_bubble", std::nullopt },
    SymbolName { "books.vertical", 0xe02f, "library_books", std::nullopt },
    SymbolName { "phone", 0xe0cd, "phone", std::nullopt },
    SymbolName { "slider.horizontal.3", 0xe429, "tune", std::nullopt },
    SymbolName { "character.book.closed", 0xea19, "menu_book", std::nullopt },
    SymbolName { "gearshape", 0xe8b8, "settings", std::nullopt },
    SymbolName { "magnifyingglass", 0xe8b6, "search", std::nullopt },
    SymbolName { "xmark.circle.fill", 0xe5c9, "cancel", std::nullopt },
    SymbolName { "arrow.right", 0xe5c8, "arrow_forward", std::nullopt },
    SymbolName { "chevron.left", 0xe5cb, "chevron_left", std::nullopt },
    SymbolName { "chevron.right", 0xe5cc, "chevron_right", std::nullopt },
    SymbolName { "chevron.down", 0xe5cf, "expand_more", std::nullopt },
    SymbolName { "arrow.up.circle.fill", 0xf182, "arrow_circle_up", std::nullopt },
    SymbolName { "plus", 0xe145, "add", std::nullopt },
    // The settings page's sections.
    SymbolName { "person.crop.circle", 0xe853, "account_circle", std::nullopt },
    SymbolName { "globe", 0xe80b, "public", std::nullopt },
    SymbolName { "command", 0xe312, "keyboard", std::nullopt },
    SymbolName { "mic", 0xe029, "mic", std::nullopt },
    SymbolName { "hand.raised", 0xe925, "pan_tool", std::nullopt },
    SymbolName { "info.circle", 0xe88e, "info", std::nullopt },
    // The dictionary page's entry rows.
    SymbolName { "star", 0xe83a, "star_border", std::nullopt },
    SymbolName { "star.fill", 0xe838, "star", std::nullopt },
    SymbolName { "pencil", 0xe3c9, "edit", std::nullopt },
    SymbolName { "trash", 0xe872, "delete", std::nullopt },
    // The room, its cards, the naming card and the missions board.
    SymbolName { "party.popper.fill", 0xea65, "celebration", std::nullopt },
    SymbolName { "dice", 0xeb40, "casino", std::nullopt },
    SymbolName { "lock.fill", 0xe897, "lock", std::nullopt },
    // The font has one pin, drawn filled: the board tells a pinned mission by its colour.
    SymbolName { "pin", 0xf10d, "push_pin", std::nullopt },
    SymbolName { "pin.fill", 0xf10d, "push_pin", std::nullopt },
    SymbolName { "square.and.arrow.up", 0xe6b8, "ios_share", std::nullopt },
    SymbolName { "lightbulb.fill", 0xe0f0, "lightbulb", std::nullopt },
    // The calls page's record button and failure notice.
    SymbolName { "mic.badge.plus", 0xe029, "mic", std::nullopt },
    SymbolName { "exclamationmark.triangle.fill", 0xe002, "warning", std::nullopt },
    // The call page's tabs, moments, retry and delete.
    SymbolName { "checkmark.seal.fill", 0xe8e8, "verified", std::nullopt },
    SymbolName { "target", 0xe55c, "gps_fixed", std::nullopt },
    SymbolName { "flag.fill", 0xe153, "flag", std::nullopt },
    SymbolName { "checklist", 0xe6b1, "checklist", std::nullopt },
    SymbolName { "text.quote", 0xe244, "format_quote", std::nullopt },
    SymbolName { "text.alignleft", 0xe236, "format_align_left", std::nullopt },
    SymbolName { "square", 0xe835, "check_box_outline_blank", std::nullopt },
    SymbolName { "arrow.clockwise", 0xe5d5, "refresh", std::nullopt },
    // The assistant page's workspaces and menus.
    // The assistant page's workspaces and menus (its pencil is the room's).
    SymbolName { "folder.fill", 0xe2c7, "folder", std::nullopt },
    SymbolName { "folder", 0xe2c8, "folder_open", std::nullopt },
    SymbolName { "folder.badge.plus", 0xe2cc, "create_new_folder", std::nullopt },
    SymbolName { "chevron.up.chevron.down", 0xe5d7, "unfold_more", std::nullopt },
    SymbolName { "tray.full", 0xe169, "all_inbox", std::nullopt },
    SymbolName { "tray", 0xe156, "inbox", std::nullopt },
    SymbolName { "eye", 0xe8f4, "visibility", std::nullopt },
    SymbolName { "eye.slash", 0xe8f5, "visibility_off", std::nullopt },
    SymbolName { "play.fill", 0xe037, "play_arrow", std::nullopt },
    SymbolName { "exclamationmark.triangle", 0xe002, "warning", std::nullopt },
    SymbolName { "circle", 0xe836, "radio_button_unchecked", std::nullopt },
    // The room, its cards, the naming card and the missions board.
    // The font has one pin, drawn filled: the board tells a pinned mission by its colour.
    // The modes page: the built-in modes and lenses, and the application chips.
    SymbolName { "bolt", 0xea0b, "bolt", std::nullopt },
    SymbolName { "person.2", 0xe7fb, "people", std::nullopt },
    SymbolName { "person.3", 0xf233, "groups", std::nullopt },
    SymbolName { "chart.line.uptrend.xyaxis", 0xe8e5, "trending_up", std::nullopt },
    SymbolName { "questionmark.bubble", 0xe94c, "contact_support", std::nullopt },
    SymbolName { "person.text.rectangle", 0xe85e, "assignment_ind", std::nullopt },
    SymbolName { "app.fill", 0xe5c3, "apps", std::nullopt },
    SymbolName { "plus.square.on.square", 0xe02e, "library_add", std::nullopt },
    SymbolName { "text.book.closed", 0xe865, "book", std::nullopt },
    // The channel page: the agenda's Meet switch and its new-meeting entry.
    SymbolName { "video.fill", 0xe04b, "videocam", std::nullopt },
    SymbolName { "plus.circle", 0xe148, "add_circle_outline", std::nullopt },
    // The channel settings tab: its rail.
    SymbolName { "square.grid.2x2", 0xe8f0, "view_module", std::nullopt },
    SymbolName { "camera.aperture", 0xe3af, "camera", std::nullopt },
    SymbolName { "doc.text.magnifyingglass", 0xe880, "find_in_page", std::nullopt },
    // The record-for-channel sheet.
    SymbolName { "record.circle", 0xe837, "radio_button_checked", std::nullopt },
    // A channel's Tasks tab: the cards' and person cards' menus, and an unassigned avatar.
    SymbolName { "ellipsis", 0xe5d3, "more_horiz", std::nullopt },
    SymbolName { "person.crop.circle.badge.plus", 0xe7fe, "person_add", std::nullopt },
    // The Reports tab's chosen report type.
    SymbolName { "largecircle.fill.circle", 0xe837, "radio_button_checked", std::nullopt },
    // The channel's Calls tab.
    SymbolName { "circle.dotted", 0xef64, "pending", std::nullopt },
    SymbolName { "arrow.triangle.2.circlepath", 0xe627, "sync", std::nullopt },
    SymbolName { "person.wave.2", 0xe91f, "record_voice_over", std::nullopt },
    SymbolName { "clock.badge.questionmark", 0xe8b5, "schedule", std::nullopt },
    // The chat's user avatar, the first-run tour's talk button and the account page's link.
    SymbolName { "person.fill", 0xe7fd, "person", std::nullopt },
    SymbolName { "mic.fill", 0xe029, "mic", std::nullopt },
    SymbolName { "arrow.up.right", 0xf1e1, "north_east", std::nullopt },
    // The share offer of a call to a session, and the pin of an undo that failed.
    SymbolName { "arrow.triangle.merge", 0xe252, "merge_type", std::nullopt },
    SymbolName { "arrow.uturn.backward.circle", 0xe166, "undo", std::nullopt },
    // The assistant's action cards: the event's add and the e-mail's send.
    SymbolName { "calendar.badge.plus", 0xe742, "edit_calendar", std::nullopt },
    SymbolName { "paperplane.fill", 0xe163, "send", std::nullopt },
};

} // namespace

std::optional<SymbolName> named(std::string_view name)
{
    for (const auto& entry : table) {
        if (entry.name == name) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace CharacterUI::SymbolNames
