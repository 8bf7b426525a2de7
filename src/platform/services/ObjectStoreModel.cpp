/*
 * Builds an object-store model from JSON. load fetches the bundle resource and passes its bytes to
 * fromJson, which needs a JSON object with a non-empty "name" and returns null otherwise.
 */
#include "platform/services/ObjectStoreModel.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace platform::services {

std::shared_ptr<ObjectStoreModel> ObjectStoreModel::load(const QString& bundleName, const QString& type)
{
    const QByteArray data = Bundle::main().dataForResource(bundleName, type);
    // Empty data skips parsing and gets the same warning as unparsable data.
    auto model = data.isEmpty() ? nullptr : fromJson(data);
    if (!model)
        qCWarning(lcServices) << "object store: no usable model" << bundleName << type;
    return model;
}

std::shared_ptr<ObjectStoreModel> ObjectStoreModel::fromJson(const QByteArray& json)
{
    const QVariant root = json::parse(json);
    if (!json::isObject(root))
        return nullptr;
    const QVariantMap object = json::objectValue(root);
    const QString name = json::textValue(object.value(QStringLiteral("name")));
    if (name.isEmpty())
        return nullptr;

    auto model = std::make_shared<ObjectStoreModel>();
    model->m_name = name;
    // Only the name is checked. Version and entity entries are taken as the json helpers convert
    // them, with no check on their types.
    model->m_version = int(json::integerValue(object.value(QStringLiteral("version"))));
    for (const QVariant& entity : json::arrayValue(object.value(QStringLiteral("entities"))))
        model->m_entities.append(json::textValue(entity));
    return model;
}

} // namespace platform::services
