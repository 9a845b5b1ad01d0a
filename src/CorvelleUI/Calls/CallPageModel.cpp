#include "CorvelleUI/Calls/CallPageModel.h"

#include <algorithm>

#include "CallPipeline/LiveNote.h"
#include "CorvelleUI/Calls/CallRecap.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

QString callPageText(const std::string& text)
{
    return QString::fromStdString(text);
}

QStringList callPageLines(const std::string& transcript)
{
    QStringList lines;
    for (const auto& line : CallRecap::timedLines(transcript))
        lines.append(callPageText(line.text));
    return lines;
}

} // namespace

CallTopics::CallTopics()
    : HubListModel({ "label", "symbol", "tint", "kind", "title", "body", "bulleted", "hero", "checkbox", "items" })
{
}

CallPageModel::CallPageModel(QObject* parent)
    : QObject(parent)
    , topics_(new CallTopics())
{
    topics_->setParent(this);
    const CallPageSource source {
        .call = [this]() -> const CallItem* { return call_ ? &*call_ : nullptr; },
        .calls = [this]() -> CallsViewModel* { return calls_; },
    };
    recapMail_ = new CallRecapMail(source, this);
    connect(this, &CallPageModel::callChanged, recapMail_, &CallRecapMail::availableChanged);
    followUp_ = new CallFollowUp(source, this);
}

void CallPageModel::setCalls(CallsViewModel* calls)
{
    if (calls == calls_)
        return;
    calls_ = calls;
    follow();
    Q_EMIT sourceChanged();
}

void CallPageModel::setCallID(const QString& callID)
{
    if (callID == callID_)
        return;
    callID_ = callID;
    refresh();
    Q_EMIT sourceChanged();
}

void CallPageModel::follow()
{
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    if (calls_) {
        auto* rows = calls_->calls();
        // Any change of the rows may be a change of this call; `refresh` finds out.
        connections_ << connect(rows, &QAbstractItemModel::dataChanged, this, &CallPageModel::refresh)
                     << connect(rows, &QAbstractItemModel::rowsInserted, this, &CallPageModel::refresh)
                     << connect(rows, &QAbstractItemModel::rowsRemoved, this, &CallPageModel::refresh)
                     << connect(rows, &QAbstractItemModel::rowsMoved, this, &CallPageModel::refresh)
                     << connect(rows, &QAbstractItemModel::modelReset, this, &CallPageModel::refresh);
    }
    refresh();
}

void CallPageModel::refresh()
{
    const auto item = calls_ && !callID_.isEmpty() ? calls_->call(callID_) : std::nullopt;
    const bool present = item.has_value();
    if (!present) {
        if (present_) {
            present_ = false;
            Q_EMIT callChanged();
        }
        return;
    }
    if (present_ && call_ == item)
        return;
    present_ = true;
    derive(*item);
}

void CallPageModel::derive(const CallItem& item)
{
    ++derivations_;
    call_ = item;
    const auto lenses = calls_ ? calls_->actions.lenses() : std::vector<AppCore::CallLens> {};
    lensName_ = callPageText(CallRecap::lensDisplayName(item.lensID, lenses));
    hasShareTargets_ = calls_ && calls_->actions.shareTargets && !calls_->actions.shareTargets().empty();

    QList<HubListRow> topics;
    for (const auto& section : CallRecap::recapSections(item.summary)) {
        const auto style = CallRecap::sectionStyle(section.title);
        QStringList items;
        for (const auto& entry : CallRecap::bodyItems(section.body))
            items.append(callPageText(CallRecap::stripBulletMarker(entry)));
        topics.append({ section.title.empty() ? QStringLiteral("summary") : callPageText(section.title),
            { callPageText(CallRecap::tabLabel(section.title)), callPageText(style.icon), callPageText(style.tint),
                QStringLiteral("recap"), callPageText(section.title), callPageText(section.body), style.bulleted,
                style.hero, style.checkbox, items } });
    }
    std::vector<std::int64_t> highlights = item.highlights.value_or(std::vector<std::int64_t> {});
    std::sort(highlights.begin(), highlights.end());
    const auto fixedTopic = [](const char* id, const char* label, const char* icon, const char* tint,
                                const char* kind) {
        return HubListRow { QString::fromUtf8(id),
            { QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(tint), QString::fromUtf8(kind),
                QString(), QString(), false, false, false, QStringList() } };
    };
    if (!highlights.empty())
        topics.append(fixedTopic("moments", "Moments", "star.fill", "starGold", "moments"));
    // Live notes show when they read as a note with at least one block.
    const auto liveNote = CallPipeline::LiveNote::parse(item.liveNotes.value_or(""));
    liveNoteLines_.clear();
    for (const auto& block : liveNote.blocks) {
        liveNoteLines_.append(QVariantMap { { QStringLiteral("isHeader"), true },
            { QStringLiteral("text"), callPageText(std::string(CallPipeline::title(block.section))) },
            { QStringLiteral("stamp"), QString() } });
        for (const auto& bullet : block.bullets)
            liveNoteLines_.append(QVariantMap { { QStringLiteral("isHeader"), false },
                { QStringLiteral("text"), callPageText(bullet.text()) },
                { QStringLiteral("stamp"),
                    bullet.refSeconds ? callPageText(CallPipeline::LiveNote::stamp(*bullet.refSeconds)) : QString() } });
    }
    if (!liveNote.isEmpty())
        topics.append(fixedTopic("livenotes", "Live notes", "sparkles", "accentBright", "liveNotes"));
    topics.append(fixedTopic("transcript", "Transcript", "text.alignleft", "textSecondary", "transcript"));
    topics.append(fixedTopic("notes", "Notes", "note.text", "accentBright", "notes"));
    topics_->setRows(std::move(topics));

    moments_.clear();
    // Moments of the same millisecond are one moment.
    highlights.erase(std::unique(highlights.begin(), highlights.end()), highlights.end());
    for (const auto millis : highlights) {
        moments_.append(QVariantMap { { QStringLiteral("millis"), QVariant::fromValue<qint64>(millis) },
            { QStringLiteral("stamp"), callPageText(CallRecap::momentStamp(millis)) },
            { QStringLiteral("excerpt"), callPageText(CallRecap::excerpt(millis, item.transcript)) } });
    }
    transcriptLines_ = callPageLines(item.transcript);
    rawTranscriptLines_ = CallRecap::hasDistinctRaw(item.rawTranscript, item.transcript)
        ? callPageLines(*item.rawTranscript)
        : QStringList();
    noteLines_.clear();
    for (const auto& line : CallRecap::noteLines(Support::Text::trimmed(item.notes.value_or(""))))
        noteLines_.append(QVariantMap {
            { QStringLiteral("text"), callPageText(line.text) }, { QStringLiteral("isExpansion"), line.isExpansion } });
    copiedText_ = callPageText(CallRecap::copiedText(item.summary, item.transcript));
    Q_EMIT callChanged();
}

