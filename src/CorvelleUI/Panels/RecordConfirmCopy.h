#pragma once

#include <optional>
#include <string>

namespace CorvelleUI {

// Which question the record confirmation asks.
enum class RecordConfirmKind {
    start, // whether to start recording
    stop, // whether to stop the running recording
};

// "start" / "stop".
std::string toString(RecordConfirmKind kind);

// The record confirmation's texts. The names are put in verbatim: no trimming or quoting.
namespace RecordConfirmCopy {

// No name: "Record system audio?"; a name, even an empty one: "Record <name> call?".
std::string startTitle(const std::optional<std::string>& appName);
// "<name> will capture both sides of the audio."
std::string startBody(const std::string& ghostName);
inline constexpr const char* stopTitle = "Stop recording?";
// "<name> will wrap up and write your recap."
std::string stopBody(const std::string& ghostName);
inline constexpr const char* stopPrimary = "Stop";
inline constexpr const char* stopSecondary = "Keep recording";
inline constexpr const char* startCaption = "READY TO RECORD";
inline constexpr const char* stopCaption = "RECORDING";

// What the balloon shows for one kind: its caption, title, body and two buttons with their
// accessible names.
struct Texts {
    std::string caption;
    std::string title;
    std::string body;
    std::string primary;
    std::string primaryAccessibleName;
    std::string secondary;
    std::string secondaryAccessibleName;
    bool operator==(const Texts&) const = default;
};
Texts texts(RecordConfirmKind kind, const std::optional<std::string>& appName, const std::string& ghostName);

} // namespace RecordConfirmCopy

} // namespace CorvelleUI
