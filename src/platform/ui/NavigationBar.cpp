/*
 * Builds the bar's own views: a background that reaches 20 points up behind the status bar, a
 * half-point hairline under its bottom edge, and a title label. setItems swaps the observed items
 * and gives each one a change handler that calls refresh. refresh takes down the views taken from
 * the items, rebuilds the left view (a bar item or the back button), the right view and the title,
 * then lays out at once. layoutSubviews pins the side views to the margins and centres the title
 * in the room left between them.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {

namespace {

// Places the bar below the status bar and stretches the background up behind it.
constexpr double kStatusBarHeight = 20.0;
// A translucent bar multiplies its colour's alpha by this factor, so an opaque tint drops to 0.85.
constexpr double kTranslucentAlpha = 0.85;
constexpr double kBackTitleGap = 6.0;
const Color kDefaultBarColor = Color::fromRgb(0.97, 0.97, 0.97);

// The back button's chevron, drawn once as a template image (tinted by the button).
ImagePtr chevronImage()
{
    // A function-local static: the chevron is painted on the first call only and shared by every
    // back button.
    static const ImagePtr image = [] {
        QImage picture(26, 42, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(21, 4);
        path.lineTo(5, 21);
        path.lineTo(21, 38);
        painter.drawPath(path);
        painter.end();
        return Image(picture, 2.0).imageWithRenderingMode(Image::RenderingMode::AlwaysTemplate);
    }();
    return image;
}

} // namespace

// The default bar sits just below the status bar, as wide as the main screen and kHeight tall.
NavigationBar::NavigationBar()
    : NavigationBar(Rect(0, kStatusBarHeight, Screen::main().bounds().width(), kHeight))
{
}

NavigationBar::NavigationBar(const Rect& frame)
    : View(frame)
    , m_background(View::create(Rect(0, -kStatusBarHeight, frame.width(), frame.height() + kStatusBarHeight)))
    , m_hairline(View::create(Rect(0, frame.height(), frame.width(), 0.5)))
    , m_titleLabel(Label::create())
{
    // Only the width follows the superview; the height stays 44.
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    m_background->setUserInteractionEnabled(false);
    m_hairline->setUserInteractionEnabled(false);
    m_hairline->setBackgroundColor(Color::fromRgb(0, 0, 0, 0.3));
    m_titleLabel->setFont(Font::boldSystemFontOfSize(17));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setUserInteractionEnabled(false);
    addSubview(m_background);
    addSubview(m_hairline);
    // The background is coloured from the start, not only after a setter is called.
    updateBackground();
}

void NavigationBar::setTranslucent(bool translucent)
{
    if (translucent == m_translucent)
        return;
    m_translucent = translucent;
    updateBackground();
    // The handler runs from a copy, so it may replace or clear the stored handler while it runs.
    if (auto handler = m_translucencyChanged)
        handler();
}

void NavigationBar::setBarTintColor(const Color& color)
{
    // There is no equality check, so the background is always recoloured.
    m_barTintColor = color;
    updateBackground();
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes)
{
    m_titleAttributes = attributes;
    refresh();
}

void NavigationBar::updateBackground()
{
    // With no tint, the bar uses the default light grey. Translucency only lowers the alpha.
    Color color = m_barTintColor.value_or(kDefaultBarColor);
    if (m_translucent)
        color.alpha *= kTranslucentAlpha;
    m_background->setBackgroundColor(color);
}

void NavigationBar::setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> below)
{
    // Old items that stay in either slot keep their handlers. The others lose theirs, so they stop
    // refreshing this bar.
    for (const auto& item : {m_top, m_below}) {
        if (item && item != top && item != below)
            item->setChangeHandler({});
    }
    m_top = std::move(top);
    m_below = std::move(below);
    // The handlers hold the bar weakly. An item then does not keep the bar alive, and a change
    // after the bar is gone does nothing.
    const std::weak_ptr<View> weak = weak_from_this();
    for (const auto& item : {m_top, m_below}) {
        if (item)
            item->setChangeHandler([weak] {
                if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()))
                    bar->refresh();
            });
    }
    refresh();
}

// The label stays a member even while a title view replaces it; it counts as shown only while it
// is in the bar.
Label* NavigationBar::titleLabel() const { return m_titleLabel->superview() == this ? m_titleLabel.get() : nullptr; }
View* NavigationBar::titleView() const { return m_titleView.get(); }
Button* NavigationBar::backButton() const
{
    // The back button is created once and kept, and it is reported only while it is a subview.
    return m_backButton && m_backButton->superview() == this ? m_backButton.get() : nullptr;
}
// m_left may hold the back button, so the left item view is reported only when a bar item supplied
// it.
View* NavigationBar::leftItemView() const { return m_leftItem ? m_left.get() : nullptr; }
View* NavigationBar::rightItemView() const { return m_right.get(); }

QString NavigationBar::backTitle() const
{
    if (!m_below)
        return {};
    // An item below titled "Inbox" with no back item gives "Inbox". An empty title gives "Back".
    if (auto back = m_below->backBarButtonItem())
        return back->title();
    return m_below->title().isEmpty() ? QStringLiteral("Back") : m_below->title();
}

void NavigationBar::show(const std::shared_ptr<View>& view)
{
    // Views already in the bar are not added again, which keeps their place in the subview order.
    if (view && view->superview() != this)
        addSubview(view);
}

void NavigationBar::refresh()
{
    // Only views still in this bar are removed. An item's view that now has another superview is
    // left there.
    for (auto* view : {&m_left, &m_right, &m_titleView}) {
        if (*view && (*view)->superview() == this)
            (*view)->removeFromSuperview();
        view->reset();
    }
    m_titleLabel->removeFromSuperview();
    m_leftItem.reset();
    m_rightItem.reset();
    // Without a top item the bar shows only its background and hairline.
    if (!m_top) {
        setNeedsLayout();
        return;
    }

    // A left bar item wins over the back button. The back button appears only when there is an
    // item below and the top item does not hide it.
    if ((m_leftItem = m_top->leftBarButtonItem())) {
        m_left = m_leftItem->view();
    } else if (m_below && !m_top->hidesBackButton()) {
        // The back button is made on first need and reused by later refreshes.
        if (!m_backButton) {
            m_backButton = Button::create(ButtonType::System);
            m_backButton->setImage(chevronImage());
            m_backButton->titleLabel()->setFont(Font::systemFontOfSize(17));
            m_backButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
            m_backButton->setTitleEdgeInsets({0, kBackTitleGap, 0, 0});
            std::weak_ptr<View> weak = weak_from_this();
            // m_backAction is read at tap time, so an action set after the button was made still
            // applies.
            m_backButton->addTarget(this, [weak](Control&) {
                auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
                if (bar && bar->m_backAction)
                    bar->m_backAction();
            }, ControlEvent::TouchUpInside);
        }
        // The title is set again on each refresh, since the item below may have changed.
        m_backButton->setTitle(backTitle());
        m_left = m_backButton;
    }
    if ((m_rightItem = m_top->rightBarButtonItem()))
        m_right = m_rightItem->view();
    if ((m_titleView = m_top->titleView())) {
        show(m_titleView);
    } else {
        // The label takes the title and the attributes again on each refresh, which is how
        // setTitleTextAttributes reaches it.
        m_titleLabel->setText(m_top->title());
        m_titleLabel->setFont(m_titleAttributes.font.value_or(Font::boldSystemFontOfSize(17)));
        m_titleLabel->setTextColor(m_titleAttributes.foregroundColor.value_or(Color::black()));
        addSubview(m_titleLabel);
    }
    // The side views are added after the title label, so they sit above it.
    show(m_left);
    show(m_right);
    // The bar lays out at once, so the new views have frames before the next draw.
    setNeedsLayout();
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    // The bounds may have changed size, and the background and hairline follow them.
    const double width = bounds().width(), height = bounds().height();
    m_background->setFrame(Rect(0, -kStatusBarHeight, width, height + kStatusBarHeight));
    m_hairline->setFrame(Rect(0, height, width, 0.5));

    double leftEdge = 0, rightEdge = width;
    if (m_left) {
        // The back button is measured by its content, then widened by the title gap and clamped.
        // On a 320-point bar, content 60 points wide becomes 66, within [minimum, 106.7].
        Size size = m_leftItem ? m_leftItem->sizeInBar(height) : m_backButton->sizeThatFits({});
        if (!m_leftItem) {
            // Chevron and title, at least a finger wide, at most a third of the bar.
            const double least = BarButtonItem::kMinimumWidth;
            // Taking the larger of least and width/3 keeps the clamp's upper bound from falling
            // below its lower bound on narrow bars.
            size = {std::clamp(size.width + kBackTitleGap, least, std::max(least, width / 3)), height};
        }
        m_left->setFrame(Rect(kMargin, (height - size.height) / 2, size.width, size.height));
        leftEdge = m_left->frame().maxX();
    }
    if (m_right) {
        const Size size = m_rightItem->sizeInBar(height);
        m_right->setFrame(Rect(width - kMargin - size.width, (height - size.height) / 2, size.width, size.height));
        rightEdge = m_right->frame().minX();
    }
    // The title is centred on the bar, as wide as the items at either side allow.
    const double side = std::max(leftEdge, width - rightEdge) + kMargin;
    const double room = std::max(0.0, width - 2 * side);
    if (m_titleView) {
        const Size size = m_titleView->frame().size;
        // A title view keeps its own size, shrunk to the room and the bar height, and is centred.
        const double w = std::min(size.width, room), h = std::min(size.height, height);
        m_titleView->setFrame(Rect((width - w) / 2, (height - h) / 2, w, h));
    } else if (m_titleLabel->superview() == this) {
        // The label is measured without a width limit, then its width is capped to the room.
        const Size size = m_titleLabel->sizeThatFits({});
        const double w = std::min(size.width, room);
        m_titleLabel->setFrame(Rect((width - w) / 2, (height - size.height) / 2, w, size.height));
    }
}

} // namespace ui
