#pragma once

#include "StoreRecords.h"

#include <QJsonObject>

namespace backend {

class Store;

// The user object of account replies: sixteen text fields, named as the client reads them.
QJsonObject userObject(const Store& store, const UserRecord& user, const QString& token);

} // namespace backend
