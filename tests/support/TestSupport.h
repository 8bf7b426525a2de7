#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

namespace backend {
class Server;
}

namespace halverntest {

// A fresh application home for one test: its own folder, fresh user defaults and a fresh
// session store; the clock is hand-driven unless told otherwise.
class AppSandbox {
public:
    explicit AppSandbox(bool manualClock = true);
    ~AppSandbox();
    QString home() const { return m_dir.path(); }

    // Lays a property list "name.plist" holding `value` (lists, dictionaries and texts) over
    // the bundle's own, for the rest of this sandbox's life.
    void overlayPropertyList(const QString& name, const QVariant& value);

    // A restart of the process as far as stored state goes: defaults and session are read anew.
    static void restart();

private:
    QTemporaryDir m_dir;
};

// The stand-in back end, in-process on a free loopback port, with the app's base URLs pointed
// at it.
class BackendFixture {
public:
    explicit BackendFixture(bool demoContent = true);
    ~BackendFixture();
    backend::Server& server() { return *m_server; }
    backend::Server* operator->() { return m_server.get(); }

private:
    std::unique_ptr<backend::Server> m_server;
};

// The process-wide platform objects back to a fresh state: the application and its recorded
// requests, the outside service clients and their call log, the keyboard helper's settings,
// the device's system version and the screen's size (width x height in points).
void resetPlatform(double screenWidth = 375, double screenHeight = 667);

// Signs a user in as the account screens do: stores the user object and tells the session.
void signIn(const QVariantMap& user);

} // namespace halverntest
