#include "app/AppMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine shares its OpenGL contexts; this must precede the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvern"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    return runApplication(QApplication::arguments().mid(1));
}
