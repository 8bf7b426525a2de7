#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace platform {

// A dictionary that keeps its keys in the order they were first inserted, as a property list
// lists them; for the lists whose display order is their key order.
class OrderedDictionary {
public:
    // Appends the key, or replaces the value of a key already present in place.
    void insert(const QString& key, const QVariant& value);

    QStringList keys() const;
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<std::pair<QString, QVariant>> m_entries;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::OrderedDictionary)
