#pragma once

#include "app/BaseViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QString>

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class TableView;
} // namespace ui

class MainvcModel;
class MyUIButton;

// The signed-in user's favourites: the articles loaded in one request, each row opening the
// article page. A row's heart removes the favourite after a confirmation, and the list is then
// loaded again. An empty list shows a picture in place of rows.
class FavoritesViewController : public BaseViewController,
                                public ui::TableViewDelegate,
                                public ui::TableViewDataSource,
                                public ui::AlertViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Asks for the list; each reply replaces it.
    void loadData();
    // A row's heart: asks whether to remove that favourite.
    void cancelFavor(MyUIButton& sender);
    // The confirmation's answer: "确定" (index 1) removes the favourite.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Made on first use, as large as the screen's view is then.
    std::shared_ptr<ui::TableView> favorTableView();
    void setFavorTableView(std::shared_ptr<ui::TableView> tableView) { m_favorTableView = std::move(tableView); }
    const std::vector<std::shared_ptr<MainvcModel>>& list() const { return m_list; }
    void setList(std::vector<std::shared_ptr<MainvcModel>> list) { m_list = std::move(list); }
    // The picture shown after a load without items; null otherwise.
    std::shared_ptr<ui::ImageView> emptyImageView() const { return m_emptyImageView; }

private:
    void listReplied(const QByteArray& body);
    void showEmptyState(bool empty);
    void revealTableBottom();
    void sendCancel(const MainvcModel& item);

    std::shared_ptr<ui::TableView> m_favorTableView;
    std::vector<std::shared_ptr<MainvcModel>> m_list;
    std::shared_ptr<ui::ImageView> m_emptyImageView;
    // The bottom inset this screen gave the table.
    double m_revealedBottom = 0;
    // The article the open confirmation asks about: the list may be reloaded under it.
    QString m_confirmingArticleID;
};