QString CallPageModel::title() const
{
    return call_ ? callPageText(call_->title) : QString();
}

QString CallPageModel::dateLabel() const
{
    return call_ ? callPageText(call_->dateLabel) : QString();
}

QString CallPageModel::durationLabel() const
{
    return call_ ? callPageText(call_->durationLabel) : QString();
}

QString CallPageModel::liveNotes() const
{
    return call_ && call_->liveNotes ? callPageText(*call_->liveNotes) : QString();
}

void CallPageModel::copyRecap() const
{
    if (call_ && calls_ && calls_->actions.copyText)
        calls_->actions.copyText(copiedText_.toStdString());
}

QVariantList CallPageModel::lensMenu() const
{
    QVariantList menu;
    const auto own = call_ ? call_->lensID : std::nullopt;
    menu.append(QVariantMap { { QStringLiteral("id"), QString() }, { QStringLiteral("name"), QStringLiteral("Standard") },
        { QStringLiteral("checked"), !own.has_value() } });
    if (!calls_)
        return menu;
    for (const auto& lens : calls_->actions.lenses()) {
        menu.append(QVariantMap { { QStringLiteral("id"), callPageText(lens.id) },
            { QStringLiteral("name"), callPageText(lens.name) }, { QStringLiteral("checked"), own == lens.id } });
    }
    return menu;
}

void CallPageModel::chooseLens(const QString& lensID) const
{
    if (!call_ || !calls_)
        return;
    const auto chosen = lensID.isEmpty() ? std::nullopt : std::optional(lensID.toStdString());
    if (chosen == call_->lensID)
        return;
    if (calls_->actions.onReanalyze)
        calls_->actions.onReanalyze(call_->id, chosen);
}

void CallPageModel::retry() const
{
    if (call_ && calls_)
        calls_->retry(callPageText(call_->id));
}

QVariantList CallPageModel::shareMenu() const
{
    QVariantList menu;
    if (!calls_ || !calls_->actions.shareTargets)
        return menu;
    for (const auto& target : calls_->actions.shareTargets()) {
        QVariantList types;
        for (const auto& type : target.types) {
            const auto title = type.emoji ? *type.emoji + " " + type.name : type.name;
            types.append(QVariantMap { { QStringLiteral("typeID"), callPageText(type.typeID.value_or("")) },
                { QStringLiteral("title"), callPageText(title) } });
        }
        menu.append(QVariantMap { { QStringLiteral("channelID"), callPageText(target.channelID) },
            { QStringLiteral("title"), callPageText("#" + target.channelName) }, { QStringLiteral("types"), types } });
    }
    return menu;
}

void CallPageModel::share(const QString& channelID, const QString& typeID) const
{
    if (!call_ || !calls_)
        return;
    calls_->shareOffer()->share(
        call_->id, channelID.toStdString(), typeID.isEmpty() ? std::nullopt : std::optional(typeID.toStdString()));
}

void CallPageModel::deleteCall() const
{
    if (call_ && calls_)
        calls_->deleteCall(callPageText(call_->id));
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library),
// with its follow-up and recap mail.
#include "moc_CallPageModel.cpp"
