#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace platform {

// The standard user defaults: keys with property-list values (texts, numbers, booleans, lists,
// dictionaries), kept in a file under Library/Preferences. Changes are committed once per turn of
// the main event loop, so that a sequence of changes made in one turn never reaches the disk
// half-done; the application's life cycle commits at once (resign active, background,
// terminate). A commit is atomic (a crash mid-write leaves the old file) and readable by its
// owner only; temporary files that a killed commit left behind are removed at the next start.
// One line per key, so a damaged line costs only its own key.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets the in-memory copy (after committing what is pending); the next standard() reads
    // the file again (a restart).
    static void resetStandard();
    // Commits the standard defaults now when they hold uncommitted changes.
    static void commitPendingChanges();
    ~UserDefaults();

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    QVariantMap dictionaryRepresentation() const { return m_values; }

    // Writes the file now.
    bool synchronize();
    bool hasPendingChanges() const { return m_dirty; }
    QString filePath() const { return m_path; }
    // Called after every commit that reached the disk (tests watch what is written).
    void setCommitObserver(std::function<void()> observer) { m_commitObserver = std::move(observer); }

private:
    explicit UserDefaults(const QString& path);
    void load();
    void removeLeftoverTemporaryFiles();
    void changed();

    QString m_path;
    QVariantMap m_values;
    bool m_dirty = false;
    bool m_commitScheduled = false;
    std::function<void()> m_commitObserver;
};

} // namespace platform
