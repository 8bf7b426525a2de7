#pragma once

#include "app/BaseViewController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class HouseTableView;
class MyHouseTableViewCell;

// The house screen: the counts of bedrooms, living rooms and bathrooms, chosen on a picker
// panel that slides up from the bottom of the window, and the floor area typed in the last
// row. "提交" sends them all; a successful reply becomes the session's user record and the
// screen closes.
class MyHouseViewController : public BaseViewController,
                              public ui::TableViewDelegate,
                              public ui::TableViewDataSource,
                              public ui::PickerViewDelegate,
                              public ui::PickerViewDataSource {
public:
    static constexpr long kConfirmTag = 999;
    static inline const QString kMissingCountText = QStringLiteral("请选择房屋组成！");
    static inline const QString kMissingAreaText = QStringLiteral("请输入房屋面积！");
    static inline const QString kRefreshFailedText = QStringLiteral("刷新失败，请稍后再试！");

    ~MyHouseViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long numberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    double widthForComponent(ui::PickerView& pickerView, long component) override;
    double rowHeightForComponent(ui::PickerView& pickerView, long component) override;
    QString titleForRow(ui::PickerView& pickerView, long row, long component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& pickerView, long row, long component, ui::View* view) override;
    void didSelectRow(ui::PickerView& pickerView, long row, long component) override;

    void tapAction();
    // Closes the panel; the confirm button (tag 999) first takes the wheels' rows over.
    void hiddenPicker(ui::View* sender);
    void pickerViewShow();
    void submitInfo();

    std::shared_ptr<HouseTableView> myHouseTableView();
    std::shared_ptr<ui::PickerView> picker();
    std::shared_ptr<ui::View> pickerView();
    std::shared_ptr<ui::View> buttonBackView() const { return m_buttonBackView; }

    const QVariantList& housePickerArr() const { return m_housePickerArr; }
    const std::vector<std::shared_ptr<MyHouseTableViewCell>>& cellArr() const { return m_cellArr; }
    const QVariantMap& dic() const { return m_dic; }

private:
    void showOverlay(const QString& text);
    void setTouchesTaken(bool taken);
    void placePanel(bool shown);
    void startWheelsAtRecordedCounts();
    void restoreWheelsAsOpened();
    QString countToSend(long column, long row) const;

    QVariantList m_housePickerArr;
    std::vector<std::shared_ptr<MyHouseTableViewCell>> m_cellArr;
    QVariantMap m_dic;
    std::shared_ptr<ui::View> m_buttonBackView;
    std::shared_ptr<HouseTableView> m_myHouseTableView;
    std::shared_ptr<ui::PickerView> m_picker;
    std::shared_ptr<ui::View> m_pickerView;
    // While the panel is open: the wheels' rows and the turned-wheel keys as they were when it
    // opened, so that closing it without "确定" puts both back.
    std::optional<std::vector<long>> m_rowsAtOpen;
    QVariantMap m_turnedAtOpen;
    // Recorded counts that no row of their wheel shows, by column.
    std::map<long, QString> m_countsBeyondList;
};
