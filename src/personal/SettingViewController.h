#pragma once

#include "app/BaseViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace ui {
class TableView;
}

// The settings list from the bundle's "Settings" property list. Section 0: system settings,
// cache size (tap to clear), feedback, About, rating in the store; every later section signs
// the user out after a confirmation.
class SettingViewController : public BaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate {
public:
    static constexpr long kSignOutAlertTag = 998;
    static constexpr long kCacheAlertTag = 999;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadData();
    // The caches folder's size as shown in the cache row ("1.23M"), measured now; the row
    // itself measures off the main thread.
    QString getCacheSize();
    void cleanCache();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const QVariantList& list() const { return m_list; }
    // Made on first use, as large as the screen's view is then.
    std::shared_ptr<ui::TableView> settingTB();
    void setSettingTB(std::shared_ptr<ui::TableView> tableView) { m_settingTB = std::move(tableView); }

private:
    void showAlert(const QString& title, const QString& message, long tag);
    void signOut();
    void signedOut();

    QVariantList m_list;
    std::shared_ptr<ui::TableView> m_settingTB;
    quint64 m_cacheMeasurement = 0;
};
