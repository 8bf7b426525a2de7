#pragma once

#include <QUrl>

// The application's page in the store (a setting, HALVERN_STORE_URL, with a compiled-in default).
QUrl storePageUrl();
