/*
 * Builds the settings row's title, subtitle and separator once per cell, sized off the screen
 * width. Cells are handed out through the table's reuse queue under the identifier "Cell".
 */
#include "personal/SettingCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

namespace {

const QString kIdentifier = QStringLiteral("Cell");

} // namespace

SettingCell::SettingCell(const QString& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    const double W = ui::Screen::main().bounds().width();
    // Every length scales with the screen width: on a 414-point screen s is 1.104, so the title
    // starts at 22.08, 22.08.
    const double s = W / 375;

    auto title = ui::Label::create(ui::Rect(s * 20, s * 20, W - s * 40, s * 30));
    // The title is 16 points only on screens wider than 375, else 15.
    title->setFont(ui::Font::systemFontOfSize(W > 375 ? 16 : 15));
    title->setTextColor(colorWithHexString(QStringLiteral("333333")));
    title->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(title);
    m_titleLabel = title;

    auto subTitle = ui::Label::create(ui::Rect(s * 120, s * 25, W - s * 120, s * 20));
    subTitle->setFont(ui::Font::systemFontOfSize(13));
    subTitle->setTextColor(colorWithHexString(QStringLiteral("999999")));
    subTitle->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(subTitle);
    m_subTitleLabel = subTitle;

    // The separator sits at 69 of a 70-high row (section 0 of the settings list). It starts 20 in
    // and runs past the right edge.
    auto line = std::make_shared<ui::View>(ui::Rect(s * 20, s * 69, W, s * 0.5));
    line->setBackgroundColor(colorWithHexString(QStringLiteral("d1d1d1")));
    contentView()->addSubview(line);
    m_line = line;
}

std::shared_ptr<SettingCell> SettingCell::cellWithTableView(ui::TableView& tableView)
{
    if (auto cell = tableView.dequeueReusableCell<SettingCell>(kIdentifier))
        return cell;
    auto cell = std::make_shared<SettingCell>(kIdentifier);
    // Only new cells get the indicator here; a reused cell keeps whatever its last row set.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}
