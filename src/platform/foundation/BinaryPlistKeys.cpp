#include "platform/foundation/BinaryPlistKeys.h"

#include <QSet>

namespace platform {

namespace {

constexpr qint64 kHeaderSize = 8;
constexpr qint64 kTrailerSize = 32;

// A big-endian unsigned integer of `size` bytes at `at`; false when it does not lie inside `end`.
bool readUInt(const QByteArray& data, quint64 at, quint64 size, quint64 end, quint64& value)
{
    if (size < 1 || size > 8 || at > end || size > end - at)
        return false;
    value = 0;
    for (quint64 i = 0; i < size; ++i)
        value = (value << 8) | quint8(data[qsizetype(at + i)]);
    return true;
}

// The element count of the object whose marker is at `at`: the marker's low four bits, or, when
// they are all set, the integer object that follows. Leaves `at` on the first element.
bool readCount(const QByteArray& data, quint64& at, quint64 end, quint64& count)
{
    count = quint8(data[qsizetype(at)]) & 0x0F;
    ++at;
    if (count != 0x0F)
        return true;
    if (at >= end)
        return false;
    const quint8 marker = quint8(data[qsizetype(at)]);
    if ((marker & 0xF0) != 0x10)
        return false;
    const quint64 size = quint64(1) << (marker & 0x0F);
    if (!readUInt(data, at + 1, size, end, count))
        return false;
    at += 1 + size;
    return true;
}

// Whether the object at `offset` is a text (ASCII or UTF-16) with a NUL character in it.
bool textHoldsNul(const QByteArray& data, quint64 offset, quint64 end)
{
    if (offset < quint64(kHeaderSize) || offset >= end)
        return false;
    const quint8 kind = quint8(data[qsizetype(offset)]) >> 4;
    const quint64 unit = kind == 0x5 ? 1 : kind == 0x6 ? 2 : 0;
    if (unit == 0)
        return false;
    quint64 at = offset;
    quint64 count = 0;
    if (!readCount(data, at, end, count) || count > (end - at) / unit)
        return false;
    for (quint64 i = 0; i < count; ++i) {
        bool nul = true;
        for (quint64 b = 0; b < unit; ++b)
            nul = nul && data[qsizetype(at + i * unit + b)] == '\0';
        if (nul)
            return true;
    }
    return false;
}

} // namespace

bool BinaryPlistKeys::anyHoldsNul(const QByteArray& data)
{
    if (!data.startsWith("bplist00") || data.size() < kHeaderSize + kTrailerSize)
        return false;
    const quint64 end = quint64(data.size() - kTrailerSize);
    const quint64 offsetSize = quint8(data[qsizetype(end + 6)]);
    const quint64 refSize = quint8(data[qsizetype(end + 7)]);
    quint64 objects = 0, tableOffset = 0;
    if (!readUInt(data, end + 8, 8, end + kTrailerSize, objects)
        || !readUInt(data, end + 24, 8, end + kTrailerSize, tableOffset))
        return false;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || tableOffset > end
        || objects > (end - tableOffset) / offsetSize)
        return false;

    auto objectOffset = [&](quint64 index, quint64& offset) {
        return index < objects && readUInt(data, tableOffset + index * offsetSize, offsetSize, end, offset);
    };
    QSet<quint64> seen;
    for (quint64 index = 0; index < objects; ++index) {
        quint64 offset = 0;
        if (!objectOffset(index, offset) || offset < quint64(kHeaderSize) || offset >= end
            || (quint8(data[qsizetype(offset)]) & 0xF0) != 0xD0 || seen.contains(offset))
            continue;
        seen.insert(offset);
        quint64 at = offset;
        quint64 count = 0;
        if (!readCount(data, at, end, count) || count > (end - at) / refSize)
            continue;
        // The keys' references come first, then the values'.
        for (quint64 k = 0; k < count; ++k) {
            quint64 keyRef = 0, keyOffset = 0;
            if (readUInt(data, at + k * refSize, refSize, end, keyRef) && objectOffset(keyRef, keyOffset)
                && textHoldsNul(data, keyOffset, end))
                return true;
        }
    }
    return false;
}

} // namespace platform
