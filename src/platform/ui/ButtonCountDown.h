#pragma once

#include <QString>

#include <memory>

namespace ui {

class Button;
class DisplayLink;

// A count-down on a button (the SMS-code button): the button is disabled and its
// disabled-state title counts the remaining seconds, once a second, until it reaches zero and
// the button is enabled again. The values live on the button as associated values; the tick
// source keeps the button alive until the count-down ends.

// Starts (or restarts) a count-down of `seconds`; a running one is stopped first.
void countDownWithTimeInterval(Button& button, double seconds);
// One step; called by the tick source.
void countDown(Button& button);

// The title format with one integer placeholder ("%d"); "剩余%d秒" once the first step ran
// without one.
QString countDownFormat(const Button& button);
void setCountDownFormat(Button& button, const QString& format);

std::shared_ptr<DisplayLink> displayLink(const Button& button);
void setDisplayLink(Button& button, std::shared_ptr<DisplayLink> link);
double leaveTime(const Button& button);
void setLeaveTime(Button& button, double seconds);

// The format with its integer placeholder filled ("%%" gives "%").
QString fillCountDownFormat(const QString& format, long long value);

} // namespace ui
