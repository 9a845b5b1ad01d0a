#include "Platform/AtspiElement.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <signal.h>

#include "Support/Text.h"

namespace Platform {

namespace AtspiElementText {

using StateBits = AtspiElement::StateBits;
using TextUnit = AtspiElement::TextUnit;

bool contains(std::optional<StateBits> states, AtspiState state)
{
    return states && hasState(*states, state);
}

std::string camelCase(const std::string& words)
{
    std::string result;
    bool upper = true;
    for (const char c : words) {
        if (c == ' ' || c == '-' || c == '_') {
            upper = true;
        } else {
            result += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return result;
}

// Whether the text can go on the bus as a string: UTF-8 without a NUL. (Texts applications send
// are valid UTF-8 already: the bus checks them.)
bool isSendable(const std::string& text)
{
    return text.find('\0') == std::string::npos && dbus_validate_utf8(text.c_str(), nullptr) != FALSE;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view other)
{
    return text.size() == other.size() && std::equal(text.begin(), text.end(), other.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Toolkit offset → code-point offset, clamped to the text.
std::size_t toCodePoints(const std::u32string& points, long offset, TextUnit unit)
{
    if (offset <= 0) {
        return 0;
    }
    if (unit == TextUnit::codePoint) {
        return std::min(points.size(), static_cast<std::size_t>(offset));
    }
    long units = 0;
    for (std::size_t index = 0; index < points.size(); ++index) {
        if (units >= offset) {
            return index;
        }
        units += points[index] > 0xFFFF ? 2 : 1;
    }
    return points.size();
}

long toToolkit(const std::u32string& points, std::size_t codePointOffset, TextUnit unit)
{
    codePointOffset = std::min(codePointOffset, points.size());
    if (unit == TextUnit::codePoint) {
        return static_cast<long>(codePointOffset);
    }
    long units = 0;
    for (std::size_t index = 0; index < codePointOffset; ++index) {
        units += points[index] > 0xFFFF ? 2 : 1;
    }
    return units;
}

// LibreOffice names its toolkit after the desktop's (gtk with its GTK 3 plugin) but keeps the
// UTF-16 offsets of its own text model. Asked once per application.
bool isLibreOfficeName(const std::optional<std::string>& name)
{
    return name && (equalsIgnoringAsciiCase(*name, "soffice") || startsWithIgnoringAsciiCase(*name, "libreoffice"));
}

} // namespace AtspiElementText

using namespace AtspiElementText;

// A bus name belongs to one connection, hence to one process, for the bus's life, so each is asked
// of the bus once.
std::optional<pid_t> AtspiElement::processOf(const AtspiReference& object)
{
    static std::map<std::string, pid_t> known;
    if (const auto found = known.find(object.busName); found != known.end()) {
        return found->second;
    }
    AtspiCallBatch batch(object, AtspiThread::shared().callTimeoutFor(object.busName));
    const auto call = batch.getProcessId();
    batch.run();
    const auto pid = batch.unsignedInteger(call);
    if (!pid) {
        return std::nullopt;
    }
    known.emplace(object.busName, static_cast<pid_t>(*pid));
    return static_cast<pid_t>(*pid);
}

bool AtspiElement::stillFocused(std::optional<StateBits> states, std::optional<pid_t> process,
    std::optional<pid_t> activeProcess, bool processAlive)
{
    if (contains(states, AtspiState::defunct)) {
        return false;
    }
    const bool answered = states && *states != 0;
    if (answered) {
        return contains(states, AtspiState::focused) && (!activeProcess || !process || *process == *activeProcess);
    }
    return processAlive && process && activeProcess && *process == *activeProcess;
}

bool AtspiElement::isProcessAlive(pid_t process)
{
    if (process <= 0) {
        return false;
    }
    // /proc/<pid>/stat: "pid (comm) S ...", the state after the last ')'.
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (stat && std::getline(stat, line)) {
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size()) {
            return true;
        }
        const char state = line[close + 2];
        return state != 'Z' && state != 'X' && state != 'x';
    }
    if (std::ifstream("/proc/self/stat")) {
        return false; // /proc is there and the process is not
    }
    return ::kill(process, 0) == 0 || errno == EPERM;
}

std::optional<std::string> AtspiElement::role()
{
    return run([this] { return attributesFrom(lookAt(Use::read)).role; });
}

std::optional<std::string> AtspiElement::subrole()
{
    return run([this] { return subroleOf(rawRole()); });
}

std::optional<std::string> AtspiElement::value()
{
    return run([this] { return readValue(); });
}

bool AtspiElement::isValueSettable()
{
    return run([this] { return attributesFrom(lookAt(Use::read)).settable; });
}

AtspiElement::Attributes AtspiElement::attributes()
{
    {
        std::lock_guard lock(prefetchLock_);
        if (prefetched_.attributes && isFresh(prefetched_)) {
            auto read = std::move(*prefetched_.attributes);
            prefetched_.attributes.reset();
            return read;
        }
    }
    return run([this] { return attributesFrom(lookAt(Use::read)); });
}

AtspiElement::FocusLook AtspiElement::lookForFocus(Use use)
{
    FocusLook found;
    found.look = lookAt(use);
    found.process = processOf(object_);
    found.attributes = attributesFrom(found.look);
    return found;
}

void AtspiElement::keepForWrite(FocusLook&& look)
{
    std::lock_guard lock(prefetchLock_);
    prefetched_ = Prefetched { std::move(look.attributes), std::move(look.look), std::chrono::steady_clock::now() };
}

// The toolkits that count in code points answer with offsets and counts as they are: one
// round trip without the text. The others need the text to turn their units into code points,
// read in the same round trip.
std::optional<AtspiElement::Range> AtspiElement::selectedRange()
{
    return run([this]() -> std::optional<Range> {
        AtspiCallBatch batch(object_, timeoutMilliseconds());
        const auto toolkitCall = queueToolkitIfUnknown(batch);
        const bool needText = offsetsNeedText();
        ValueAndSelection calls;
        calls.selections = batch.getSelectionCount();
        calls.selection = batch.getSelection(0);
        calls.caret = batch.getCaretOffset();
        calls.value = needText ? batch.getText(0, -1) : AtspiCallBatch::none;
        batch.run();
        learnToolkitFrom(batch, toolkitCall);
        const auto selection = selectionFrom(batch, calls);
        if (!selection) {
            return std::nullopt;
        }
        if (textUnit() == TextUnit::codePoint) {
            const auto start = static_cast<std::size_t>(std::max(0L, selection->first));
            const auto end = std::max(start, static_cast<std::size_t>(std::max(0L, selection->second)));
            return Range { start, end - start };
        }
        const auto text = batch.string(calls.value);
        if (!text) {
            return std::nullopt;
        }
        const auto points = Support::Text::codePoints(*text);
        const auto unit = textUnit();
        const auto start = toCodePoints(points, selection->first, unit);
        const auto end = std::max(start, toCodePoints(points, selection->second, unit));
        return Range { start, end - start };
    });
}

std::optional<std::size_t> AtspiElement::characterCount()
{
    return run([this]() -> std::optional<std::size_t> {
        AtspiCallBatch batch(object_, timeoutMilliseconds());
        const auto toolkitCall = queueToolkitIfUnknown(batch);
        const bool needText = offsetsNeedText();
        const auto countCall = needText ? AtspiCallBatch::none : batch.getCharacterCount();
        const auto valueCall = needText ? batch.getText(0, -1) : AtspiCallBatch::none;
        batch.run();
        learnToolkitFrom(batch, toolkitCall);
        if (const auto count = batch.integer(countCall); count && *count >= 0) {
            return static_cast<std::size_t>(*count);
        }
        const auto text = needText ? batch.string(valueCall) : readValue();
        if (!text) {
            return std::nullopt;
        }
        return Support::Text::codePoints(*text).size();
    });
}

std::optional<std::string> AtspiElement::text(std::size_t location, std::size_t length)
{
    if (length == 0) {
        return std::string();
    }
    return run([this, location, length]() -> std::optional<std::string> {
        if (textUnit() == TextUnit::codePoint) {
            AtspiCallBatch batch(object_, timeoutMilliseconds());
            const auto call = batch.getText(static_cast<long>(location), static_cast<long>(location + length));
            batch.run();
            auto read = batch.string(call);
            // The toolkit cuts a range that runs past the end to the text there is.
            if (!read || Support::Text::codePoints(*read).size() != length) {
                return std::nullopt;
            }
            return read;
        }
        const auto whole = readValue();
        if (!whole) {
            return std::nullopt;
        }
        const auto points = Support::Text::codePoints(*whole);
        if (location > points.size() || length > points.size() - location) {
            return std::nullopt;
        }
        return Support::Text::utf8(std::u32string_view(points).substr(location, length));
    });
}

bool AtspiElement::setValue(std::string_view text)
{
    forgetPrefetched();
    return run([this, value = std::string(text)] {
        if (!isSendable(value) || !hasEditableTextInterface()) {
            return false;
        }
        AtspiCallBatch batch(object_, singleCallTimeout());
        const auto call = batch.setTextContents(value);
        batch.run();
        return batch.boolean(call).value_or(false);
    });
}

bool AtspiElement::setSelectedText(std::string_view text)
{
    return run([this, &text] { return replaceSelection(text, ReadBack::no).accepted; });
}

AtspiElement::SelectedTextWrite AtspiElement::writeSelectedText(std::string_view text)
{
    return run([this, &text] { return replaceSelection(text, ReadBack::yes); });
}

std::shared_ptr<DictationCore::AccessibleElement> AtspiElement::parent()
{
    return run([this]() -> std::shared_ptr<DictationCore::AccessibleElement> {
        AtspiCallBatch batch(object_, singleCallTimeout());
        const auto call = batch.getParent();
        batch.run();
        auto parent = batch.reference(call);
        if (!parent) {
            return nullptr;
        }
        return std::make_shared<AtspiElement>(std::move(*parent));
    });
}

std::vector<std::shared_ptr<DictationCore::AccessibleElement>> AtspiElement::children()
{
    return run([this] {
        std::vector<std::shared_ptr<DictationCore::AccessibleElement>> children;
        for (auto& child : atspiChildrenOf(object_, singleCallTimeout())) {
            children.push_back(std::make_shared<AtspiElement>(std::move(child)));
        }
        return children;
    });
}

std::optional<pid_t> AtspiElement::processId()
{
    return run([this] { return processOf(object_); });
}

bool AtspiElement::isSameElement(const DictationCore::AccessibleElement& other) const
{
    const auto* atspi = dynamic_cast<const AtspiElement*>(&other);
    return atspi != nullptr && atspi->key_ == key_;
}

int AtspiElement::singleCallTimeout()
{
    return AtspiThread::shared().callTimeoutFor(object_.busName);
}

std::optional<AtspiRole> AtspiElement::rawRole()
{
    if (!rawRole_) {
        AtspiCallBatch batch(object_, singleCallTimeout());
        const auto call = batch.getRole();
        batch.run();
        if (const auto role = batch.unsignedInteger(call)) {
            rawRole_ = static_cast<AtspiRole>(*role);
        }
    }
    return rawRole_;
}

AtspiElement::Look AtspiElement::lookAt(Use use)
{
    AtspiCallBatch batch(object_, timeoutMilliseconds());
    const auto statesCall = batch.getState();
    const auto roleCall = rawRole_ ? AtspiCallBatch::none : batch.getRole();
    const auto interfacesCall = interfaces_ ? AtspiCallBatch::none : batch.getInterfaces();
    // The text is asked for while it is not known whether there is any (then unanswered).
    const bool readText = use == Use::write && (!interfaces_ || interfaces_->text);
    const auto reads = readText ? queueValueAndSelection(batch) : ValueAndSelection {};
    const auto toolkitCalls = readText && !knownTextUnit() ? queueToolkit(batch) : ToolkitCalls {};
    batch.run();
    Look look;
    look.states = batch.states(statesCall);
    if (const auto role = batch.unsignedInteger(roleCall)) {
        rawRole_ = static_cast<AtspiRole>(*role);
    }
    learnInterfacesFrom(batch, interfacesCall);
    learnToolkitFrom(batch, toolkitCalls);
    if (readText && hasTextInterface()) {
        look.value = batch.string(reads.value);
        look.selection = selectionFrom(batch, reads);
    }
    return look;
}

AtspiElement::ValueAndSelection AtspiElement::queueValueAndSelection(AtspiCallBatch& batch)
{
    ValueAndSelection calls;
    calls.value = batch.getText(0, -1);
    calls.selections = batch.getSelectionCount();
    calls.selection = batch.getSelection(0);
    calls.caret = batch.getCaretOffset();
    return calls;
}

std::optional<std::pair<long, long>> AtspiElement::selectionFrom(
    const AtspiCallBatch& batch, const ValueAndSelection& calls)
{
    if (batch.integer(calls.selections).value_or(0) > 0) {
        if (const auto selected = batch.range(calls.selection); selected && selected->second > selected->first) {
            return selected;
        }
    }
    if (const auto caret = batch.integer(calls.caret)) {
        return std::pair<long, long>(*caret, *caret);
    }
    return std::nullopt;
}

AtspiElement::ToolkitCalls AtspiElement::queueToolkit(AtspiCallBatch& batch)
{
    ToolkitCalls calls;
    calls.toolkit = batch.getToolkitName();
    calls.application = batch.getApplicationName();
    return calls;
}

AtspiElement::ToolkitCalls AtspiElement::queueToolkitIfUnknown(AtspiCallBatch& batch)
{
    return knownTextUnit() ? ToolkitCalls {} : queueToolkit(batch);
}

void AtspiElement::learnToolkitFrom(const AtspiCallBatch& batch, const ToolkitCalls& calls)
{
    if (calls.toolkit != AtspiCallBatch::none) {
        learnTextUnit(batch.string(calls.toolkit), batch.string(calls.application));
    }
}

bool AtspiElement::offsetsNeedText()
{
    return !unit_ || *unit_ != TextUnit::codePoint;
}

void AtspiElement::learnInterfacesFrom(const AtspiCallBatch& batch, AtspiCallBatch::Call call)
{
    if (const auto names = batch.strings(call)) {
        const auto lists
            = [&](std::string_view name) { return std::find(names->begin(), names->end(), name) != names->end(); };
        interfaces_ = Interfaces { lists("org.a11y.atspi.Text"), lists("org.a11y.atspi.EditableText") };
    }
}

std::optional<AtspiElement::Interfaces> AtspiElement::interfaces()
{
    if (!interfaces_) {
        AtspiCallBatch batch(object_, singleCallTimeout());
        const auto call = batch.getInterfaces();
        batch.run();
        learnInterfacesFrom(batch, call);
    }
    return interfaces_;
}

bool AtspiElement::hasTextInterface()
{
    const auto known = interfaces();
    return known && known->text;
}

bool AtspiElement::hasEditableTextInterface()
{
    const auto known = interfaces();
    return known && known->editableText;
}

AtspiElement::Attributes AtspiElement::attributesFrom(const Look& look)
{
    const auto raw = rawRole();
    Attributes read;
    read.role = raw ? mappedRole(*raw, look.states) : std::nullopt;
    read.subrole = subroleOf(raw);
    read.settable = settable(look.states);
    read.terminal = raw == AtspiRole::terminal;
    // Browsers mark an <input> single-line and a <textarea> multi-line, both as entries.
    const bool entry = raw == AtspiRole::entry || raw == AtspiRole::passwordText || raw == AtspiRole::spinButton;
    read.singleLine
        = contains(look.states, AtspiState::singleLine) || (entry && !contains(look.states, AtspiState::multiLine));
    return read;
}

std::optional<std::string> AtspiElement::mappedRole(AtspiRole role, std::optional<StateBits> states)
{
    switch (role) {
    case AtspiRole::entry:
    case AtspiRole::spinButton:
    case AtspiRole::passwordText:
        return "AXTextField";
    case AtspiRole::text:
        // GTK 3 entries and Qt line edits both report the generic text role; only the
        // single-line state tells a field from an area.
        return contains(states, AtspiState::singleLine) ? "AXTextField" : "AXTextArea";
    case AtspiRole::terminal:
        return "AXTextArea";
    case AtspiRole::paragraph:
        if (contains(states, AtspiState::editable)) {
            return "AXTextArea";
        }
        break;
    case AtspiRole::comboBox:
        return "AXComboBox";
    case AtspiRole::documentWeb:
        return "AXWebArea";
    case AtspiRole::pushButton:
        return "AXButton";
    case AtspiRole::panel:
    case AtspiRole::section:
        return "AXGroup";
    default:
        break;
    }
    return "AX" + camelCase(atspiRoleName(static_cast<std::uint32_t>(role)));
}

std::optional<std::string> AtspiElement::subroleOf(std::optional<AtspiRole> role)
{
    if (role == AtspiRole::passwordText) {
        return "AXSecureTextField";
    }
    return std::nullopt;
}

bool AtspiElement::settable(std::optional<StateBits> states)
{
    return contains(states, AtspiState::editable) && hasEditableTextInterface();
}

bool AtspiElement::isFresh(const Prefetched& prefetched)
{
    return std::chrono::steady_clock::now() - prefetched.at <= prefetchLife;
}

std::optional<AtspiElement::Prefetched> AtspiElement::takePrefetched()
{
    std::lock_guard lock(prefetchLock_);
    std::optional<Prefetched> taken;
    if (prefetched_.look.value && isFresh(prefetched_)) {
        taken = std::move(prefetched_);
    }
    prefetched_ = {};
    return taken;
}

void AtspiElement::forgetPrefetched()
{
    std::lock_guard lock(prefetchLock_);
    prefetched_ = {};
}

AtspiElement::SelectedTextWrite AtspiElement::writeText(std::string_view text, const InsertionPoint& point)
{
    return run([this, &text, &point] { return replaceSelection(text, ReadBack::yes, &point); });
}

AtspiElement::SelectedTextWrite AtspiElement::replaceSelection(
    std::string_view text, ReadBack readBack, const InsertionPoint* point)
{
    SelectedTextWrite write;
    auto prefetched = takePrefetched();
    const std::string insert(text);
    if (!isSendable(insert)) {
        return write;
    }
    const auto unit = textUnit();
    AtspiCallBatch batch(object_, timeoutMilliseconds());
    std::optional<std::pair<long, long>> selection;
    if (prefetched) {
        write.before = std::move(prefetched->look.value);
        selection = prefetched->look.selection;
    } else {
        const auto reads = queueValueAndSelection(batch);
        batch.run();
        write.before = batch.string(reads.value);
        selection = selectionFrom(batch, reads);
    }
    if (!write.before) {
        return write;
    }
    // Offsets are recomputed from code points so that neither end lies past the text.
    const auto points = Support::Text::codePoints(*write.before);
    std::size_t start = points.size();
    std::size_t end = points.size();
    if (point != nullptr && *write.before == point->expectedValue) {
        start = end = std::min(point->offset, points.size());
    } else if (selection) {
        start = toCodePoints(points, selection->first, unit);
        end = std::max(start, toCodePoints(points, selection->second, unit));
    }
    write.insertedAt = start;
    if (end > start) {
        // The insert goes out only once the selection is gone.
        const auto deleteCall = batch.deleteText(toToolkit(points, start, unit), toToolkit(points, end, unit));
        batch.run();
        if (!batch.boolean(deleteCall).value_or(false)) {
            return write;
        }
    }
    if (insert.empty()) {
        write.accepted = true;
        if (readBack == ReadBack::yes) {
            write.after = readValue();
        }
        return write;
    }
    const auto inserted = Support::Text::codePoints(insert);
    const long length
        = unit == TextUnit::utf16 ? toToolkit(inserted, inserted.size(), unit) : static_cast<long>(insert.size());
    const auto insertCall = batch.insertText(toToolkit(points, start, unit), insert, length);
    const auto afterCall = readBack == ReadBack::yes ? batch.getText(0, -1) : AtspiCallBatch::none;
    batch.run();
    const auto reply = batch.boolean(insertCall);
    write.accepted = reply.value_or(false);
    write.answered = reply.has_value() || !batch.timedOut(insertCall);
    if (write.accepted) {
        write.after = batch.string(afterCall);
    }
    return write;
}

std::optional<std::string> AtspiElement::readValue()
{
    if (!hasTextInterface()) {
        return std::nullopt;
    }
    // One round trip: an end offset of -1 means the end of the text to GTK and Qt alike.
    AtspiCallBatch batch(object_, singleCallTimeout());
    const auto call = batch.getText(0, -1);
    batch.run();
    return batch.string(call);
}

std::optional<std::pair<long, long>> AtspiElement::readSelection()
{
    if (!hasTextInterface()) {
        return std::nullopt;
    }
    AtspiCallBatch batch(object_, singleCallTimeout());
    ValueAndSelection calls;
    calls.selections = batch.getSelectionCount();
    calls.selection = batch.getSelection(0);
    calls.caret = batch.getCaretOffset();
    batch.run();
    return selectionFrom(batch, calls);
}

std::optional<TextUnit> AtspiElement::knownTextUnit()
{
    if (!unit_) {
        const auto& units = unitsByApplication();
        if (const auto found = units.find(object_.busName); found != units.end()) {
            unit_ = found->second;
        }
    }
    return unit_;
}

void AtspiElement::learnTextUnit(
    const std::optional<std::string>& toolkit, const std::optional<std::string>& application)
{
    // The application's name comes with the toolkit's: a call of its own for it can wait out its
    // timeout more than once on a busy desktop, before the first write into the application.
    if (toolkit && startsWithIgnoringAsciiCase(*toolkit, "qt")) {
        unit_ = TextUnit::utf16;
    } else if (toolkit && isLibreOfficeName(application ? application : applicationName())) {
        unit_ = TextUnit::utf16WithByteLengths;
    } else {
        unit_ = TextUnit::codePoint;
    }
    if (toolkit) {
        unitsByApplication()[object_.busName] = *unit_;
    }
}

TextUnit AtspiElement::textUnit()
{
    if (!knownTextUnit()) {
        AtspiCallBatch batch(object_, timeoutMilliseconds());
        const auto toolkitCalls = queueToolkit(batch);
        batch.run();
        learnTextUnit(batch.string(toolkitCalls.toolkit), batch.string(toolkitCalls.application));
    }
    return *unit_;
}

std::optional<std::string> AtspiElement::applicationName()
{
    AtspiCallBatch batch(object_.application(), singleCallTimeout());
    const auto call = batch.getApplicationName();
    batch.run();
    return batch.string(call);
}

std::map<std::string, TextUnit>& AtspiElement::unitsByApplication()
{
    static std::map<std::string, TextUnit> units;
    return units;
}

} // namespace Platform
