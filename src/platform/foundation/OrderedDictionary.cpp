/*
 * Stores key-value pairs in a list, in the order each key was first inserted. Each lookup and each
 * insert is a linear scan over the keys, so a key appears at most once and a replaced value keeps
 * its position.
 */
#include "platform/foundation/OrderedDictionary.h"

namespace platform {

void OrderedDictionary::insert(const QString& key, const QVariant& value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({key, value});
}

QStringList OrderedDictionary::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.append(entry.first);
    return result;
}

QVariant OrderedDictionary::value(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // A missing key gives an invalid QVariant.
    return {};
}

bool OrderedDictionary::contains(const QString& key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key)
            return true;
    }
    return false;
}

} // namespace platform
