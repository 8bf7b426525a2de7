/*
 * Runs a per-second count-down on a button by keeping its state in the button's associated values
 * under three string keys. countDownWithTimeInterval stores the seconds, disables the button and
 * registers a display link on the main run loop that calls countDown every 60 frames. Each
 * countDown step decrements the stored time and writes the filled format as the disabled-state
 * title. At zero or below it drops the link and enables the button. The button must be owned by a
 * shared_ptr, since the link captures one from shared_from_this.
 */
#include "platform/ui/ButtonCountDown.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/DisplayLink.h"

#include <any>
#include <cmath>

namespace ui {

namespace {

const std::string kDisplayLinkKey = "countDown.displayLink";
const std::string kLeaveTimeKey = "countDown.leaveTime";
const std::string kFormatKey = "countDown.format";
const QString kDefaultFormat = QStringLiteral("剩余%d秒");
// One tick a second on a 60 Hz display.
constexpr int kFramesPerTick = 60;

// A missing key or a value of another type yields the fallback, since the pointer form of any_cast
// returns null for both.
template <typename T>
T valueOr(const Button& button, const std::string& key, T fallback)
{
    const std::any value = button.associatedValue(key);
    if (const T* v = std::any_cast<T>(&value))
        return *v;
    return fallback;
}

} // namespace

QString fillCountDownFormat(const QString& format, long long value)
{
    // Only the integer placeholders a count-down format uses; nothing else is interpreted.
    static const QStringList placeholders{QStringLiteral("%lld"), QStringLiteral("%ld"), QStringLiteral("%li"),
                                          QStringLiteral("%d"), QStringLiteral("%i")};
    QString result;
    bool filled = false;
    // Scans once, left to right. "%%" is always consumed as a literal percent before any
    // placeholder is tried, and only the first placeholder is filled. With "%d s %d%%" and 5 the
    // result is "5 s %d%"; with "%%d" it is "%d".
    for (qsizetype i = 0; i < format.size();) {
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i += 2;
            continue;
        }
        bool matched = false;
        if (!filled) {
            for (const QString& p : placeholders) {
                if (format.mid(i, p.size()) == p) {
                    result += QString::number(value);
                    i += p.size();
                    filled = matched = true;
                    break;
                }
            }
        }
        if (!matched)
            result += format.at(i++);
    }
    return result;
}

QString countDownFormat(const Button& button) { return valueOr(button, kFormatKey, QString()); }

void setCountDownFormat(Button& button, const QString& format)
{
    // A null format removes the key, so the next step installs the default again. An empty format
    // is stored and gives an empty title.
    button.setAssociatedValue(kFormatKey, format.isNull() ? std::any() : std::any(format));
}

std::shared_ptr<DisplayLink> displayLink(const Button& button)
{
    return valueOr(button, kDisplayLinkKey, std::shared_ptr<DisplayLink>());
}

void setDisplayLink(Button& button, std::shared_ptr<DisplayLink> link)
{
    button.setAssociatedValue(kDisplayLinkKey, link ? std::any(std::move(link)) : std::any());
}

double leaveTime(const Button& button) { return valueOr(button, kLeaveTimeKey, 0.0); }

void setLeaveTime(Button& button, double seconds) { button.setAssociatedValue(kLeaveTimeKey, seconds); }

void countDownWithTimeInterval(Button& button, double seconds)
{
    // Only one tick source per button: the newest count-down replaces a running one.
    if (auto running = displayLink(button)) {
        running->invalidate();
        setDisplayLink(button, nullptr);
    }
    setLeaveTime(button, seconds);
    button.setEnabled(false);
    auto strong = std::static_pointer_cast<Button>(button.shared_from_this());
    // The closure holds the button strongly while the button holds the link, so neither is freed
    // until the link is cleared. countDown clears it at zero, and a restart clears it first.
    auto link = DisplayLink::create([strong](DisplayLink&) { countDown(*strong); });
    setDisplayLink(button, link);
    link->setFrameInterval(kFramesPerTick);
    link->addToRunLoop(platform::RunLoop::main(), platform::RunLoopMode::Common);
}

void countDown(Button& button)
{
    const double remaining = leaveTime(button) - 1;
    setLeaveTime(button, remaining);
    QString format = countDownFormat(button);
    if (format.isNull()) {
        format = kDefaultFormat;
        setCountDownFormat(button, format);
    }
    // The title goes to the disabled state only, matching the disabled button. trunc shows 2.5 as
    // 2 and the final -0.5 as 0. Once enabled, the button falls back to its other titles, while
    // this one stays stored.
    button.setTitle(fillCountDownFormat(format, static_cast<long long>(std::trunc(remaining))), ControlState::Disabled);
    // A count-down that does not start from whole seconds ends below zero rather than never.
    if (remaining <= 0) {
        if (auto link = displayLink(button)) {
            link->invalidate();
            setDisplayLink(button, nullptr);
        }
        button.setEnabled(true);
    }
}

} // namespace ui
