/*
 * A full-window province and city picker: the view dims the screen, and a panel slides up from
 * below. The panel holds a toolbar (cancel, title, confirm) and a two-column picker. Provinces
 * come from the bundle's ordered "Address" list; choosing a province in column 0 reloads column 1
 * with that province's cities. Confirm hands the chosen pair to the block given to showCityView.
 * Cancel, confirm and a tap outside the panel all slide the panel down and remove the view.
 */
#include "personal/TWSelectCityView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OrderedDictionary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QVariantMap>

#include <cmath>

namespace {

// A width-scaled size: k on a screen 375 points wide.
double scaled(double k) { return ui::Screen::main().bounds().size.width * k / 375.0; }

// Duration in seconds of the backdrop fade and of the panel's slide in and out.
constexpr double kAnimationDuration = 0.3;

} // namespace

// The picker takes its data source and delegate as shared objects. This adapter is that object and
// passes every call on to the owner. It holds a plain reference to the view that makes it and
// keeps it in m_pickerLink.
class TWSelectCityView::PickerLink : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    explicit PickerLink(TWSelectCityView& owner) : m_owner(owner) {}
    long numberOfComponentsInPickerView(ui::PickerView& picker) override { return m_owner.numberOfComponentsInPickerView(picker); }
    long numberOfRowsInComponent(ui::PickerView& picker, long component) override
    {
        return m_owner.numberOfRowsInComponent(picker, component);
    }
    QString titleForRow(ui::PickerView& picker, long row, long component) override
    {
        return m_owner.titleForRow(picker, row, component);
    }
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& picker, long row, long component, ui::View* view) override
    {
        return m_owner.viewForRow(picker, row, component, view);
    }
    void didSelectRow(ui::PickerView& picker, long row, long component) override { m_owner.didSelectRow(picker, row, component); }

private:
    TWSelectCityView& m_owner;
};

TWSelectCityView::TWSelectCityView(const ui::Rect& frame, const QString& title)
    : View(frame)
{
    setBackgroundColor(ui::Color::clear());
    // The backdrop fades from clear to 70% black.
    animateWithDuration(kAnimationDuration, [this] { setBackgroundColor(ui::Color::fromRgb(0, 0, 0, 0.7)); });

    // Provinces and cities show in the list's own order.
    _AllARY = platform::Bundle::main().propertyListInOrder(QStringLiteral("Address")).toList();
    for (const QVariant& entry : std::as_const(_AllARY)) {
        const auto province = entry.value<platform::OrderedDictionary>();
        // Empty entries add no province.
        if (!province.isEmpty())
            _ProvinceAry.append(province.keys().first());
    }
    if (_ProvinceAry.isEmpty())
        qCWarning(lcPersonal) << "no provinces in the list \"Address\"";

    // The views are built first because loadCities reloads and selects rows in _pickView.
    buildViews(title);
    loadCities();
}

TWSelectCityView::~TWSelectCityView() = default;

std::shared_ptr<TWSelectCityView> TWSelectCityView::initWithTWFrame(const ui::Rect& frame, const QString& title)
{
    return std::make_shared<TWSelectCityView>(frame, title);
}

void TWSelectCityView::buildViews(const QString& title)
{
    const double width = frame().size.width;
    const double height = frame().size.height;

    // The panel starts at y = height, just below the view's bottom edge, until showCityView slides
    // it up.
    _BJView = ui::View::create({0, height, width, kPanelHeight});
    _BJView->setClipsToBounds(false);
    addSubview(_BJView);

    m_toolbar = ui::View::create({0, 0, width, scaled(60)});
    m_toolbar->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    _BJView->addSubview(m_toolbar);

    const auto makeButton = [](const QString& text) {
        auto button = ui::Button::create(ui::ButtonType::System);
        button->setTitle(text);
        button->setTitleColor(colorWithHexString(QStringLiteral("999999")));
        return button;
    };
    m_cancelButton = makeButton(QStringLiteral("取消"));
    m_cancelButton->setFrame({0, scaled(10), kButtonWidth, scaled(40)});
    m_cancelButton->addTarget(this, [this](ui::Control&) { leftBTN(); }, ui::ControlEvent::TouchUpInside);
    m_toolbar->addSubview(m_cancelButton);

    // The title fills the gap between the two buttons: the width minus two button widths.
    m_titleLabel = ui::Label::create({kButtonWidth, scaled(10), width - 2 * kButtonWidth, scaled(40)});
    m_titleLabel->setText(title);
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_toolbar->addSubview(m_titleLabel);

    m_confirmButton = makeButton(QStringLiteral("确定"));
    m_confirmButton->setFrame({width - kButtonWidth, scaled(10), kButtonWidth, scaled(40)});
    m_confirmButton->addTarget(this, [this](ui::Control&) { rightBTN(); }, ui::ControlEvent::TouchUpInside);
    m_toolbar->addSubview(m_confirmButton);

    _pickView = ui::PickerView::create({0, scaled(60), width, scaled(280)});
    _pickView->setBackgroundColor(ui::Color::white());
    m_pickerLink = std::make_shared<PickerLink>(*this);
    _pickView->setDataSource(m_pickerLink);
    _pickView->setDelegate(m_pickerLink);
    _BJView->addSubview(_pickView);
}

