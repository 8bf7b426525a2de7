#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

namespace kit {

// Fills an object's properties from a dictionary by equal names. A text property takes a
// number as its decimal text; keys without a property of their name are ignored, and
// properties without a key stay as they were (absent).
class DictionaryMapper {
public:
    // false when `value` is not a dictionary (nothing is changed then).
    static bool fill(QObject& object, const QVariant& value);

    // A new T filled from `value`, or null when `value` is not a dictionary.
    template <typename T>
    static std::shared_ptr<T> objectWithKeyValues(const QVariant& value)
    {
        if (value.typeId() != QMetaType::QVariantMap)
            return nullptr;
        auto object = std::make_shared<T>();
        fill(*object, value);
        return object;
    }
};

} // namespace kit
