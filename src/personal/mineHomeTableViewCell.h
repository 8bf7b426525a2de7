#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

// A row of the personal page: an icon at the left, a title over a grey subtitle, and a thin
// separator line along the bottom. Sizes scale with the screen width.
class mineHomeTableViewCell : public ui::TableViewCell {
public:
    explicit mineHomeTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   const QString& reuseIdentifier = {});

    // A cell queued under "Cell" in the table, or a new one with that identifier.
    static std::shared_ptr<mineHomeTableViewCell> cellWithTableView(ui::TableView& tableView);

    // The content view owns these views.
    std::shared_ptr<ui::ImageView> imgView() const { return m_imgView.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<ui::Label> subTitleLabel() const { return m_subTitleLabel.lock(); }
    std::shared_ptr<ui::View> line() const { return m_line.lock(); }

private:
    std::weak_ptr<ui::ImageView> m_imgView;
    std::weak_ptr<ui::Label> m_titleLabel;
    std::weak_ptr<ui::Label> m_subTitleLabel;
    std::weak_ptr<ui::View> m_line;
};
