/*
 * Builds the house screen's row cell: a grey title on the left, and on the right an area field and
 * a "㎡" unit label, both hidden until the controller reveals them on the area row. Sizes follow
 * houseScaled; on a 375-point screen the title spans (15, 15, 300, 30), the field (245, 13, 85,
 * 20) and the unit (335, 15, 20, 15). cellWithTableView reuses a queued cell before making a new
 * one.
 */
#include "personal/MyHouseTableViewCell.h"

#include "personal/HouseBodyFont.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "util/ColorHex.h"

MyHouseTableViewCell::MyHouseTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    const double width = ui::Screen::main().bounds().size.width;

    auto title = ui::Label::create({houseScaled(15), houseScaled(15), houseScaled(300), houseScaled(30)});
    title->setFont(houseBodyFont());
    title->setTextColor(colorWithHexString(QStringLiteral("999999")));
    title->setTextAlignment(ui::TextAlignment::Left);
    contentView()->addSubview(title);
    m_titleLabel = title;

    auto area = std::make_shared<ui::TextField>(
        ui::Rect{width - houseScaled(130), houseScaled(15) - 2, houseScaled(85), houseScaled(15) + 5});
    area->setHidden(true);
    area->setTextAlignment(ui::TextAlignment::Right);
    // Editing always starts from an empty field, since the old text is cleared when editing
    // begins; the phone pad has no return key, and HouseTableView ends editing on a tap elsewhere.
    area->setClearsOnBeginEditing(true);
    area->setTintColor(colorWithHexString(QStringLiteral("333333")));
    area->setKeyboardType(ui::KeyboardType::PhonePad);
    area->setFont(houseBodyFont());
    contentView()->addSubview(area);
    m_areaTF = area;

    auto unit = ui::Label::create({width - houseScaled(40), houseScaled(15), houseScaled(15) + 5, houseScaled(15)});
    unit->setHidden(true);
    unit->setText(QStringLiteral("㎡"));
    unit->setTextColor(colorWithHexString(QStringLiteral("333333")));
    unit->setFont(houseBodyFont());
    contentView()->addSubview(unit);
    m_subTitleLabel = unit;
}

std::shared_ptr<MyHouseTableViewCell> MyHouseTableViewCell::cellWithTableView(ui::TableView& tableView)
{
    if (auto cell = tableView.dequeueReusableCell<MyHouseTableViewCell>(kReuseIdentifier))
        return cell;
    return std::make_shared<MyHouseTableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}
