#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Label;
class TableView;
} // namespace ui

// A row of the settings list: a title, a grey subtitle and a thin separator line of its own.
class SettingCell : public ui::TableViewCell {
public:
    explicit SettingCell(const QString& reuseIdentifier);

    // A cell "Cell" taken from the table or made anew with a disclosure indicator.
    static std::shared_ptr<SettingCell> cellWithTableView(ui::TableView& tableView);

    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel.lock(); }
    std::shared_ptr<ui::Label> subTitleLabel() const { return m_subTitleLabel.lock(); }
    std::shared_ptr<ui::View> line() const { return m_line.lock(); }

private:
    std::weak_ptr<ui::Label> m_titleLabel;
    std::weak_ptr<ui::Label> m_subTitleLabel;
    std::weak_ptr<ui::View> m_line;
};
