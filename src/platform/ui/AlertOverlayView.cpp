/*
 * Builds the dimmed full-window overlay for alerts and sheets. The constructor creates the box,
 * the labels, one button per entry and a separator for each button outside a sheet's cancel box;
 * layoutSubviews then places them by style. Entries and buttons are kept in the same order, and
 * each entry carries the index its button reports through the shared tap callback, so
 * buttonForIndex searches the entries rather than positions. layoutText places title and message
 * first and returns where the buttons start.
 */
#include "platform/ui/AlertOverlayView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {

const Color kDim = Color::fromRgb(0, 0, 0, 0.4);
const Color kBoxColor = Color::fromRgb(0.97, 0.97, 0.97);
const Color kSeparatorColor = Color::fromRgb(0.8, 0.8, 0.82);
const Color kActionColor = Color::fromRgb(0.0, 0.478, 1.0);
const Color kDestructiveColor = Color::fromRgb(1.0, 0.231, 0.188);
constexpr double kCornerRadius = 13.0;
constexpr double kPadding = 16.0;
constexpr double kSheetMargin = 8.0;
constexpr double kSheetButtonHeight = 57.0;

// A thin line drawn above a button; interaction is off so it never takes the button's touches.
std::shared_ptr<View> separator()
{
    auto line = View::create();
    line->setBackgroundColor(kSeparatorColor);
    line->setUserInteractionEnabled(false);
    return line;
}

} // namespace

AlertOverlayView::AlertOverlayView(const Rect& frame, Style style, const QString& title, const QString& message,
                                   std::vector<ButtonEntry> buttons, std::function<void(int)> tapped)
    : View(frame)
    , m_style(style)
    , m_entries(std::move(buttons))
    , m_box(View::create())
    , m_title(Label::create())
    , m_message(Label::create())
{
    setBackgroundColor(kDim);
    // Stretches with its superview so the dim keeps covering the whole window after a resize.
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_box->setBackgroundColor(kBoxColor);
    m_box->layer().setCornerRadius(kCornerRadius);
    m_box->setClipsToBounds(true);
    addSubview(m_box);
    m_title->setText(title);
    m_title->setFont(style == Style::Alert ? Font::boldSystemFontOfSize(17) : Font::boldSystemFontOfSize(13));
    m_message->setText(message);
    m_message->setFont(Font::systemFontOfSize(13));
    for (const auto& label : {m_title, m_message}) {
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::ByWordWrapping);
        label->setTextAlignment(TextAlignment::Center);
        label->setTextColor(style == Style::Alert ? Color::black() : Color::gray());
        m_box->addSubview(label);
    }

    // One shared copy of the callback serves every button rather than a copy per button.
    const auto shared = std::make_shared<std::function<void(int)>>(std::move(tapped));
    for (const ButtonEntry& entry : m_entries) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(entry.title);
        button->setTitleColor(entry.kind == ButtonKind::Destructive ? kDestructiveColor : kActionColor);
        // Sheet buttons use 20-point titles and alert buttons 17; a cancel button is bold in both.
        const double size = style == Style::Sheet ? 20 : 17;
        button->titleLabel()->setFont(entry.kind == ButtonKind::Cancel ? Font::boldSystemFontOfSize(size)
                                                                      : Font::systemFontOfSize(size));
        const int index = entry.index;
        button->addTarget(this, [shared, index](Control&) {
            if (*shared)
                (*shared)(index);
        }, ControlEvent::TouchUpInside);
        // In a sheet, each cancel entry goes into one separate rounded box created for the first.
        // These buttons get no separator, so m_separators is shorter than m_buttons by their
        // count.
        if (style == Style::Sheet && entry.kind == ButtonKind::Cancel) {
            if (!m_cancelBox) {
                m_cancelBox = View::create();
                m_cancelBox->setBackgroundColor(Color::white());
                m_cancelBox->layer().setCornerRadius(kCornerRadius);
                m_cancelBox->setClipsToBounds(true);
                addSubview(m_cancelBox);
            }
            m_cancelBox->addSubview(button);
        } else {
            auto line = separator();
            m_box->addSubview(line);
            m_separators.push_back(line);
            m_box->addSubview(button);
        }
        m_buttons.push_back(button);
    }
}

