/*
 * On construction, registers the object as the desktop services' handler for each scheme, so
 * opened URLs reach its open slot; on destruction, unregisters every one of those schemes.
 */
#include "DesktopUrlRecorder.h"

#include <QDesktopServices>

namespace halverntest {

DesktopUrlRecorder::DesktopUrlRecorder(const QStringList& schemes)
    : m_schemes(schemes)
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopUrlRecorder::~DesktopUrlRecorder()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace halverntest
