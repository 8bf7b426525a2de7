#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform::services {

// The description of what an object store holds: a named, versioned list of entity names,
// read from a JSON model file in the bundle ({"name", "version", "entities": [...]}).
class ObjectStoreModel {
public:
    // The bundle resource "name.type"; null, with a warning, when missing or unreadable.
    static std::shared_ptr<ObjectStoreModel> load(const QString& bundleName, const QString& type);
    static std::shared_ptr<ObjectStoreModel> fromJson(const QByteArray& json);

    QString name() const { return m_name; }
    int version() const { return m_version; }
    QStringList entityNames() const { return m_entities; }

private:
    QString m_name;
    int m_version = 0;
    QStringList m_entities;
};

} // namespace platform::services
