/*
 * Builds a console line for an item from the fields that hold a value, as "name = value" pairs
 * joined by "; ". For example, a set targetUrl "u" and title "T" give "<MainvcModel: targetUrl =
 * u; title = T>".
 */
#include "model/MainvcModel.h"

#include <QStringList>

QString MainvcModel::description() const
{
    const std::pair<const char*, const QString*> fields[] = {
        {"pictureUrl", &m_pictureUrl},   {"targetUrl", &m_targetUrl},       {"title", &m_title},
        {"remarks", &m_remarks},         {"articleID", &m_articleID},       {"introduction", &m_introduction},
        {"isCollection", &m_isCollection}, {"ArcticleTitle", &m_arcticleTitle}, {"targUrl", &m_targUrl},
        {"BGImageUrl", &m_bgImageUrl},
    };
    QStringList parts;
    for (const auto& [name, value] : fields) {
        // isNull, not isEmpty: a field set to the empty text is still listed, as "name = ".
        if (!value->isNull())
            parts << QStringLiteral("%1 = %2").arg(QLatin1String(name), *value);
    }
    return QStringLiteral("<MainvcModel: %1>").arg(parts.join(QStringLiteral("; ")));
}
