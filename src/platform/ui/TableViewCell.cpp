/*
 * Builds one table row whose standard views (text label, detail label, image view) are created on
 * first access, placed inside a content view and flagged for relayout. layoutSubviews narrows the
 * content view to leave room for an accessory, then places those views according to the cell
 * style. draw paints the selection fill, the accessory glyph and the bottom separator on top of
 * the base view's drawing. Setters mark layout or display dirty, so each change shows on the next
 * pass. The friend TableView supplies the separator through setSeparator.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

namespace {

// Horizontal gap at the left edge, between the image and the text, and at the right when there is
// no accessory; it also places the accessory glyph in from the cell's right edge.
constexpr double kMargin = 15.0;

// True only for a label that exists, is visible and has non-empty text. Layout uses it so that an
// empty or hidden detail neither narrows Value1 text nor takes height in Subtitle.
bool shows(const std::shared_ptr<Label>& label) { return label && !label->isHidden() && !label->text().isEmpty(); }

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : View(Rect(0, 0, kDefaultWidth, kDefaultHeight))
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
    , m_contentView(std::make_shared<View>(Rect(0, 0, kDefaultWidth, kDefaultHeight)))
{
    setBackgroundColor(Color::white());
    // The standard views go into the content view rather than the cell, so narrowing the content
    // view in layoutSubviews keeps them out of the accessory strip.
    addSubview(m_contentView);
}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style, const QString& reuseIdentifier)
{
    return std::make_shared<TableViewCell>(style, reuseIdentifier);
}

Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = std::make_shared<Label>();
        // Value2 uses a small bold caption font; every other style uses 17.
        m_textLabel->setFont(m_style == TableViewCellStyle::Value2 ? Font::boldSystemFontOfSize(12)
                                                                   : Font::systemFontOfSize(17));
        if (m_style == TableViewCellStyle::Value2) {
            m_textLabel->setTextColor(tintColor());
            m_textLabel->setTextAlignment(TextAlignment::Right);
        }
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel.get();
}

Label* TableViewCell::detailTextLabel()
{
    // The Default style gets null and no label is created, so callers must check the result.
    if (m_style == TableViewCellStyle::Default)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = std::make_shared<Label>();
        switch (m_style) {
        case TableViewCellStyle::Value1:
            m_detailTextLabel->setFont(Font::systemFontOfSize(17));
            m_detailTextLabel->setTextColor(Color::fromRgb(0.56, 0.56, 0.58));
            m_detailTextLabel->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailTextLabel->setFont(Font::systemFontOfSize(15));
            break;
        default:
            // Only Subtitle reaches this branch, since Default returned above.
            m_detailTextLabel->setFont(Font::systemFontOfSize(12));
            break;
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel.get();
}

ImageView* TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>();
        // Index 0 puts the image beneath any labels already in the content view.
        m_contentView->insertSubview(m_imageView, 0);
        setNeedsLayout();
    }
    return m_imageView.get();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    setNeedsDisplay();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    // Returns early when unchanged; a real change alters both the content width (layout) and the
    // glyph (display).
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    setNeedsLayout();
    setNeedsDisplay();
}

// The animated flag is ignored; the change is only redrawn.
void TableViewCell::setSelected(bool selected, bool)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void TableViewCell::setSeparatorInset(const EdgeInsets& inset)
{
    m_separatorInset = inset;
    setNeedsDisplay();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const Color& color, bool fullWidth)
{
    if (style == m_separatorStyle && color == m_separatorColor && fullWidth == m_separatorFullWidth)
        return;
    m_separatorStyle = style;
    m_separatorColor = color;
    m_separatorFullWidth = fullWidth;
    setNeedsDisplay();
}

void TableViewCell::prepareForReuse()
{
    // Only highlight and selection are reset here; text, image and accessory carry over to the
    // next row unless the data source sets them again.
    setHighlighted(false);
    setSelected(false);
}

void TableViewCell::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    // With an accessory, a 320-wide cell gets a 287-wide content view; max keeps a very narrow
    // cell at zero width instead of negative.
    const double accessory = m_accessoryType == TableViewCellAccessoryType::None ? 0 : kAccessoryWidth;
    m_contentView->setFrame(Rect(0, 0, std::max(0.0, b.width() - accessory), b.height()));
    layoutStandardViews(m_contentView->bounds());
}

void TableViewCell::layoutStandardViews(const Rect& area)
{
    // With an accessory the 33-point strip already gives room on the right, so no margin is taken;
    // without one a 320-wide row ends its text at 305.
    const double right = area.maxX() - (m_accessoryType == TableViewCellAccessoryType::None ? kMargin : 0);
    double left = kMargin;
    if (m_imageView && m_imageView->image()) {
        Size size = m_imageView->image()->size();
        // An 88-high image of width 60 in a 44-high row becomes 30 by 44, centred with top 0, so
        // the text starts at 15 + 30 + 15 = 60.
        if (size.height > area.height()) // fitted into the row, keeping its shape
            size = {size.width * area.height() / size.height, area.height()};
        m_imageView->setFrame(Rect(kMargin, (area.height() - size.height) / 2, size.width, size.height));
        left = kMargin + size.width + kMargin;
    } else if (m_imageView) {
        // An image view with no image gets an empty frame and the text keeps the 15-point left
        // edge.
        m_imageView->setFrame(Rect());
    }
    const double width = std::max(0.0, right - left);
    const bool detail = shows(m_detailTextLabel);
    switch (m_style) {
    case TableViewCellStyle::Default:
    case TableViewCellStyle::Value1:
        if (m_textLabel) {
            double textWidth = width;
            // Value1 with a visible detail shrinks the text to its fitted width, capped at the
            // space available, so the detail takes the rest.
            if (detail && m_style == TableViewCellStyle::Value1)
                textWidth = std::min(width, m_textLabel->sizeThatFits({width, area.height()}).width);
            m_textLabel->setFrame(Rect(left, 0, textWidth, area.height()));
        }
        if (m_detailTextLabel) {
            // The detail starts 6 points after the text's right edge, or at the left edge when
            // there is no text label.
            const double textRight = m_textLabel ? m_textLabel->frame().maxX() + 6 : left;
            m_detailTextLabel->setFrame(Rect(textRight, 0, std::max(0.0, right - textRight), area.height()));
        }
        break;
    case TableViewCellStyle::Value2: {
        // Fixed caption column: with no image and no accessory in a 320 row, the detail starts at
        // 15 + 67 + 6 = 88 and is 290 - 73 = 217 wide.
        const double caption = 67;
        if (m_textLabel)
            m_textLabel->setFrame(Rect(left, 0, caption, area.height()));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(Rect(left + caption + 6, 0, std::max(0.0, width - caption - 6), area.height()));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        const double textHeight = m_textLabel ? m_textLabel->font().lineHeight() : 0;
        const double detailHeight = detail ? m_detailTextLabel->font().lineHeight() : 0;
        // Centres the stacked lines vertically: line heights 20 and 15 in a 44-high row give top
        // 4.5. A hidden detail counts as 0, so the text is centred alone.
        const double top = (area.height() - textHeight - detailHeight) / 2;
        if (m_textLabel)
            m_textLabel->setFrame(Rect(left, top, width, textHeight));
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame(Rect(left, top + textHeight, width, detailHeight));
        break;
    }
    }
}

void TableViewCell::draw(QPainter& painter, const Rect& rect)
{
    View::draw(painter, rect);
    const Rect b = bounds();
    // Any selection style other than None fills the whole row with the same grey.
    if ((m_highlighted || m_selected) && m_selectionStyle != TableViewCellSelectionStyle::None)
        painter.fillRect(b.toQRectF(), selectionColor().toQColor());

    if (m_accessoryType != TableViewCellAccessoryType::None) {
        // save and restore keep the accessory pen and antialiasing from reaching the separator
        // fill below.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Measured from the cell bounds rather than the content view: in a 320 row, cx is 301,
        // inside the strip that starts at 287.
        const double cx = b.maxX() - kMargin - 4, cy = b.midY();
        QPainterPath path;
        // The disclosure indicator is a right-pointing chevron in a fixed light grey; any other
        // accessory draws a tick in the tint colour.
        if (m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
            painter.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(cx - 3.5, cy - 6.5);
            path.lineTo(cx + 3, cy);
            path.lineTo(cx - 3.5, cy + 6.5);
        } else {
            painter.setPen(QPen(tintColor().toQColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(cx - 7, cy);
            path.lineTo(cx - 2.5, cy + 5);
            path.lineTo(cx + 5, cy - 6);
        }
        painter.drawPath(path);
        painter.restore();
    }

    if (m_separatorStyle == TableViewCellSeparatorStyle::SingleLine) {
        // Full width ignores the inset. The default 15-point left inset lines up with the text's
        // left margin when there is no image.
        const double left = m_separatorFullWidth ? 0 : m_separatorInset.left;
        const double right = m_separatorFullWidth ? 0 : m_separatorInset.right;
        // The thinnest line this window draws: one pixel at the bottom of the row.
        painter.fillRect(QRectF(b.x() + left, b.maxY() - 1, std::max(0.0, b.width() - left - right), 1),
                         m_separatorColor.toQColor());
    }
}

} // namespace ui
