/*
 * Builds the store page address from its environment variable, or from the compiled-in default
 * when the variable is unset or empty.
 */
#include "app/StorePage.h"

QUrl storePageUrl()
{
    const QString configured = qEnvironmentVariable("HALVERN_STORE_URL");
    return QUrl(configured.isEmpty() ? QStringLiteral("https://store.halvern.example/app/com.Halvern.kq")
                                     : configured);
}
