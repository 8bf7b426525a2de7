/*
 * Writes dictionary entries into the writable properties declared by the object's own class,
 * matching them by name. Properties inherited from base classes lie below propertyOffset and are
 * never touched.
 */
#include "platform/kit/DictionaryMapper.h"

#include "platform/foundation/Json.h"

#include <QMetaProperty>

namespace kit {

bool DictionaryMapper::fill(QObject& object, const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap dic = value.toMap();
    const QMetaObject* meta = object.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const auto it = dic.constFind(QString::fromLatin1(property.name()));
        if (it == dic.constEnd() || !property.isWritable())
            continue;
        if (property.metaType().id() == QMetaType::QString) {
            QString text = platform::json::textValue(it.value());
            // A key whose text value is null still becomes an empty string, so it differs from a
            // key that is absent.
            if (text.isNull())
                text = QLatin1String("");  // present but empty: not absent
            property.write(&object, text);
        } else {
            property.write(&object, it.value());
        }
    }
    return true;
}

} // namespace kit
