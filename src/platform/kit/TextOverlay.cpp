/*
 * A see-through overlay that covers a view and centres a rounded dark box in it. The box holds an
 * optional activity ring, a one-line label and a wrapping details label. showAddedTo sizes the
 * overlay to the view, adds it and fades it in. hide fades it out, either at once or after a delay
 * through a one-shot timer, and done then removes it when m_removeOnHide is set. Each setter only
 * records its change and marks layout as needed; layoutSubviews then sizes the box to its contents
 * and stacks the parts from the top.
 */
#include "platform/kit/TextOverlay.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kPadding = 4.0;         // between the ring, the text and the details
constexpr double kIndicatorSize = 37.0;
// Seconds for each fade in or out.
constexpr double kAnimationDuration = 0.3;
constexpr double kCornerRadius = 10.0;
// Alpha of the box's black background only; the texts stay fully opaque.
constexpr double kOpacity = 0.8;

// The activity ring of the indeterminate mode: twelve white spokes fading round the circle.
class ActivityRing : public ui::View {
public:
    ActivityRing()
        : ui::View(ui::Rect(0, 0, kIndicatorSize, kIndicatorSize))
    {
        setOpaque(false);
    }

    void draw(QPainter& painter, const ui::Rect& rect) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(rect.midX(), rect.midY());
        const double radius = std::min(rect.width(), rect.height()) / 2;
        for (int i = 0; i < 12; ++i) {
            QColor color(Qt::white);
            // Spoke i gets alpha 0.25 + 0.75 * i / 11, which runs from 0.25 to 1 over the twelve
            // spokes.
            color.setAlphaF(float(0.25 + 0.75 * i / 11.0));
            // Spoke thickness scales with the ring: in the 37-point ring the radius is 18.5 and
            // the thickness 3.7, and each spoke runs from 45 to 90 percent of the radius.
            painter.setPen(QPen(color, radius / 5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
            painter.rotate(30);
        }
    }
};

std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, int lines)
{
    auto label = ui::Label::create();
    label->setFont(font);
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    // A line count of 0 lets the details label wrap over as many lines as fit.
    label->setNumberOfLines(lines);
    label->setOpaque(false);
    return label;
}

} // namespace

TextOverlay::TextOverlay()
    : m_box(ui::View::create())
    , m_indicator(std::make_shared<ActivityRing>())
    , m_label(makeLabel(ui::Font::boldSystemFontOfSize(16), 1))
    , m_detailsLabel(makeLabel(ui::Font::boldSystemFontOfSize(12), 0))
{
    setOpaque(false);
    // Starts fully transparent so that show can fade it in.
    setAlpha(0);
    // Follows its superview's size, which keeps the box centred when that view resizes.
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_box->setBackgroundColor(ui::Color::fromRgb(0, 0, 0, kOpacity));
    m_box->layer().setCornerRadius(kCornerRadius);
    // The box takes no touches itself.
    m_box->setUserInteractionEnabled(false);
    addSubview(m_box);
    m_box->addSubview(m_indicator);
    m_box->addSubview(m_label);
    m_box->addSubview(m_detailsLabel);
}

TextOverlay::~TextOverlay()
{
    // Cancels any delayed hides that are still pending.
    for (const auto& timer : m_hideTimers)
        timer->invalidate();
}

std::shared_ptr<TextOverlay> TextOverlay::showAddedTo(ui::View& view, bool animated)
{
    auto overlay = std::make_shared<TextOverlay>();
    overlay->setFrame(view.bounds());
    view.addSubview(overlay);
    overlay->show(animated);
    return overlay;
}

std::shared_ptr<TextOverlay> TextOverlay::overlayFor(const ui::View& view)
{
    const auto all = allOverlaysIn(view);
    // Returns the last overlay among the view's subviews, or null when there is none.
    return all.empty() ? nullptr : all.back();
}

std::vector<std::shared_ptr<TextOverlay>> TextOverlay::allOverlaysIn(const ui::View& view)
{
    std::vector<std::shared_ptr<TextOverlay>> found;
    for (const auto& subview : view.subviews()) {
        // Only direct subviews are searched, so an overlay deeper in the tree is not found.
        if (auto overlay = std::dynamic_pointer_cast<TextOverlay>(subview))
            found.push_back(overlay);
    }
    return found;
}

void TextOverlay::setMode(Mode mode)
{
    m_mode = mode;
    setNeedsLayout();
}

QString TextOverlay::labelText() const { return m_label->text(); }

void TextOverlay::setLabelText(const QString& text)
{
    m_label->setText(text);
    setNeedsLayout();
}

QString TextOverlay::detailsLabelText() const { return m_detailsLabel->text(); }

void TextOverlay::setDetailsLabelText(const QString& text)
{
    m_detailsLabel->setText(text);
    setNeedsLayout();
}

ui::Font TextOverlay::labelFont() const { return m_label->font(); }

void TextOverlay::setLabelFont(const ui::Font& font)
{
    m_label->setFont(font);
    setNeedsLayout();
}

ui::Font TextOverlay::detailsLabelFont() const { return m_detailsLabel->font(); }

void TextOverlay::setDetailsLabelFont(const ui::Font& font)
{
    m_detailsLabel->setFont(font);
    setNeedsLayout();
}

