#pragma once

#include <QByteArray>
#include <QString>

namespace ui {

// The platform's description of a byte buffer: lower-case hex in groups of four bytes
// separated by spaces, between angle brackets ("<0a1b2c3d 4e5f>"; "<>" when empty).
QString dataDescription(const QByteArray& data);

} // namespace ui
