#include "CorvelleApp/Updates/VantorUpdateEngine.h"

#include "CorvelleApp/Updates/UpdateChecker.h"
#include "Support/AsyncFlow.h"
#include "Support/MainQueue.h"
#include "Support/Text.h"

namespace CorvelleApp {

bool VantorUpdateEngine::shouldEnable(const std::optional<std::string>& disableVariable,
    const std::optional<std::string>& manifestURL, const std::optional<std::string>& publicKey, bool perUserInstall)
{
    if (disableVariable) {
        std::string value = *disableVariable;
        const auto first = value.find_first_not_of(" \t");
        const auto last = value.find_last_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        value = Support::Text::lowercased(value);
        if (value == "1" || value == "true" || value == "yes") {
            return false;
        }
    }
    if (!publicKey || !UpdateSignature::decodePublicKey(*publicKey)) {
        return false;
    }
    if (!manifestURL) {
        return false;
    }
    const auto url = Support::Url::parse(*manifestURL);
    if (!url || !UpdateChecker::isAcceptableDownloadURL(*url)) {
        return false;
    }
    return perUserInstall;
}

std::shared_ptr<VantorUpdateEngine> VantorUpdateEngine::create(Dependencies dependencies)
{
    return std::shared_ptr<VantorUpdateEngine>(new VantorUpdateEngine(std::move(dependencies)));
}

VantorUpdateEngine::VantorUpdateEngine(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , installer_(std::make_shared<UpdateInstaller>(dependencies_.installer))
{
}

void VantorUpdateEngine::log(const std::string& line) const
{
    if (dependencies_.log) {
        dependencies_.log(line);
    }
}

void VantorUpdateEngine::install(const Support::Url& page)
{
    fallbackPage_ = page;
    if (!start()) {
        fallback("start");
        return;
    }
    const bool inProgress = sessionInProgress_;
    if (dependencies_.notify) {
        dependencies_.notify(updatingNotice, noticeSymbol);
    }
    if (inProgress) {
        log("vantor path=install status=in-progress");
        return;
    }
    log("vantor path=install status=begin");
    sessionInProgress_ = true;
    session_ = Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue)
                   .runWeakly(
                       weak_from_this(), [installer = installer_](std::stop_token stop) { return installer->run(stop); },
                       [](VantorUpdateEngine& self, const UpdateInstaller::Outcome& outcome) { self.finish(outcome); });
}

bool VantorUpdateEngine::start()
{
    if (started_) {
        return true;
    }
    if (!installer_->prepare()) {
        log("vantor path=start status=" + std::to_string(UpdateFailure::stagingFailed));
        return false;
    }
    started_ = true;
    log("vantor path=start status=ok");
    return true;
}

void VantorUpdateEngine::fallback(const std::string& reason)
{
    if (!fallbackPage_) {
        return;
    }
    const Support::Url page = *fallbackPage_;
    fallbackPage_.reset();
    log("vantor path=fallback status=" + reason);
    if (dependencies_.notify) {
        dependencies_.notify(fallbackNotice, noticeSymbol);
    }
    if (dependencies_.openPage) {
        dependencies_.openPage(page);
    }
}

void VantorUpdateEngine::finish(const UpdateInstaller::Outcome& outcome)
{
    sessionInProgress_ = false;
    if (!outcome.version) {
        fallback(outcome.reason);
        return;
    }
    // From here on nothing falls back: the new version is in place.
    fallbackPage_.reset();
    log("vantor path=install status=installing");
    if (dependencies_.relaunch) {
        dependencies_.relaunch(outcome.binary);
    }
}

void VantorUpdateEngine::waitForSession() const
{
    session_.wait();
}

UpdateActionRouter::UpdateActionRouter(Actions actions)
    : actions_(std::move(actions))
{
}

void UpdateActionRouter::open(const Support::Url& url) const
{
    if (actions_.isEnabled && actions_.isEnabled() && actions_.isUpdateURL && actions_.isUpdateURL(url)) {
        if (actions_.beginInstall) {
            actions_.beginInstall(url);
        }
        return;
    }
    if (actions_.openInBrowser) {
        actions_.openInBrowser(url);
    }
}

} // namespace CorvelleApp
