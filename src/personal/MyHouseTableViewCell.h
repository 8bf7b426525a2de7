#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Label;
class TableView;
class TextField;
} // namespace ui

// A row of the house screen: a title on the left and, on the area row only, a field for the
// area followed by its unit.
class MyHouseTableViewCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("Cell");

    MyHouseTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    static std::shared_ptr<MyHouseTableViewCell> cellWithTableView(ui::TableView& tableView);

    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<ui::Label> subTitleLabel() const { return m_subTitleLabel.lock(); }
    std::shared_ptr<ui::TextField> areaTF() const { return m_areaTF.lock(); }

private:
    // The content view owns these.
    std::weak_ptr<ui::Label> m_titleLabel;
    std::weak_ptr<ui::Label> m_subTitleLabel;
    std::weak_ptr<ui::TextField> m_areaTF;
};
