#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class ImageView;
}

// The row of the service list: one rounded picture across the row, scaled with the screen
// width; the row's own background shows below it as the gap to the next picture.
class ServiceTableViewCell : public ui::TableViewCell {
public:
    explicit ServiceTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  const QString& reuseIdentifier = {});

    std::shared_ptr<ui::ImageView> SBG_Imageview() const { return m_sbgImageview; }
    void setSBG_Imageview(std::shared_ptr<ui::ImageView> imageView) { m_sbgImageview = std::move(imageView); }

private:
    std::shared_ptr<ui::ImageView> m_sbgImageview;
};
