#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
const QStringList& systemFamilies()
{
    static const QStringList families{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"),
                                      QStringLiteral("DejaVu Sans")};
    return families;
}
} // namespace

Font::Font(QString family, double size, bool bold)
    : m_family(std::move(family))
    , m_pointSize(size)
    , m_bold(bold)
{
}

Font Font::systemFontOfSize(double size) { return Font(QString(), size, false); }

Font Font::boldSystemFontOfSize(double size) { return Font(QString(), size, true); }

Font Font::fontWithName(const QString& family, double size) { return Font(family, size, false); }

Font Font::fontWithSize(double size) const { return Font(m_family, size, m_bold); }

QFont Font::toQFont() const
{
    QFont font;
    QStringList families = systemFamilies();
    if (!m_family.isEmpty())
        families.prepend(m_family);
    font.setFamilies(families);
    font.setPixelSize(std::max(1, int(std::lround(m_pointSize))));
    font.setBold(m_bold);
    return font;
}

double Font::lineHeight() const
{
    const QFontMetricsF metrics(toQFont());
    return std::ceil(metrics.ascent() + metrics.descent());
}

} // namespace ui
