#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

class MyUIButton;

// The article row of the home feed and of the favourites list: a grey band on top, the title,
// the picture with the favourite button in its top-right corner, and the introduction below.
// Sizes scale with the screen width. The list that shows the cell sets the button's image and
// action.
class FavorTableViewCell : public ui::TableViewCell {
public:
    explicit FavorTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                const QString& reuseIdentifier = {});

    // A cell queued under "Cell" in the table, or a new one with that identifier.
    static std::shared_ptr<FavorTableViewCell> cellWithTableView(ui::TableView& tableView);

    // Each view is owned by the view it was added to.
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<ui::ImageView> imgView() const { return m_imgView.lock(); }
    std::shared_ptr<ui::Label> subTitleLabel() const { return m_subTitleLabel.lock(); }
    std::shared_ptr<MyUIButton> favorBtn() const { return m_favorBtn.lock(); }

private:
    std::weak_ptr<ui::Label> m_titleLabel;
    std::weak_ptr<ui::ImageView> m_imgView;
    std::weak_ptr<ui::Label> m_subTitleLabel;
    std::weak_ptr<MyUIButton> m_favorBtn;
};
