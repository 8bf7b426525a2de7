#pragma once

#include "content/PageRequests.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QVariant>

#include <memory>
#include <vector>

namespace kit {
class TextOverlay;
}
namespace ui {
class TableView;
}

class SerViceModel;

// The service list, the second tab: the catalogue of services as pictures, five at a time.
// A tapped service opens as a web page.
class MyServiceViewController : public ui::ViewController,
                                public ui::TableViewDelegate,
                                public ui::TableViewDataSource {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Asks for the five services after those listed so far.
    void loadData();
    void creataServiceTab();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // State, read-only from outside.
    std::shared_ptr<ui::TableView> ServiceTableView() const { return m_serviceTableView; }
    const std::vector<std::shared_ptr<SerViceModel>>& SerViceModelArray() const { return m_serViceModelArray; }
    // Invalid until a reply gave one.
    QVariant toTalNumBeer() const { return m_toTalNumBeer; }
    std::shared_ptr<kit::TextOverlay> ServiceHUD() const { return m_serviceHUD; }

private:
    void refresh();
    void loadMore();
    void sendPageRequest();
    void applyReply(const QByteArray& body);
    void showErrorOverlay();

    std::shared_ptr<ui::TableView> m_serviceTableView;
    std::vector<std::shared_ptr<SerViceModel>> m_serViceModelArray;
    QVariant m_toTalNumBeer;
    std::shared_ptr<kit::TextOverlay> m_serviceHUD;
    PageRequests m_pages;
};
