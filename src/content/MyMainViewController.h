#pragma once

#include "content/PageRequests.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kit {
class TextOverlay;
}
namespace ui {
class Button;
class TableView;
} // namespace ui

class MainvcModel;
class MyUIButton;

// The home feed, the first tab: articles loaded ten at a time under a header with the
// advertisement carousel. Rows open the article page, the carousel opens the advertisement's
// page, and each row's heart adds or removes the article from the signed-in user's favourites
// (or asks a signed-out user to sign in first).
// Posted once a feed reply (or its failure) has reached the screen: the first screen is complete
// and work that can wait may begin.
inline const QString HomeFeedDidDrawNotification = QStringLiteral("HomeFeedDidDrawNotification");

class MyMainViewController : public ui::ViewController, public ui::TableViewDelegate, public ui::TableViewDataSource {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Asks for the page after the articles listed so far.
    void loadMainData();
    void CreateTableView();
    // The action of every row's favourite button.
    void click(MyUIButton& button);
    // Gives the tab bar item's selected image, and the selected item of the shell's tab bar,
    // pictures that are drawn as they are, never tinted.
    void createImage();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // State, read-only from outside.
    std::shared_ptr<ui::TableView> MyHomeTableView() const { return m_myHomeTableView; }
    const std::vector<std::shared_ptr<MainvcModel>>& ConModelArray() const { return m_conModelArray; }
    const QStringList& BanNerBGimageArray() const { return m_banNerBGimageArray; }
    const std::vector<std::shared_ptr<MainvcModel>>& banTagaRRAY() const { return m_banTagaRRAY; }
    const QVariantList& BanNerArray() const { return m_banNerArray; }
    // Invalid until a reply gave one.
    QVariant maxtotal() const { return m_maxtotal; }
    std::shared_ptr<ui::Button> BanNerTitle() const { return m_banNerTitle.lock(); }
    std::shared_ptr<kit::TextOverlay> MainContentHUD() const { return m_mainContentHUD; }

private:
    void refresh();
    void loadMore();
    void sendPageRequest();
    void applyFeedReply(const QByteArray& body);
    // The rows of that article, in the model and on screen, take the new favourite state.
    void showFavouriteOfArticle(const QString& articleID, bool favourite);
    void showNetworkAlert();
    void showErrorOverlay();
    void announceWhenDrawn();
    void changeFavourite(MyUIButton& button, bool add);
    void favouriteChanged(const std::weak_ptr<MyUIButton>& button, const QString& articleID, long modelID, bool added);

    std::shared_ptr<ui::TableView> m_myHomeTableView;
    std::vector<std::shared_ptr<MainvcModel>> m_conModelArray;
    QStringList m_banNerBGimageArray;
    std::vector<std::shared_ptr<MainvcModel>> m_banTagaRRAY;
    QVariantList m_banNerArray;
    QVariant m_maxtotal;
    std::weak_ptr<ui::Button> m_banNerTitle;
    std::shared_ptr<kit::TextOverlay> m_mainContentHUD;
    PageRequests m_pages;
};
