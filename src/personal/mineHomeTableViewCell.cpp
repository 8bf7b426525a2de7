/*
 * Builds the personal-page row's subviews once, in the constructor, and hands cells out through
 * the table's reuse queue. Every frame and the title font are derived from the screen width, so a
 * layout drawn for a 375-point screen scales proportionally. Each subview is added to the content
 * view and kept here only by a weak reference, so the content view is what keeps it alive.
 */
#include "personal/mineHomeTableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

namespace {
const QString kReuseIdentifier = QStringLiteral("Cell");
} // namespace

mineHomeTableViewCell::mineHomeTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double W = ui::Screen::main().bounds().width();
    // Maps a length from a 375-point-wide layout to this screen: on a 414-point screen, scaled(20)
    // = 414 * 20 / 375 ≈ 22.08.
    const auto scaled = [W](double k) { return W * k / 375; };
    ui::View& content = *contentView();

    auto image = ui::ImageView::create();
    image->setFrame(ui::Rect(scaled(20), scaled(15), scaled(20), scaled(20)));
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    content.addSubview(image);
    m_imgView = image;

    auto title = ui::Label::create(ui::Rect(scaled(62), scaled(11), W - scaled(45), scaled(30)));
    // Screens wider than 375 points get a 16-point title; all others get 15.
    title->setFont(ui::Font::systemFontOfSize(W > 375 ? 16 : 15));
    title->setTextColor(colorWithHexString(QStringLiteral("333333")));
    title->setTextAlignment(ui::TextAlignment::Left);
    content.addSubview(title);
    m_titleLabel = title;

    auto subtitle = ui::Label::create(ui::Rect(scaled(62), scaled(45), W - scaled(45), scaled(20)));
    subtitle->setFont(ui::Font::systemFontOfSize(13));
    subtitle->setTextColor(colorWithHexString(QStringLiteral("999999")));
    subtitle->setTextAlignment(ui::TextAlignment::Left);
    content.addSubview(subtitle);
    m_subTitleLabel = subtitle;

    auto separator = ui::View::create(ui::Rect(scaled(20), scaled(84), W, scaled(0.5)));
    separator->setBackgroundColor(colorWithHexString(QStringLiteral("d1d1d1")));
    content.addSubview(separator);
    m_line = separator;

    // The disclosure indicator is set once here, so every cell, whether reused or new, shows it.
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

std::shared_ptr<mineHomeTableViewCell> mineHomeTableViewCell::cellWithTableView(ui::TableView& tableView)
{
    // A cell is only built when the table has none queued under "Cell".
    if (auto cell = tableView.dequeueReusableCell<mineHomeTableViewCell>(kReuseIdentifier))
        return cell;
    // The new cell carries the same identifier, so the table can queue it later and hand it back
    // through the dequeue above.
    return std::make_shared<mineHomeTableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
}
