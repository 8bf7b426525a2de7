/*
 * Adds a text-only overlay to the view with margin 10 and y offset -20; the overlay removes itself
 * from the view once its delayed hide finishes.
 */
#include "account/AccountMessage.h"

#include "platform/kit/TextOverlay.h"

void AccountMessage::show(ui::View& view, const QString& text)
{
    auto overlay = kit::TextOverlay::showAddedTo(view, true);
    overlay->setMode(kit::TextOverlay::Mode::Text);
    overlay->setLabelText(text);
    overlay->setMargin(10);
    overlay->setYOffset(-20);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->hide(true, 2);
}
