#pragma once

#include <QFont>
#include <QString>

namespace ui {

// A font by point size. The size is kept exactly as given; drawing rounds it to whole pixels
// (one point is one pixel of the window). The system font is a CJK-capable sans serif so that
// Chinese and Latin text share one face.
class Font {
public:
    Font() = default;

    static Font systemFontOfSize(double size);
    static Font boldSystemFontOfSize(double size);
    // A named family; an unknown family falls back to the system font's face.
    static Font fontWithName(const QString& family, double size);

    double pointSize() const { return m_pointSize; }
    bool isBold() const { return m_bold; }
    QString familyName() const { return m_family; }
    Font fontWithSize(double size) const;

    // Height of one line of text: ascent plus descent.
    double lineHeight() const;
    QFont toQFont() const;

    bool operator==(const Font&) const = default;

private:
    Font(QString family, double size, bool bold);

    QString m_family;
    double m_pointSize = 17.0;
    bool m_bold = false;
};

} // namespace ui
