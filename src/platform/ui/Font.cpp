#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QHash>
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

// Fonts are drawn on the main thread only; building a QFont with its family list and measuring
// it is far dearer than looking it up, and an app uses a handful of faces and sizes.
struct ResolvedFont {
    QFont font;
    double lineHeight = 0;
};

const ResolvedFont& resolve(const QString& family, double pointSize, bool bold)
{
    static QHash<QString, ResolvedFont> cache;
    const int pixels = std::max(1, int(std::lround(pointSize)));
    const QString key = family + QLatin1Char('\x1f') + QString::number(pixels) + (bold ? u'b' : u'r');
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    ResolvedFont resolved;
    QStringList families = systemFamilies();
    if (!family.isEmpty())
        families.prepend(family);
    resolved.font.setFamilies(families);
    resolved.font.setPixelSize(pixels);
    resolved.font.setBold(bold);
    const QFontMetricsF metrics(resolved.font);
    resolved.lineHeight = std::ceil(metrics.ascent() + metrics.descent());
    return *cache.insert(key, resolved);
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

QFont Font::toQFont() const { return resolve(m_family, m_pointSize, m_bold).font; }

double Font::lineHeight() const { return resolve(m_family, m_pointSize, m_bold).lineHeight; }

} // namespace ui
