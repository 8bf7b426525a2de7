// The stand-in back end as a program: serves on loopback until it is killed.
#include "Server.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Pictures are drawn with text, which needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvern-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in REST back end of the Halvern app."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("8686"));
    const QCommandLineOption databaseOption(QStringLiteral("database"), QStringLiteral("SQLite file of the store."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption noDemoOption(QStringLiteral("no-demo"), QStringLiteral("Start without demo content."));
    const QCommandLineOption recordOption(QStringLiteral("record"),
                                          QStringLiteral("Keep a record of the most recent requests."));
    parser.addOptions({portOption, databaseOption, noDemoOption, recordOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    QString database = parser.value(databaseOption);
    if (database.isEmpty()) {
        database = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                       .filePath(QStringLiteral("backend.sqlite"));
    }

    backend::Server::Options options;
    options.databasePath = database;
    options.demoContent = !parser.isSet(noDemoOption);
    options.recordRequests = parser.isSet(recordOption);
    backend::Server server(options);
    if (!server.store().isOpen()) {
        std::fprintf(stderr, "cannot open the store at %s\n", qPrintable(database));
        return 1;
    }
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on port %u\n", port);
        return 1;
    }
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
