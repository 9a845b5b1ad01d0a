#include "CorvelleUI/Assistant/ActionCardModel.h"

#include <utility>

#include <QStringList>

#include "CorvelleUI/Assistant/ZibboDrafts.h"

namespace CorvelleUI {

ActionCardModel::ActionCardModel(
    const std::string& draftId, const char* headerTitle, const char* headerSymbol, ZibboDrafts& drafts)
    : QObject(&drafts)
    , drafts_(drafts)
    , draftId_(QString::fromStdString(draftId))
    , headerTitle_(QString::fromUtf8(headerTitle))
    , headerSymbol_(QString::fromUtf8(headerSymbol))
{
    connect(&drafts_, &ZibboDrafts::committedActionIDsChanged, this, [this] { refresh(); });
    connect(&drafts_, &ZibboDrafts::selfEmailChanged, this, [this] { refresh(); });
}

void ActionCardModel::setCitedSources(const QVariant& sources)
{
    citedSourcesValue_ = sources;
    Q_EMIT citedSourcesChanged();
    std::vector<Store::ZibboSource> read = citedSourcesFrom(sources);
    if (read == citedSources_)
        return;
    citedSources_ = std::move(read);
    checkGrounding();
    refresh();
}

void ActionCardModel::dismiss()
{
    drafts_.dismissAction(draftId_);
}

bool ActionCardModel::settle(bool succeeded, const char* failureText)
{
    const QString error = succeeded ? QString() : QString::fromUtf8(failureText);
    if (error != errorText_) {
        errorText_ = error;
        Q_EMIT errorTextChanged();
    }
    return succeeded;
}

bool ActionCardModel::provenanceIs(
    const ZibboCore::DraftProvenance& provenance, const char* key, std::string_view value)
{
    auto found = provenance.find(key);
    return found != provenance.end() && found->second == value;
}

bool ActionCardModel::claimsGrounding(const ZibboCore::DraftProvenance& provenance, const char* key)
{
    auto found = provenance.find(key);
    return found != provenance.end() && found->second.starts_with(ZibboCore::DraftGrounding::groundedPrefix);
}

std::vector<std::string> ActionCardModel::withOwnAddress(const std::vector<std::string>& entries) const
{
    const std::optional<std::string>& ownAddress = drafts_.selfEmail();
    std::vector<std::string> replaced;
    for (const std::string& entry : entries) {
        if (entry != "me")
            replaced.push_back(entry);
        else if (ownAddress)
            replaced.push_back(*ownAddress);
    }
    return replaced;
}

QString ActionCardModel::joined(const std::vector<std::string>& entries)
{
    QStringList parts;
    for (const std::string& entry : entries)
        parts.append(QString::fromStdString(entry));
    return parts.join(QStringLiteral(", "));
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ActionCardModel.cpp"
