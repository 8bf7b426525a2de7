#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<UserDefaults>& instance()
{
    static std::unique_ptr<UserDefaults> p;
    return p;
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

UserDefaults& UserDefaults::standard()
{
    auto& p = instance();
    if (!p) {
        const QString file = AppHome::preferences() + QLatin1Char('/')
            + Bundle::main().bundleIdentifier() + QStringLiteral(".defaults");
        p.reset(new UserDefaults(file));
    }
    return *p;
}

void UserDefaults::resetStandard() { instance().reset(); }

UserDefaults::UserDefaults(const QString& path)
    : m_path(path)
{
    load();
}

void UserDefaults::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "user defaults unreadable:" << file.errorString();
        return;
    }
    int damaged = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        const QJsonObject entry = doc.object();
        if (error.error != QJsonParseError::NoError || !entry.value(QStringLiteral("key")).isString()) {
            ++damaged;
            continue;
        }
        m_values.insert(entry.value(QStringLiteral("key")).toString(),
                        entry.value(QStringLiteral("value")).toVariant());
    }
    if (damaged)
        qCWarning(lcPlatform) << "user defaults: skipped" << damaged << "damaged entries";
}

QVariant UserDefaults::objectForKey(const QString& key) const { return m_values.value(key); }

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = m_values.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool UserDefaults::boolForKey(const QString& key) const { return m_values.value(key).toBool(); }

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    m_values.insert(key, value);
    synchronize();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    if (m_values.remove(key))
        synchronize();
}

bool UserDefaults::synchronize()
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform) << "user defaults not saved:" << file.errorString();
        return false;
    }
    file.setPermissions(kOwnerOnly);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        QJsonObject entry;
        entry.insert(QStringLiteral("key"), it.key());
        entry.insert(QStringLiteral("value"), QJsonValue::fromVariant(it.value()));
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        file.write("\n");
    }
    if (!file.commit()) {
        qCWarning(lcPlatform) << "user defaults not saved:" << file.errorString();
        return false;
    }
    QFile::setPermissions(m_path, kOwnerOnly);
    return true;
}

} // namespace platform
