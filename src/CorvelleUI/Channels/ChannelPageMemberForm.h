#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelPageViewModel;

// The page header's form that adds a member by e-mail address: the address typed, the failure
// of the last try and the try under way. The address is looked up, its owner noted with it and
// added unless already a member. Made by the page, which it belongs to. UI thread.
class ChannelPageMemberForm final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ emailText WRITE setEmailText NOTIFY emailChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool isAdding READ isAdding NOTIFY isAddingChanged)

public:
    ChannelPageMemberForm(ChannelContext& context, ChannelPageViewModel& page);

    const std::string& email() const { return email_; }
    const std::optional<std::string>& error() const { return error_; }
    bool isAdding() const { return isAdding_; }
    void setEmail(std::string email);

    Q_INVOKABLE void add();

Q_SIGNALS:
    void emailChanged();
    void errorChanged();
    void isAddingChanged();

private:
    QString emailText() const { return QString::fromStdString(email_); }
    void setEmailText(const QString& text) { setEmail(text.toStdString()); }
    QString errorText() const { return QString::fromStdString(error_.value_or(std::string())); }
    void setError(std::optional<std::string> error);
    void setIsAdding(bool adding);
    void addProfile(const ChannelsKit::ProfileLookup& profile);

    ChannelContext& context_;
    ChannelPageViewModel& page_;
    std::string email_;
    std::optional<std::string> error_;
    bool isAdding_ = false;
    Support::OwnerToken alive_;
};

} // namespace CorvelleUI
