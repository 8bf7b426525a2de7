#pragma once

#include "platform/ui/Color.h"

#include <QString>

// UIColor(Hex): a colour from six hexadecimal digits ("333333", "#333333", "0x333333", with
// surrounding white space ignored), each component divided by 255 in single precision; any
// other text gives the clear colour. Alpha is passed through unchanged.
ui::Color colorWithHexString(const QString& text, double alpha = 1.0);
