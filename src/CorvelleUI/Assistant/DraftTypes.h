#pragma once

#include <vector>

#include <QMetaType>
#include <QVariant>

#include "Store/ChatRecords.h"
#include "ZibboCore/ActionDrafts.h"

// The drafts of a reply as QML carries them: a QVariant holding the ZibboCore struct itself,
// whose `id` is the draft id the reply view made (message id, "#", block position).
Q_DECLARE_METATYPE(ZibboCore::EmailDraft)
Q_DECLARE_METATYPE(ZibboCore::EventDraft)
Q_DECLARE_METATYPE(std::vector<Store::ZibboSource>)

namespace CorvelleUI {

// The recordings a reply cites, for the grounded-recipient check, from what a view holds: a
// QVariant of `std::vector<Store::ZibboSource>`, a list of recording ids, or a list of objects
// or maps with an "id". Anything else is no sources.
std::vector<Store::ZibboSource> citedSourcesFrom(const QVariant& value);

} // namespace CorvelleUI
