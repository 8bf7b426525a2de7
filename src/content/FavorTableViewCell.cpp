/*
 * Lays out the favourites row once, in the constructor, using frames scaled from a 375-point
 * design width. It keeps weak handles to the subviews so the list can fill them in.
 * cellWithTableView reuses a queued cell before it builds a new one.
 */
#include "content/FavorTableViewCell.h"

#include "content/MyUIButton.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

namespace {
const QString kReuseIdentifier = QStringLiteral("Cell");
} // namespace

FavorTableViewCell::FavorTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double width = ui::Screen::main().bounds().width();
    // Converts design points to screen points: on a 414-wide screen, scaled(10) is 414 * 10 / 375
    // = 11.04.
    const auto scaled = [width](double k) { return width * k / 375; };
    // Screens wider than the 375-point design get the larger fonts: 18 and 15 instead of 16 and
    // 13.
    const bool wide = width > 375;
    ui::View& content = *contentView();

    // One point past both sides, so that only the band's top and bottom borders show.
    auto band = ui::View::create(ui::Rect(-1, 0, width + 2, scaled(10)));
    band->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    band->layer().setBorderWidth(0.5);
    band->layer().setBorderColor(colorWithHexString(QStringLiteral("d1d1d1")));
    content.addSubview(band);

    auto title = ui::Label::create(ui::Rect(scaled(10), scaled(20), width, scaled(30)));
    title->setFont(ui::Font::systemFontOfSize(wide ? 18 : 16));
    title->setTextColor(colorWithHexString(QStringLiteral("333333")));
    title->setTextAlignment(ui::TextAlignment::Left);
    content.addSubview(title);
    m_titleLabel = title;

    // The picture is inset scaled(10) on each side and runs from scaled(60) to scaled(235).
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(scaled(10), scaled(60), width - scaled(20), scaled(175)));
    picture->setContentMode(ui::ContentMode::ScaleToFill);
    picture->layer().setCornerRadius(4);
    picture->setClipsToBounds(true);
    // The favourite button inside takes touches only through an interactive picture.
    picture->setUserInteractionEnabled(true);
    content.addSubview(picture);
    m_imgView = picture;

    auto button = MyUIButton::create();
    // The frame is taken from the picture's own width, so the button sits scaled(35) in from the
    // picture's right edge and scaled(5) down. On a 375 screen the picture is 355 wide, so x is
    // 320.
    button->setFrame(ui::Rect(picture->frame().width() - scaled(35), scaled(5), scaled(25), scaled(25)));
    picture->addSubview(button);
    m_favorBtn = button;

    // The subtitle starts at scaled(250), 15 design points below the picture's bottom at
    // scaled(235).
    auto subtitle = ui::Label::create(ui::Rect(scaled(10), scaled(250), width - scaled(20), scaled(20)));
    subtitle->setFont(ui::Font::systemFontOfSize(wide ? 15 : 13));
    subtitle->setTextColor(colorWithHexString(QStringLiteral("666666")));
    subtitle->setTextAlignment(ui::TextAlignment::Left);
    content.addSubview(subtitle);
    m_subTitleLabel = subtitle;
}

std::shared_ptr<FavorTableViewCell> FavorTableViewCell::cellWithTableView(ui::TableView& tableView)
{
    if (auto cell = tableView.dequeueReusableCell<FavorTableViewCell>(kReuseIdentifier))
        return cell;
    // A new cell gets the same identifier, so the table can queue it for reuse later.
    return std::make_shared<FavorTableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}
