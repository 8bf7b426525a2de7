#include "platform/kit/KeyboardManager.h"

namespace kit {

KeyboardManager& KeyboardManager::sharedManager()
{
    static KeyboardManager manager;
    return manager;
}

} // namespace kit