void TextOverlay::setMargin(double margin)
{
    m_margin = margin;
    setNeedsLayout();
}

void TextOverlay::setXOffset(double offset)
{
    m_xOffset = offset;
    setNeedsLayout();
}

void TextOverlay::setYOffset(double offset)
{
    m_yOffset = offset;
    setNeedsLayout();
}

void TextOverlay::show(bool animated)
{
    setHidden(false);
    if (!animated) {
        View::performWithoutAnimation([this] { setAlpha(1); });
        return;
    }
    // Alpha is reset to 0 outside any animation first, so the fade always starts from nothing,
    // even after a partial hide.
    View::performWithoutAnimation([this] { setAlpha(0); });
    View::animateWithDuration(kAnimationDuration, [this] { setAlpha(1); });
}

void TextOverlay::hide(bool animated)
{
    if (!animated) {
        View::performWithoutAnimation([this] { setAlpha(0); });
        // Without animation, done runs at once, within this same call.
        return done();
    }
    std::weak_ptr<View> weak = weak_from_this();
    View::animateWithDuration(kAnimationDuration, [this] { setAlpha(0); }, [weak](bool) {
        if (auto self = weak.lock())
            static_cast<TextOverlay&>(*self).done();
    });
}

void TextOverlay::hide(bool animated, double delay)
{
    // Held weakly: an overlay gone with its view before the delay is simply not hidden.
    std::weak_ptr<View> weak = weak_from_this();
    // Timers that have fired or been cancelled are dropped first, so the list does not grow with
    // every call.
    std::erase_if(m_hideTimers, [](const auto& timer) { return !timer->isValid(); });
    // The timer does not repeat; it fires once after delay seconds.
    m_hideTimers.push_back(platform::Timer::scheduledTimer(
        delay, false,
        [weak, animated](platform::Timer&) {
            if (auto self = weak.lock())
                static_cast<TextOverlay&>(*self).hide(animated);
        },
        platform::RunLoopMode::Common));
}

void TextOverlay::done()
{
    if (m_removeOnHide)
        removeFromSuperview();
}

ui::Rect TextOverlay::boxFrame()
{
    // Lays out first, so the frame reflects any pending change of text, font, mode or offset.
    layoutIfNeeded();
    return m_box->frame();
}

void TextOverlay::layoutSubviews()
{
    const ui::Rect area = bounds();
    // Text may be at most the width less four margins: a 320-wide area with margin 20 leaves 240.
    const double maxWidth = area.width() - 4 * m_margin;

    const bool ring = m_mode == Mode::Indeterminate;
    const ui::Size ringSize = ring ? ui::Size{kIndicatorSize, kIndicatorSize} : ui::Size{};
    // The one-line label is measured at its natural size, then capped at maxWidth.
    ui::Size labelSize = m_label->sizeThatFits({});
    labelSize.width = std::min(labelSize.width, maxWidth);

    double width = std::max(ringSize.width, labelSize.width);
    double height = ringSize.height + labelSize.height;
    // Padding is added only between two parts that are both present.
    if (ringSize.height > 0 && labelSize.height > 0)
        height += kPadding;

    // The height left for the details after the parts above, one padding and four margins; if it
    // comes out negative, the details get a height of 0.
    const double remaining = area.height() - height - kPadding - 4 * m_margin;
    ui::Size detailsSize = m_detailsLabel->sizeThatFits({maxWidth, remaining});
    detailsSize.width = std::min(detailsSize.width, maxWidth);
    detailsSize.height = std::max(0.0, std::min(detailsSize.height, remaining));
    width = std::max(width, detailsSize.width);
    // Padding goes before the details only when something sits above them.
    if (detailsSize.height > 0 && height > 0)
        height += kPadding;
    height += detailsSize.height;

    // A margin on each side: contents 37 wide with margin 20 give a box 77 wide.
    width += 2 * m_margin;
    height += 2 * m_margin;
    // Centred in the bounds and rounded to whole points, then shifted by the offsets; area.x and
    // area.y add the bounds origin.
    m_box->setFrame(ui::Rect(std::round((area.width() - width) / 2) + m_xOffset + area.x(),
                             std::round((area.height() - height) / 2) + m_yOffset + area.y(), width, height));

    double y = m_margin;
    // In the other modes the ring is hidden and gets a zero-size frame, so nothing is reserved for
    // it.
    m_indicator->setHidden(!ring);
    m_indicator->setFrame(ui::Rect(std::round((width - ringSize.width) / 2), y, ringSize.width, ringSize.height));
    y += ringSize.height;
    if (ringSize.height > 0 && labelSize.height > 0)
        y += kPadding;
    // Each part is centred across the box width, below the one before it.
    m_label->setFrame(ui::Rect(std::round((width - labelSize.width) / 2), y, labelSize.width, labelSize.height));
    y += labelSize.height;
    if (detailsSize.height > 0 && (ringSize.height > 0 || labelSize.height > 0))
        y += kPadding;
    m_detailsLabel->setFrame(
        ui::Rect(std::round((width - detailsSize.width) / 2), y, detailsSize.width, detailsSize.height));
}

} // namespace kit
