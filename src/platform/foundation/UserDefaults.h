#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// The standard user defaults: keys with property-list values (texts, numbers, booleans, lists,
// dictionaries), kept in a file under Library/Preferences. Every change is written at once,
// atomically (a crash mid-write leaves the old file) and readable by its owner only. One line
// per key, so a damaged line costs only its own key.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets the in-memory copy; the next standard() reads the file again (a restart).
    static void resetStandard();

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    QVariantMap dictionaryRepresentation() const { return m_values; }

    bool synchronize();
    QString filePath() const { return m_path; }

private:
    explicit UserDefaults(const QString& path);
    void load();

    QString m_path;
    QVariantMap m_values;
};

} // namespace platform
