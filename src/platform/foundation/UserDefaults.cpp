/*
 * Keeps the standard defaults as one lazily made instance, whose map is read from a file holding
 * one JSON object per line, each with a "key" and a "value". Setters mark the instance dirty and
 * queue a single commit on the main queue. synchronize rewrites the whole file through QSaveFile,
 * and the destructor, resetStandard and commitPendingChanges write whatever is still pending.
 * Construction removes leftover temporary files before loading, so a partial write is never read.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<UserDefaults>& instance()
{
    // Null until the first standard(). resetStandard() destroys the instance, whose destructor
    // commits pending changes, and the next standard() builds a fresh one from the file.
    static std::unique_ptr<UserDefaults> p;
    return p;
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

UserDefaults& UserDefaults::standard()
{
    auto& p = instance();
    if (!p) {
        // The path is fixed when the instance is made. What AppHome or Bundle return later reaches
        // only an instance made after resetStandard().
        const QString file = AppHome::preferences() + QLatin1Char('/')
            + Bundle::main().bundleIdentifier() + QStringLiteral(".defaults");
        p.reset(new UserDefaults(file));
    }
    return *p;
}

void UserDefaults::resetStandard() { instance().reset(); }

void UserDefaults::commitPendingChanges()
{
    if (auto& p = instance(); p && p->m_dirty)
        p->synchronize();
}

UserDefaults::UserDefaults(const QString& path)
    : m_path(path)
{
    removeLeftoverTemporaryFiles();
    load();
}

UserDefaults::~UserDefaults()
{
    if (m_dirty)
        synchronize();
}

void UserDefaults::removeLeftoverTemporaryFiles()
{
    // An atomic write goes through a temporary file named after the file plus a random
    // suffix, beside it; a process killed before the rename leaves it there, holding
    // everything the defaults held.
    const QFileInfo target(m_path);
    const QString name = target.fileName();
    // For "x.defaults" the patterns match "x.defaults.abc" and "x.defaults-abc" but not the file
    // itself, which needs no suffix. Hidden and System widen the search to such entries too.
    const QFileInfoList leftovers = QDir(target.absolutePath())
                                        .entryInfoList({name + QStringLiteral(".*"), name + QStringLiteral("-*")},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& leftover : leftovers) {
        if (QFile::remove(leftover.absoluteFilePath()))
            qCInfo(lcPlatform).noquote() << "user defaults: removed an unfinished write" << leftover.fileName();
    }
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
        // A line that is not JSON, or whose object has no string "key", is skipped. A document
        // that is not an object gives an empty object and is skipped as well. A later line with
        // the same key overwrites an earlier one.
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
    // Only a value stored as a QString counts, so a number under the key gives an empty string
    // rather than its text.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// A missing key gives an invalid QVariant, which reads as false.
bool UserDefaults::boolForKey(const QString& key) const { return m_values.value(key).toBool(); }

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    // Storing an invalid or null value removes the key, so no null ever reaches the file.
    if (!value.isValid() || value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    m_values.insert(key, value);
    changed();
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    // Removing an absent key changes nothing and queues no commit.
    if (m_values.remove(key))
        changed();
}

void UserDefaults::changed()
{
    m_dirty = true;
    // One queued block per turn: ten setObject calls in one turn write the file once.
    if (m_commitScheduled)
        return;
    m_commitScheduled = true;
    // The commit runs when control returns to the event loop, after every change of this turn.
    // It goes through the current instance: a reset in between has committed already.
    MainQueue::async([] {
        if (auto& p = instance()) {
            p->m_commitScheduled = false;
            if (p->m_dirty)
                p->synchronize();
        }
    });
}

bool UserDefaults::synchronize()
{
    // Cleared before writing and set again on either failure, so a failed write leaves the changes
    // pending for the next commit or the destructor.
    m_dirty = false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPlatform) << "user defaults not saved:" << file.errorString();
        m_dirty = true;
        return false;
    }
    // The file being written is restricted first. The final path is restricted again once the
    // commit has renamed it.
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
        m_dirty = true;
        return false;
    }
    QFile::setPermissions(m_path, kOwnerOnly);
    // Runs only after a commit that succeeded.
    if (m_commitObserver)
        m_commitObserver();
    return true;
}

} // namespace platform
