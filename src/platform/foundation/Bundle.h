#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// The application bundle: resources compiled into the executable under ":/bundle", its
// identifier and version, and its property lists (XML or binary).
class Bundle {
public:
    static Bundle& main();

    QString bundleIdentifier() const { return QStringLiteral("com.Halvern.kq"); }
    QString shortVersion() const { return QStringLiteral("1.0"); }

    // Resource path ("name.type" in the bundle), or empty when there is none. With an empty
    // type the name is taken as the whole file name.
    QString pathForResource(const QString& name, const QString& type) const;
    QByteArray dataForResource(const QString& name, const QString& type) const;

    // The property list "name.plist" as QVariantMap / QVariantList / values; invalid when
    // missing or unreadable.
    QVariant propertyList(const QString& name) const;
    static QVariant parsePropertyList(const QByteArray& data);
    // The same, with every dictionary an OrderedDictionary that keeps the file's key order.
    QVariant propertyListInOrder(const QString& name) const;
    static QVariant parsePropertyListInOrder(const QByteArray& data);

    // A folder whose files stand in for the bundle's own of the same name (tests lay property
    // lists of their own over the bundle this way); empty for none.
    void setOverlayFolder(const QString& folder) { m_overlayFolder = folder; }

private:
    Bundle() = default;

    QString m_overlayFolder;
};

} // namespace platform
