#include "app/AppMain.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    // The web engine shares its OpenGL contexts; this must precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A short console by default: warnings and errors. The detailed lines (requests and replies
    // among them) come back through QT_LOGGING_RULES, which takes precedence over these rules.
    // The web engine prints its start-up parameters as info lines; those are detail too.
    QLoggingCategory::setFilterRules(QStringLiteral(
        "halvern.*.debug=false\nhalvern.*.info=false\nqt.webenginecontext.info=false"));
    QApplication::setApplicationName(QStringLiteral("Halvern"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    return runApplication(QApplication::arguments().mid(1));
}
