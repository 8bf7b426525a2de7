#pragma once

#include <QByteArray>

namespace platform {

// Looks through a binary property list's object table for a dictionary key that holds a NUL
// character. The plist library cannot hand such a key out (it aborts the process), so the
// reader must refuse the file before parsing it. Anything that is not a well-formed binary list
// is left for the library to judge.
class BinaryPlistKeys {
public:
    BinaryPlistKeys() = delete;

    static bool anyHoldsNul(const QByteArray& data);
};

} // namespace platform
