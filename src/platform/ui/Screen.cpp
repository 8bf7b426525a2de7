/*
 * Gives the single shared screen its bounds. A size set by setMainBounds is kept in a
 * function-local optional and wins over the configured screen size until resetMainBounds clears
 * it. Both paths put the origin at zero.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/Config.h"

#include <optional>

namespace ui {

namespace {
std::optional<Size>& overriddenSize()
{
    static std::optional<Size> size;
    return size;
}
} // namespace

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const
{
    if (const auto& size = overriddenSize())
        return {0, 0, size->width, size->height};
    const QSize size = platform::Config::screenSize();
    return {0, 0, double(size.width()), double(size.height())};
}

void Screen::setMainBounds(const Size& size) { overriddenSize() = size; }

void Screen::resetMainBounds() { overriddenSize().reset(); }

} // namespace ui