Button* AlertOverlayView::buttonForIndex(int index) const
{
    // Searches by reported index, since drawing order may differ from index order.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].index == index)
            return m_buttons[i].get();
    }
    return nullptr;
}

void AlertOverlayView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_style == Style::Alert)
        layoutAlert();
    else
        layoutSheet();
}

double AlertOverlayView::layoutText(double width, double y)
{
    const double textWidth = width - 2 * kPadding;
    bool any = false;
    for (Label* label : {m_title.get(), m_message.get()}) {
        // An empty label gets zero height and adds no spacing, so an alert without a message
        // spends no room on it.
        if (label->text().isEmpty()) {
            label->setFrame(Rect(kPadding, y, textWidth, 0));
            continue;
        }
        if (any)
            y += 4;
        const double height = label->sizeThatFits({textWidth, 0}).height;
        label->setFrame(Rect(kPadding, y, textWidth, height));
        y += height;
        any = true;
    }
    // With text, 20 points (16 of padding plus 4) follow it before the buttons; with none, y comes
    // back unchanged.
    return any ? y + kPadding + 4 : y;
}

void AlertOverlayView::layoutAlert()
{
    const Rect b = bounds();
    // The box is 270 wide, capped at the window width less 8 on each side: a 250-wide window gives
    // 234.
    const double width = std::min(kAlertWidth, b.width() - 2 * kSheetMargin);
    double y = layoutText(width, kPadding + 4);
    // Exactly two buttons share a row; one, or three and more, are stacked.
    const bool sideBySide = m_buttons.size() == 2;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (sideBySide) {
            const double half = width / 2;
            m_buttons[i]->setFrame(Rect(half * double(i), y, half, kButtonHeight));
            // In a pair, the first separator runs across the top of the row and the second is the
            // vertical line between the halves.
            m_separators[i]->setFrame(i == 0 ? Rect(0, y, width, 0.5) : Rect(half, y, 0.5, kButtonHeight));
        } else {
            m_buttons[i]->setFrame(Rect(0, y, width, kButtonHeight));
            m_separators[i]->setFrame(Rect(0, y, width, 0.5));
            y += kButtonHeight;
        }
    }
    // The loop does not advance y for a pair, so the row height is added once here.
    if (sideBySide)
        y += kButtonHeight;
    // Centres the box vertically; y is now the full height of text plus buttons.
    m_box->setFrame(Rect((b.width() - width) / 2, (b.height() - y) / 2, width, y));
}

void AlertOverlayView::layoutSheet()
{
    const Rect b = bounds();
    const double width = b.width() - 2 * kSheetMargin;
    const bool hasText = !m_title->text().isEmpty() || !m_message->text().isEmpty();
    // Without text the buttons start at the top edge of the box.
    double y = layoutText(width, hasText ? kPadding : 0);
    size_t line = 0;
    double bottom = b.height() - kSheetMargin;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // A cancel button fills its own box from the origin and has no separator, so line advances
        // only for stacked buttons.
        if (m_buttons[i]->superview() == m_cancelBox.get()) {
            m_buttons[i]->setFrame(Rect(0, 0, width, kSheetButtonHeight));
            continue;
        }
        m_buttons[i]->setFrame(Rect(0, y, width, kSheetButtonHeight));
        // The top button, at y = 0, gets a zero-height separator, so no line is drawn along the
        // rounded top edge.
        m_separators[line++]->setFrame(Rect(0, y, width, (y > 0 ? 0.5 : 0)));
        y += kSheetButtonHeight;
    }
    if (m_cancelBox) {
        // The cancel box sits 8 points above the bottom and the main box ends 8 points above it:
        // in a 600-high view the cancel box spans 535 to 592 and the main box ends at 527.
        m_cancelBox->setFrame(Rect(kSheetMargin, bottom - kSheetButtonHeight, width, kSheetButtonHeight));
        bottom -= kSheetButtonHeight + kSheetMargin;
    }
    m_box->setFrame(Rect(kSheetMargin, bottom - y, width, y));
    // The box is hidden when it holds neither text nor stacked buttons, as in a sheet with only a
    // cancel button.
    m_box->setHidden(y <= 0);
}

} // namespace ui
