/*
 * Builds the row's picture view, rounded by masking its layer to a 4-point corner radius.
 */
#include "content/ServiceTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

ServiceTableViewCell::ServiceTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // On a 375-point screen the picture sits at x 10 and is 355 wide and 230 high; other widths
    // scale all three alike.
    const double width = ui::Screen::main().bounds().width();
    m_sbgImageview = std::make_shared<ui::ImageView>(
        ui::Rect(width * 10 / 375, 0, width - width * 20 / 375, width * 230 / 375));
    m_sbgImageview->layer().setMasksToBounds(true);
    m_sbgImageview->layer().setCornerRadius(4);
    // On the cell itself, not its content view.
    addSubview(m_sbgImageview);
}