// The cities of the province at _proIndex, in the list's key order; column 1 back to its top.
void TWSelectCityView::loadCities()
{
    // With no valid province, _CityAry and column 1 stay as they were (empty at first).
    if (_proIndex < 0 || _proIndex >= _ProvinceAry.size())
        return;
    const QString province = _ProvinceAry.at(_proIndex);
    for (const QVariant& entry : std::as_const(_AllARY)) {
        const auto element = entry.value<platform::OrderedDictionary>();
        // Entries without the province are skipped; if none holds it, _CityAry keeps its previous
        // cities.
        if (!element.contains(province))
            continue;
        _CityAry = element.value(province).value<platform::OrderedDictionary>().keys();
        _pickView->reloadComponent(1);
        _pickView->selectRow(0, 1, true);
    }
}

void TWSelectCityView::showCityView(Sele sele)
{
    m_sele = std::move(sele);
    if (auto window = ui::Window::keyWindow())
        window->addSubview(shared_from_this());
    std::weak_ptr<ui::View> panel = _BJView;
    // The target is the truncated height minus the panel height: on a 667.5-high view, the panel's
    // top lands at 667 minus kPanelHeight.
    const double top = std::trunc(frame().size.height) - kPanelHeight;
    animateWithDuration(kAnimationDuration, [panel, top] {
        if (auto view = panel.lock()) {
            ui::Rect rect = view->frame();
            rect.origin.y = top;
            view->setFrame(rect);
        }
    });
}

void TWSelectCityView::leftBTN() { dismiss(); }

void TWSelectCityView::rightBTN()
{
    // An empty list has nothing to report; the picker only closes.
    const bool hasChoice = _proIndex >= 0 && _proIndex < _ProvinceAry.size() && _cityIndex >= 0
        && _cityIndex < _CityAry.size();
    if (m_sele && hasChoice)
        m_sele(_ProvinceAry.at(_proIndex), _CityAry.at(_cityIndex));
    dismiss();
}

void TWSelectCityView::dismiss()
{
    std::weak_ptr<ui::View> panel = _BJView;
    // Both captures are weak, so if the view is gone before the animation runs or ends, nothing is
    // moved or removed.
    std::weak_ptr<ui::View> overlay = weak_from_this();
    const double bottom = std::trunc(frame().size.height);
    animateWithDuration(
        kAnimationDuration,
        [panel, overlay, bottom] {
            if (auto view = panel.lock()) {
                ui::Rect rect = view->frame();
                rect.origin.y = bottom;
                view->setFrame(rect);
            }
            if (auto self = overlay.lock())
                self->setAlpha(0.1);
        },
        [overlay](bool) {
            if (auto self = overlay.lock())
                self->removeFromSuperview();
        });
}

long TWSelectCityView::numberOfComponentsInPickerView(ui::PickerView&) { return 2; }

long TWSelectCityView::numberOfRowsInComponent(ui::PickerView&, long component)
{
    // Column 0 lists provinces and column 1 cities; any other column has no rows.
    if (component == 0)
        return _ProvinceAry.size();
    if (component == 1)
        return _CityAry.size();
    return 0;
}

QString TWSelectCityView::titleForRow(ui::PickerView&, long row, long component)
{
    const QStringList& names = component == 0 ? _ProvinceAry : _CityAry;
    // Out-of-range rows or columns give an empty title.
    if ((component != 0 && component != 1) || row < 0 || row >= names.size())
        return {};
    return names.at(row);
}

std::shared_ptr<ui::View> TWSelectCityView::viewForRow(ui::PickerView& pickerView, long row, long component, ui::View*)
{
    // A fresh multi-line label is made on each call; the reusable view the picker passes in is
    // ignored.
    auto label = ui::Label::create();
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::boldSystemFontOfSize(14));
    label->setText(titleForRow(pickerView, row, component));
    return label;
}

void TWSelectCityView::didSelectRow(ui::PickerView&, long row, long component)
{
    if (component == 1) {
        _cityIndex = row;
    } else if (component == 0) {
        _proIndex = row;
        // A new province restarts at its first city, which is the row loadCities selects in column
        // 1.
        _cityIndex = 0;
        loadCities();
    }
}

void TWSelectCityView::touchesBegan(const std::vector<ui::Touch>& touches)
{
    for (const ui::Touch& touch : touches) {
        // Only touches whose view is this backdrop count; touches on the panel or its subviews are
        // skipped.
        if (touch.view() != this)
            continue;
        const ui::Point point = touch.locationInView(this);
        const ui::Rect panel = _BJView->frame();
        // The panel's frame is in this view's coordinates, so the touch point compares with it
        // directly. A touch outside the panel works like the cancel button.
        const bool inside = point.x >= panel.origin.x && point.x < panel.origin.x + panel.size.width
            && point.y >= panel.origin.y && point.y < panel.origin.y + panel.size.height;
        if (!inside) {
            leftBTN();
            return;
        }
    }
}
