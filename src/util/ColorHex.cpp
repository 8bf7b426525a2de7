#include "util/ColorHex.h"

#include <optional>

namespace {

std::optional<int> hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return int(u - u'0');
    if (u >= u'A' && u <= u'F')
        return int(u - u'A' + 10);
    if (u >= u'a' && u <= u'f')
        return int(u - u'a' + 10);
    return std::nullopt;
}

// The platform scanner's hexadecimal integer scan over one two-character piece: leading white
// space skipped, then the longest run of hexadecimal digits. A piece with no digit there has no
// defined value on the platform; here it makes the whole text invalid (nullopt).
std::optional<unsigned> scanHexPiece(const QString& piece)
{
    qsizetype i = 0;
    while (i < piece.size() && piece.at(i).isSpace())
        ++i;
    unsigned value = 0;
    bool any = false;
    for (; i < piece.size(); ++i) {
        const auto digit = hexDigitValue(piece.at(i));
        if (!digit)
            break;
        value = value * 16 + unsigned(*digit);
        any = true;
    }
    if (!any)
        return std::nullopt;
    return value;
}

} // namespace

ui::Color colorWithHexString(const QString& text, double alpha)
{
    QString s = text.trimmed().toUpper();
    if (s.size() < 6)
        return ui::Color::clear();
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return ui::Color::clear();

    const auto r = scanHexPiece(s.mid(0, 2));
    const auto g = scanHexPiece(s.mid(2, 2));
    const auto b = scanHexPiece(s.mid(4, 2));
    if (!r || !g || !b)
        return ui::Color::clear();
    // Single-precision division, as the platform's ((float) r / 255.0f).
    return ui::Color::fromRgb(double(float(*r) / 255.0f), double(float(*g) / 255.0f),
                              double(float(*b) / 255.0f), alpha);
}
