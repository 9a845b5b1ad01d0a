#include "CorvelleUI/Assistant/DraftTypes.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace CorvelleUI {

namespace {

QString idOf(const QVariant& item)
{
    if (item.typeId() == QMetaType::QString)
        return item.toString();
    if (item.canConvert<QVariantMap>())
        return item.toMap().value(QStringLiteral("id")).toString();
    if (auto* object = item.value<QObject*>())
        return object->property("id").toString();
    return {};
}

} // namespace

std::vector<Store::ZibboSource> citedSourcesFrom(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<std::vector<Store::ZibboSource>>())
        return value.value<std::vector<Store::ZibboSource>>();
    std::vector<Store::ZibboSource> sources;
    if (!value.canConvert<QVariantList>())
        return sources;
    for (const QVariant& item : value.toList()) {
        const QString id = idOf(item);
        if (!id.isEmpty())
            sources.push_back(Store::ZibboSource { .id = id.toStdString(), .kind = {}, .title = {}, .date = {} });
    }
    return sources;
}

} // namespace CorvelleUI
