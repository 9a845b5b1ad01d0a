#include "CorvelleUI/Assistant/ZibboTranscript.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Assistant/ZibboChatRows.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "ZibboCore/ZibboMarkdown.h"

namespace CorvelleUI {

// What the work on the executor reaches the transcript through: gone with the instance, so that
// a late page or a late export failure lands nowhere. Each page of older messages asked for is a
// new generation.
struct ZibboTranscript::Lifetime {
    ZibboTranscript* transcript = nullptr;
    Support::Generation older;
};

namespace {

struct OlderPage {
    std::vector<Store::ZibboMessage> messages;
    std::optional<std::string> failure;
};

} // namespace

ZibboTranscript::ZibboTranscript(const ZibboServices& services, Hooks hooks, QObject* parent)
    : QObject(parent)
    , services_(services)
    , hooks_(std::move(hooks))
    , lifetime_(std::make_shared<Lifetime>(Lifetime { this, {} }))
{
}

ZibboTranscript::~ZibboTranscript() = default;

void ZibboTranscript::setMessages(std::vector<Store::ZibboMessage> messages)
{
    const auto change = [&] {
        messages_ = std::move(messages);
        const auto now = services_.now ? services_.now() : Support::Date::now();
        const auto calendar = services_.calendar ? services_.calendar() : Support::Calendar::current();
        rows_.setRows(ZibboChatRows::makeChatRows(messages_, now, calendar), calendar);
    };
    if (hooks_.changingMessages) {
        hooks_.changingMessages(change);
    } else {
        change();
    }
}

void ZibboTranscript::adoptConversation(const std::string& id)
{
    for (auto& message : messages_) {
        if (message.conversationID.empty()) {
            message.conversationID = id;
        }
    }
}

void ZibboTranscript::setHasOlderMessages(bool older)
{
    if (older == hasOlderMessages_) {
        return;
    }
    hasOlderMessages_ = older;
    Q_EMIT hasOlderMessagesChanged();
}

void ZibboTranscript::forgetOlderLoad()
{
    lifetime_->older.next();
    loadingOlder_ = false;
}

void ZibboTranscript::loadOlderMessages()
{
    const auto selected = hooks_.selectedID ? hooks_.selectedID() : std::nullopt;
    if (!hasOlderMessages_ || loadingOlder_ || !selected || messages_.empty() || !services_.executor
        || !services_.mainQueue || !services_.loadMessagePage) {
        return;
    }
    loadingOlder_ = true;
    const std::string id = *selected;
    const Store::ChatPageCursor before { messages_.front().createdAt, messages_.front().id };
    Support::AsyncFlow(services_.executor, services_.mainQueue)
        .runLatest(
            lifetime_, &Lifetime::older,
            [id, before, load = services_.loadMessagePage](std::stop_token) {
                OlderPage page;
                try {
                    page.messages = load(id, before, messagePageSize);
                } catch (const std::exception& error) {
                    page.failure = error.what();
                }
                return page;
            },
            [id, before](Lifetime& lifetime, OlderPage page) {
                auto& transcript = *lifetime.transcript;
                transcript.loadingOlder_ = false;
                const auto selectedNow = transcript.hooks_.selectedID ? transcript.hooks_.selectedID() : std::nullopt;
                if (selectedNow != id || transcript.messages_.empty() || transcript.messages_.front().id != before.id) {
                    return;
                }
                if (page.failure) {
                    Support::Log::error(
                        "Corvelle assistant: older messages not loaded conversation={} reason={}", id, *page.failure);
                    return;
                }
                transcript.setHasOlderMessages(static_cast<std::int64_t>(page.messages.size()) == messagePageSize);
                auto messages = std::move(page.messages);
                messages.insert(messages.end(), transcript.messages_.begin(), transcript.messages_.end());
                transcript.setMessages(std::move(messages));
            });
}

const Store::ZibboMessage* ZibboTranscript::find(const QString& messageID) const
{
    const auto id = messageID.toStdString();
    const auto found = std::find_if(
        messages_.begin(), messages_.end(), [&](const Store::ZibboMessage& message) { return message.id == id; });
    return found == messages_.end() ? nullptr : &*found;
}

bool ZibboTranscript::copyMessage(const QString& messageID)
{
    const auto* found = find(messageID);
    if (!found || !services_.copyText) {
        return false;
    }
    return services_.copyText(found->content);
}

void ZibboTranscript::openSource(const QString& messageID, int index)
{
    const auto* found = find(messageID);
    if (!found || index < 0 || static_cast<std::size_t>(index) >= found->sources.size() || !services_.onOpenSource) {
        return;
    }
    services_.onOpenSource(found->sources[static_cast<std::size_t>(index)]);
}

QString ZibboTranscript::exportFileName() const
{
    const auto title = hooks_.selectedTitle ? hooks_.selectedTitle() : std::string();
    return QString::fromStdString(ZibboCore::ZibboExport::fileName(title) + ".md");
}

bool ZibboTranscript::exportConversation(const QUrl& file)
{
    if (!file.isLocalFile()) {
        Support::Log::error("Corvelle assistant: export refused reason=not a local file");
        return false;
    }
    if (!services_.exportTo) {
        Support::Log::error("Corvelle assistant: export failed reason=no file writer");
        return false;
    }
    // The file is written off the UI thread; a failure comes back as exportFailed.
    const auto failed = [path = file.toLocalFile().toStdString()](Lifetime& lifetime, const std::string& reason) {
        Support::Log::error("Corvelle assistant: export failed path={} reason={}", path, reason);
        Q_EMIT lifetime.transcript->exportFailed();
    };
    const auto title = hooks_.selectedTitle ? hooks_.selectedTitle() : std::string();
    Support::AsyncFlow(services_.executor, services_.mainQueue)
        .attempt(
            std::weak_ptr<Lifetime>(lifetime_),
            [exportTo = services_.exportTo, path = file.toLocalFile().toStdString(),
                text = ZibboCore::ZibboExport::markdown(title, messages_)](
                std::stop_token) { return exportTo(path, text); },
            [failed](Lifetime& lifetime, const std::optional<std::string>& failure) {
                if (failure)
                    failed(lifetime, *failure);
            },
            [failed](Lifetime& lifetime, const std::exception& error) { failed(lifetime, error.what()); });
    return true;
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboTranscript.cpp"
