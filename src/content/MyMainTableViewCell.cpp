/*
 * Builds a picture-article card once, in the constructor: a white card inside the cell holds a
 * title, a rounded 175-point picture, a text line under it and a heart button, all placed with
 * constraints from the card, plus a hairline across the cell's top. Every subview is made and
 * sized here; their contents are set elsewhere.
 */
#include "content/MyMainTableViewCell.h"

#include "platform/kit/ConstraintMaker.h"
#include "platform/kit/Constraints.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "util/ColorHex.h"

using kit::ConstraintMaker;
using kit::Constraints;

MyMainTableViewCell::MyMainTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
    , m_BgView(ui::View::create())
    , m_TitleLable(ui::Label::create())
    , m_MainBgImageView(ui::ImageView::create())
    , m_contentLab(ui::Label::create())
    , m_HeartBut(MyUIButton::create())
{
    // Constants below are measured from the superview's own edges: the cell for the card and
    // the line, the card for everything on it.
    m_BgView->setBackgroundColor(ui::Color::white());
    // Added before the hairline, so the line lies above the card at the cell's top.
    addSubview(m_BgView);
    // The card follows the cell's edges. Its width, fixed at the cell's width when made, would
    // leave a wider row half bare, so that is the constraint that gives way.
    Constraints::makeConstraints(*m_BgView, [](ConstraintMaker& make) {
        make.top().equalTo(0.5);
        make.left().equalTo(0.5);
        make.right().equalTo(0.5);
        make.bottom().equalTo(-10);
    });

    const double screenWidth = ui::Screen::main().bounds().width();
    // On a 414-point-wide screen the title gets 16 points; on a 375-point one, 15.
    m_TitleLable->setFont(ui::Font::systemFontOfSize(screenWidth > 375 ? 16 : 15));
    m_TitleLable->setTextColor(colorWithHexString(QStringLiteral("#333333")));
    m_BgView->addSubview(m_TitleLable);
    Constraints::makeConstraints(*m_TitleLable, [](ConstraintMaker& make) {
        make.top().equalTo(10);
        make.left().equalTo(10);
        make.right().equalTo(-10);
        make.height().equalTo(25);
    });

    m_MainBgImageView->layer().setCornerRadius(4);
    // Clipping makes the 4-point corner radius cut the picture's corners.
    m_MainBgImageView->setClipsToBounds(true);
    m_BgView->addSubview(m_MainBgImageView);
    const ui::View& title = *m_TitleLable;
    Constraints::makeConstraints(*m_MainBgImageView, [&title](ConstraintMaker& make) {
        // Title top 10 plus height 25 plus a 10 gap puts the picture 45 below the card's top.
        make.top().equalTo(kit::bottomOf(title)).offset(10);
        make.left().equalTo(10);
        make.right().equalTo(-10);
        make.height().equalTo(175);
    });

    m_contentLab->setFont(ui::Font::systemFontOfSize(13));
    m_contentLab->setTextColor(colorWithHexString(QStringLiteral("#666666")));
    m_BgView->addSubview(m_contentLab);
    const ui::View& picture = *m_MainBgImageView;
    Constraints::makeConstraints(*m_contentLab, [&picture](ConstraintMaker& make) {
        // 45 + 175 + 10 puts the text line's top 230 below the card's top, its bottom at 255.
        make.top().equalTo(kit::bottomOf(picture)).offset(10);
        make.left().equalTo(10);
        make.right().equalTo(-10);
        make.height().equalTo(25);
    });

    // The insets leave a 25 by 25 area for the image inside the 45-point button.
    m_HeartBut->setImageEdgeInsets({10, 10, 10, 10});
    m_BgView->addSubview(m_HeartBut);
    Constraints::makeConstraints(*m_HeartBut, [&title](ConstraintMaker& make) {
        make.right().equalTo(-15);
        // 15 below the title and 15 from the right, against the picture's 10, places the button 5
        // points inside the picture's top-right corner.
        make.top().equalTo(kit::bottomOf(title)).offset(15);
        make.width().equalTo(45);
        make.height().equalTo(45);
    });

    auto line = ui::View::create();
    line->setBackgroundColor(colorWithHexString(QStringLiteral("d1d1d1")));
    addSubview(line);
    Constraints::makeConstraints(*line, [screenWidth](ConstraintMaker& make) {
        make.top().equalTo(0);
        make.left().equalTo(0);
        // The screen width read when the cell was made, not the cell's own width.
        make.width().equalTo(screenWidth);
        make.height().equalTo(0.5);
    });
}

std::shared_ptr<MyMainTableViewCell> MyMainTableViewCell::initWithStyle(ui::TableViewCellStyle style,
                                                                        const QString& reuseIdentifier)
{
    return std::make_shared<MyMainTableViewCell>(style, reuseIdentifier);
}
