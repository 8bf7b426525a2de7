#pragma once

#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ui {
class Button;
class Label;
class Touch;
}

// The province and city picker: a dimmed full-screen overlay whose panel (a toolbar with
// "取消", a title and "确定", over a two-column picker) slides up from the bottom edge. The
// provinces and their cities come from the bundle list "Address". The choice is reported
// through `sele`, province first; the overlay removes itself once it has slid away.
class TWSelectCityView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    using Sele = std::function<void(const QString& provinceName, const QString& cityName)>;
    static constexpr double kPanelHeight = 280.0;
    static constexpr double kButtonWidth = 60.0;

    TWSelectCityView(const ui::Rect& frame, const QString& title);
    ~TWSelectCityView() override;
    static std::shared_ptr<TWSelectCityView> initWithTWFrame(const ui::Rect& frame, const QString& title);

    Sele sele() const { return m_sele; }
    void setSele(Sele sele) { m_sele = std::move(sele); }

    // Keeps the block, adds the overlay to the key window and slides the panel up.
    void showCityView(Sele sele);
    void leftBTN();
    void rightBTN();

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long numberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    QString titleForRow(ui::PickerView& pickerView, long row, long component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& pickerView, long row, long component, ui::View* view) override;
    void didSelectRow(ui::PickerView& pickerView, long row, long component) override;

    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    // The parts, for those who look at them.
    std::shared_ptr<ui::View> BJView() const { return _BJView; }
    std::shared_ptr<ui::PickerView> pickView() const { return _pickView; }
    std::shared_ptr<ui::View> toolbar() const { return m_toolbar; }
    std::shared_ptr<ui::Button> cancelButton() const { return m_cancelButton; }
    std::shared_ptr<ui::Button> confirmButton() const { return m_confirmButton; }
    std::shared_ptr<ui::Label> titleLabel() const { return m_titleLabel; }
    const QStringList& ProvinceAry() const { return _ProvinceAry; }
    const QStringList& CityAry() const { return _CityAry; }
    long proIndex() const { return _proIndex; }
    long cityIndex() const { return _cityIndex; }

private:
    class PickerLink;

    void buildViews(const QString& title);
    void loadCities();
    void dismiss();

    std::shared_ptr<ui::View> _BJView;
    QVariantList _AllARY;
    QStringList _ProvinceAry;
    QStringList _CityAry;
    std::shared_ptr<ui::PickerView> _pickView;
    long _proIndex = 0;
    long _cityIndex = 0;
    Sele m_sele;

    std::shared_ptr<ui::View> m_toolbar;
    std::shared_ptr<ui::Button> m_cancelButton;
    std::shared_ptr<ui::Button> m_confirmButton;
    std::shared_ptr<ui::Label> m_titleLabel;
    // Feeds the picker from this view; the picker holds its data source and delegate weakly,
    // and this view cannot hand out a shared pointer to itself while it is being built.
    std::shared_ptr<PickerLink> m_pickerLink;
};
