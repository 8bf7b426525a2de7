/*
 * Finds bundle resources, preferring a file in the overlay folder over the compiled-in ":/bundle/"
 * copy, and turns property lists into Qt variants. Parsing first screens the raw bytes with
 * BinaryPlistKeys, then lets libplist build a node tree, converts that tree recursively and frees
 * it. The inOrder flag is passed down the recursion, so every nested dictionary becomes an
 * OrderedDictionary when it is set, not just the root. Missing, empty or unparsable input gives an
 * invalid QVariant.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/BinaryPlistKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OrderedDictionary.h"

#include <QDateTime>
#include <QFile>

#include <plist/plist.h>

#include <cstdlib>

namespace platform {

namespace {

// Node types not handled below fall to the default case and become an invalid variant.
QVariant toVariant(plist_t node, bool inOrder)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return bool(v);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qlonglong(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        // Read with its length: a string may hold NUL characters.
        uint64_t length = 0;
        const char* v = plist_get_string_ptr(node, &length);
        // Without the explicit length the text would stop at the first NUL.
        return v ? QString::fromUtf8(v, qsizetype(length)) : QString();
    }
    case PLIST_DATA: {
        char* v = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &v, &length);
        QByteArray d(v, qsizetype(length));
        // The library hands out a heap copy; QByteArray has already copied the bytes, so that copy
        // is released here.
        std::free(v);
        return d;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Property-list dates count from 2001-01-01.
        return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(qint64(sec) * 1000 + usec / 1000);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i), inOrder));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        OrderedDictionary ordered;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // The iterator yields a null key once the dictionary is exhausted. Each key and the
            // iterator itself are heap copies that must be freed.
            if (!key)
                break;
            if (inOrder)
                ordered.insert(QString::fromUtf8(key), toVariant(value, inOrder));
            else
                map.insert(QString::fromUtf8(key), toVariant(value, inOrder));
            std::free(key);
        }
        std::free(it);
        if (inOrder)
            return QVariant::fromValue(ordered);
        return map;
    }
    default:
        return {};
    }
}

} // namespace

Bundle& Bundle::main()
{
    static Bundle bundle;
    return bundle;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    // Rejects empty names and any name containing "..", so a name cannot climb out of the overlay
    // folder or the bundle root.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    if (!m_overlayFolder.isEmpty()) {
        const QString overlay = m_overlayFolder + QLatin1Char('/') + file;
        // The overlay is checked first so that its file replaces the bundle's file of the same
        // name.
        if (QFile::exists(overlay))
            return overlay;
    }
    const QString path = QStringLiteral(":/bundle/") + file;
    return QFile::exists(path) ? path : QString();
}

QByteArray Bundle::dataForResource(const QString& name, const QString& type) const
{
    const QString path = pathForResource(name, type);
    if (path.isEmpty())
        return {};
    QFile file(path);
    // A file that cannot be opened is reported as empty, the same as a missing one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace {

QVariant parse(const QByteArray& data, bool inOrder)
{
    // This screen must run before plist_from_memory sees the bytes.
    if (BinaryPlistKeys::anyHoldsNul(data)) {
        qCWarning(lcPlatform) << "property list refused: a dictionary key holds a NUL character";
        return {};
    }
    plist_t root = nullptr;
    // A parse failure leaves root null, which is reported as an invalid variant.
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return {};
    // The whole tree is converted before it is freed, because toVariant reads straight from the
    // nodes.
    QVariant result = toVariant(root, inOrder);
    plist_free(root);
    return result;
}

QByteArray propertyListData(const Bundle& bundle, const QString& name)
{
    const QByteArray data = bundle.dataForResource(name, QStringLiteral("plist"));
    // Also warns for a file that exists but is empty; callers then skip parsing altogether.
    if (data.isEmpty())
        qCWarning(lcPlatform) << "no property list" << name;
    return data;
}

} // namespace

QVariant Bundle::propertyList(const QString& name) const
{
    const QByteArray data = propertyListData(*this, name);
    return data.isEmpty() ? QVariant() : parsePropertyList(data);
}

QVariant Bundle::parsePropertyList(const QByteArray& data) { return parse(data, false); }

QVariant Bundle::propertyListInOrder(const QString& name) const
{
    const QByteArray data = propertyListData(*this, name);
    return data.isEmpty() ? QVariant() : parsePropertyListInOrder(data);
}

QVariant Bundle::parsePropertyListInOrder(const QByteArray& data) { return parse(data, true); }

} // namespace platform
