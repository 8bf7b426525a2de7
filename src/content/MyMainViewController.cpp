/*
 * Runs the home feed: a grouped table whose header is an advertisement carousel and whose rows are
 * articles, both filled from one service call that is repeated page by page. Pull-down refresh
 * empties the articles and restarts paging, and pull-up asks for the next page until the article
 * count equals the reported total. m_pages gives each request a generation, so a reply is applied
 * only if its generation is still current. A row's heart adds or cancels a favourite with a POST;
 * every model and visible row with that article id then shows the new state. A heart tap without a
 * login opens the login page instead.
 */
#include "content/MyMainViewController.h"

#include "account/LoginViewController.h"
#include "app/TabRootAppearance.h"
#include "content/BanNerActivityViewController.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyUIButton.h"
#include "content/SDAdScrollView.h"
#include "model/MainvcModel.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FrameFlush.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PerfMarks.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/SessionClient.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/Constraints.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

using platform::json::arrayValue;
using platform::json::objectValue;
using platform::json::textValue;

namespace {

// Sent as text; loadMore compares the running article count with the total the reply reports, not
// with this size.
const QString kPageSize = QStringLiteral("10");
const QString kErrorText = QStringLiteral("网络连接错误!请检查您的网络");

double screenWidth() { return ui::Screen::main().bounds().width(); }
// Scales a length laid out for a 375-point-wide screen: on a 414-point screen, scaled(280) is 414
// * 280 / 375 = 309.12.
double scaled(double k) { return screenWidth() * k / 375; }

// The service path is appended to the configured base plus "appservice/", so
// "appArticle/v1/indexAdver" becomes base + "appservice/appArticle/v1/indexAdver".
QString serviceUrl(const QString& path) { return platform::Config::serviceBaseUrl() + QStringLiteral("appservice/") + path; }

std::shared_ptr<MainvcModel> advertFrom(const QVariantMap& item)
{
    auto model = std::make_shared<MainvcModel>();
    // Only the picture path is prefixed with the image base URL; the target URL and texts are kept
    // as sent.
    model->setPictureUrl(platform::Config::imageBaseUrl() + textValue(item.value(QStringLiteral("pictureUrl"))));
    model->setTargetUrl(textValue(item.value(QStringLiteral("targetUrl"))));
    model->setTitle(textValue(item.value(QStringLiteral("title"))));
    model->setRemarks(textValue(item.value(QStringLiteral("remarks"))));
    return model;
}

std::shared_ptr<MainvcModel> articleFrom(const QVariantMap& item)
{
    auto model = std::make_shared<MainvcModel>();
    model->setArticleID(textValue(item.value(QStringLiteral("id"))));
    model->setIntroduction(textValue(item.value(QStringLiteral("introduction"))));
    // Kept as text; rows read it with integerValue, and only 1 counts as a favourite.
    model->setIsCollection(textValue(item.value(QStringLiteral("isCollection"))));
    model->setArcticleTitle(textValue(item.value(QStringLiteral("title"))));
    model->setTargUrl(textValue(item.value(QStringLiteral("targetUrl"))));
    model->setBGImageUrl(platform::Config::imageBaseUrl() + textValue(item.value(QStringLiteral("url"))));
    return model;
}

// The heart of a row: filled for a favourite, outlined otherwise.
void showFavouriteState(MyUIButton& button, bool favourite)
{
    // The tag carries the state that click reads: tag 1 makes the next tap a cancel, any other tag
    // makes it an add.
    button.setTag(favourite ? 1 : 0);
    button.setImage(ui::Image::imageNamed(favourite ? QStringLiteral("img09select.png") : QStringLiteral("img09")));
}

} // namespace

void MyMainViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The table has to exist before loadMainData, which reloads it and ends its header's and
    // footer's refreshing.
    CreateTableView();
    // An empty list makes the first request's pageIndex "0".
    m_conModelArray.clear();
    loadMainData();
    // Behind the status bar, over the top of the table.
    auto strip = ui::View::create(ui::Rect(0, 0, screenWidth(), 20));
    strip->setBackgroundColor(ui::Color::white());
    // Added after the table, so the strip is drawn over it.
    view()->addSubview(strip);
}

void MyMainViewController::CreateTableView()
{
    const ui::Rect screen = ui::Screen::main().bounds();
    // 46 points past the bottom of the screen, under the tab shell's bar.
    m_myHomeTableView = ui::TableView::create(ui::Rect(0, 0, screen.width(), screen.height() + 46),
                                              ui::TableViewStyle::Grouped);
    auto self = sharedAs<MyMainViewController>();
    m_myHomeTableView->setDelegate(self);
    m_myHomeTableView->setDataSource(self);
    m_myHomeTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_myHomeTableView->setShowsVerticalScrollIndicator(false);
    // The table reaches 46 points below the screen and the shell's bottom bar covers the
    // screen's last 49*W/375: the last row and the footer scroll up to above the bar.
    ui::EdgeInsets inset = m_myHomeTableView->contentInset();
    // On a 375-point screen this adds 46 + 49 = 95 points; on a 414-point screen 46 + 49 * 414 /
    // 375 ≈ 100.1.
    inset.bottom += 46 + screen.width() * 49 / 375;
    m_myHomeTableView->setContentInset(inset);
    // The refresh blocks hold the controller weakly, so the table's controls do not keep it alive.
    std::weak_ptr<MyMainViewController> weakSelf = self;
    kit::RefreshHeader::attach(*m_myHomeTableView, [weakSelf] {
        if (auto feed = weakSelf.lock())
            feed->refresh();
    });
    kit::AutoRefreshFooter::attach(*m_myHomeTableView, [weakSelf] {
        if (auto feed = weakSelf.lock())
            feed->loadMore();
    });
    view()->addSubview(m_myHomeTableView);
}

void MyMainViewController::loadMainData()
{
    // A second page asked for before the first one came would start at the same offset and
    // list the same articles twice.
    if (m_pages.inFlight()) {
        qCInfo(lcContent) << "feed page already on its way";
    } else {
        sendPageRequest();
    }
    // The indicators never wait for the reply.
    m_myHomeTableView->reloadData();
    m_myHomeTableView->header()->endRefreshing();
    m_myHomeTableView->footer()->endRefreshing();
}

void MyMainViewController::sendPageRequest()
{
    QVariantMap parameters{{QStringLiteral("pageSize"), kPageSize},
                           {QStringLiteral("pageIndex"), QString::number(m_conModelArray.size())}};
    UserInfoManager& session = UserInfoManager::sharedManager();
    if (session.isLogin())
        parameters.insert(QStringLiteral("userId"), session.userID());
    // The generation is taken before the request goes out and checked by finish when its reply
    // comes back.
    const unsigned generation = m_pages.begin();
    std::weak_ptr<MyMainViewController> weakSelf = sharedAs<MyMainViewController>();
    // A reply for a list that a refresh has since replaced is dropped.
    auto current = [weakSelf, generation]() -> std::shared_ptr<MyMainViewController> {
        auto feed = weakSelf.lock();
        if (!feed)
            return nullptr;
        if (!feed->m_pages.finish(generation)) {
            qCInfo(lcContent) << "feed reply for a list since refreshed, dropped";
            return nullptr;
        }
        return feed;
    };
    platform::http::SessionClient::manager()->GET(
        serviceUrl(QStringLiteral("appArticle/v1/indexAdver")), parameters, {},
        [current](platform::http::SessionTask&, const QByteArray& body) {
            if (auto feed = current()) {
                feed->applyFeedReply(body);
                // Sent on success and failure alike, so anything waiting for the feed's first
                // drawing is not left waiting when the request fails.
                feed->announceWhenDrawn();
            }
        },
        [current](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            qCInfo(lcContent).noquote() << "feed request failed:" << error.toString();
            if (auto feed = current()) {
                feed->showNetworkAlert();
                feed->announceWhenDrawn();
            }
        });
}

void MyMainViewController::applyFeedReply(const QByteArray& body)
{
    const QVariantMap reply = objectValue(platform::json::parse(body));
    // The back end gives the status as text; a numeric 0 means the same.
    if (textValue(reply.value(QStringLiteral("status"))) == QLatin1String("0")) {
        // A failed status leaves the lists and the table as they were.
        showErrorOverlay();
        return;
    }
    const QVariantMap data = objectValue(reply.value(QStringLiteral("data")));
    // Adverts are replaced by each reply while articles are appended, so the carousel always shows
    // the latest page's adverts.
    m_banNerBGimageArray.clear();
    m_banTagaRRAY.clear();
    m_banNerArray = arrayValue(data.value(QStringLiteral("advertList")));
    for (const QVariant& item : std::as_const(m_banNerArray)) {
        auto advert = advertFrom(objectValue(item));
        m_banNerBGimageArray << advert->pictureUrl();
        // m_banTagaRRAY and m_banNerBGimageArray are filled in the same order, so a carousel page
        // index picks the matching advert model.
        m_banTagaRRAY.push_back(advert);
    }
    const QVariantMap pageData = objectValue(data.value(QStringLiteral("pageData")));
    for (const QVariant& item : arrayValue(pageData.value(QStringLiteral("dataList"))))
        m_conModelArray.push_back(articleFrom(objectValue(item)));
    // Kept as the raw JSON value; loadMore converts it with integerValue.
    m_maxtotal = objectValue(pageData.value(QStringLiteral("pageInfo"))).value(QStringLiteral("total"));
    m_myHomeTableView->reloadData();
    platform::PerfMarks::mark(QStringLiteral("feed-reply"));
    // The second mark waits for the next frame, after the reloaded table has been drawn.
    platform::PerfMarks::markAfterNextFrame(QStringLiteral("feed-drawn"));
}

void MyMainViewController::announceWhenDrawn()
{
    // Posted after the next frame is flushed, not at once, so observers see the table as drawn.
    platform::FrameFlush::afterNext(
        [] { platform::NotificationCenter::defaultCenter().postNotification(HomeFeedDidDrawNotification); });
}

void MyMainViewController::showErrorOverlay()
{
    // A text-only overlay on this view that hides itself after 1.5 seconds and is removed from the
    // view when hidden.
    m_mainContentHUD = kit::TextOverlay::showAddedTo(*view(), true);
    m_mainContentHUD->setMode(kit::TextOverlay::Mode::Text);
    m_mainContentHUD->setLabelText(kErrorText);
    m_mainContentHUD->setMargin(10);
    m_mainContentHUD->setYOffset(-20);
    m_mainContentHUD->setRemoveFromSuperViewOnHide(true);
    m_mainContentHUD->hide(true, 1.5);
}

void MyMainViewController::showNetworkAlert()
{
    auto alert = ui::AlertController::create(QStringLiteral("网络连接错误"), QStringLiteral("请检查您的网络配置"),
                                             ui::AlertController::Style::Alert);
    // The single Cancel action only dismisses the alert; nothing is retried.
    alert->addAction(ui::AlertAction::create(QStringLiteral("知道了"), ui::AlertAction::Style::Cancel));
    presentViewController(alert, true);
}

void MyMainViewController::refresh()
{
    // Pictures of the list that failed for their size get another try with the new list.
    QList<QUrl> pictures;
    // URLs are gathered before the list is cleared, since afterwards the old articles are gone.
    for (const QString& advert : std::as_const(m_banNerBGimageArray))
        pictures << QUrl(advert);
    for (const auto& article : m_conModelArray)
        pictures << QUrl(article->BGImageUrl());
    platform::http::ImageLoader::shared().forgetTooLarge(pictures);
    // Cleared before the request so the new first page asks for pageIndex "0".
    m_conModelArray.clear();
    // The new list's first page goes out at once; what is still on its way was for the old one.
    m_pages.restart();
    loadMainData();
}

void MyMainViewController::loadMore()
{
    // Total 23 with 20 held asks for another page; with 23 held the footer shows that there is no
    // more data.
    if (qint64(m_conModelArray.size()) != platform::json::integerValue(m_maxtotal))
        loadMainData();
    else
        m_myHomeTableView->footer()->endRefreshingWithNoMoreData();
}

long MyMainViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

// One section holds every article; the adverts live in its header.
long MyMainViewController::numberOfRowsInSection(ui::TableView&, long) { return long(m_conModelArray.size()); }

double MyMainViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return scaled(280); }

// The band stays, empty, when there is no advertisement.
double MyMainViewController::heightForHeaderInSection(ui::TableView&, long) { return scaled(175); }

std::shared_ptr<ui::View> MyMainViewController::viewForHeaderInSection(ui::TableView&, long)
{
    // Without adverts no carousel is built, but heightForHeaderInSection still reserves the band.
    if (m_banNerBGimageArray.isEmpty())
        return nullptr;
    // A new carousel, and with it a new title button, is built each time the table asks for the
    // header.
    auto carousel = SDAdScrollView::initWithFrame(ui::Rect(0, 0, screenWidth(), scaled(175)));
    carousel->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    carousel->setAdList(m_banNerBGimageArray);
    std::weak_ptr<MyMainViewController> weakSelf = sharedAs<MyMainViewController>();
    carousel->setTapActionBlock([weakSelf](SDAdScrollView& tapped) {
        auto feed = weakSelf.lock();
        // The list is replaced with each reply; the carousel shown is built from the latest one.
        if (!feed || tapped.currentPage() < 0 || size_t(tapped.currentPage()) >= feed->m_banTagaRRAY.size())
            return;
        QStringList adverts;
        for (const auto& advert : feed->m_banTagaRRAY)
            adverts << advert->description();
        qCInfo(lcContent).noquote() << "KLKLKLKLKL" + adverts.join(QStringLiteral(", "));
        auto page = ui::makeViewController<BanNerActivityViewController>();
        // The page index is checked against m_banTagaRRAY above, so this index is in range.
        page->setBanNerctentModel(feed->m_banTagaRRAY[size_t(tapped.currentPage())]);
        if (auto navigation = feed->navigationController())
            navigation->pushViewController(page, true);
    });

    auto title = ui::Button::create(ui::ButtonType::Custom);
    title->setTitle(QStringLiteral("Halvern家"));
    title->setTintColor(ui::Color::fromRgb(1, 0, 0));
    title->titleLabel()->setFont(ui::Font::systemFontOfSize(19));
    carousel->addSubview(title);
    const ui::View& band = *carousel;
    kit::Constraints::makeConstraints(*title, [&band](kit::ConstraintMaker& make) {
        make.top().equalTo(kit::topOf(band)).offset(10);
        make.centerX().equalTo(kit::centerXOf(band));
        make.height().equalTo(35);
        make.width().equalTo(125);
    });
    // Only the title of the most recently built header is kept.
    m_banNerTitle = title;
    return carousel;
}

std::shared_ptr<ui::TableViewCell> MyMainViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath)
{
    const long row = indexPath.row;
    // Each row has its own identifier, "Cell5" for row 5, so a cell is reused only for the row it
    // was made for.
    auto cell = tableView.dequeueReusableCell<FavorTableViewCell>(QStringLiteral("Cell%1").arg(row));
    if (!cell)
        cell = std::make_shared<FavorTableViewCell>();
    if (row < 0 || size_t(row) >= m_conModelArray.size())
        return cell;
    const MainvcModel& item = *m_conModelArray[size_t(row)];
    cell->titleLabel()->setText(item.ArcticleTitle());
    cell->subTitleLabel()->setText(item.introduction());
    platform::http::ImageLoader::shared().setImage(*cell->imgView(), QUrl(item.BGImageUrl()));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    auto button = cell->favorBtn();
    button->setArticleID(item.articleID());
    // The row index at build time; favouriteChanged trusts it only if the article at that index
    // still has the same id.
    button->setMODELID(row);
    // Only 1 is a favourite; any other value shows the row as not one, so a tap adds it.
    showFavouriteState(*button, platform::json::integerValue(item.isCollection()) == 1);
    std::weak_ptr<MyMainViewController> weakSelf = sharedAs<MyMainViewController>();
    // Dropping this controller's earlier target first keeps a reused cell from calling click twice
    // per tap.
    button->removeTarget(this, ui::ControlEvent::TouchUpInside);
    button->addTarget(
        this,
        [weakSelf](ui::Control& control) {
            if (auto feed = weakSelf.lock())
                feed->click(static_cast<MyUIButton&>(control));
        },
        ui::ControlEvent::TouchUpInside);
    return cell;
}

void MyMainViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    // A selection outside the list opens nothing.
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_conModelArray.size())
        return;
    auto page = ui::makeViewController<DetialContentViewController>();
    page->setContentModel(m_conModelArray[size_t(indexPath.row)]);
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

void MyMainViewController::click(MyUIButton& button)
{
    if (!UserInfoManager::sharedManager().isLogin()) {
        auto login = ui::makeViewController<LoginViewController>();
        // The login page gets the article id, and this tap changes no favourite.
        login->setArticleID(button.articleID());
        presentViewController(ui::NavigationController::create(login), true);
        return;
    }
    // tag 1 (a favourite) cancels it; tag 0 adds it.
    changeFavourite(button, button.tag() != 1);
}

void MyMainViewController::changeFavourite(MyUIButton& button, bool add)
{
    const QString articleID = button.articleID();
    if (articleID.isEmpty()) {
        // Nothing the back end could add or cancel.
        qCInfo(lcContent) << "favourite tap on an article without an id";
        return;
    }
    QVariantMap parameters{{QStringLiteral("userId"), UserInfoManager::sharedManager().userID()},
                           {QStringLiteral("referId"), articleID}};
    if (add)
        parameters.insert(QStringLiteral("typedef"), QStringLiteral("1"));
    std::weak_ptr<MyMainViewController> weakSelf = sharedAs<MyMainViewController>();
    // Held weakly so a pending request does not keep a cell's button alive after the cell is gone.
    std::weak_ptr<MyUIButton> weakButton = std::static_pointer_cast<MyUIButton>(button.shared_from_this());
    const long modelID = button.MODELID();
    platform::http::SessionClient::manager()->POST(
        serviceUrl(add ? QStringLiteral("collection/v1/add") : QStringLiteral("collection/v1/cancle")), parameters, {},
        [weakSelf, weakButton, articleID, modelID, add](platform::http::SessionTask&, const QByteArray& body) {
            if (add)
                qCInfo(lcContent).noquote() << "添加收藏成功返回数据" + platform::loggedBody(body);
            if (auto feed = weakSelf.lock())
                feed->favouriteChanged(weakButton, articleID, modelID, add);
        },
        [weakSelf](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            qCInfo(lcContent).noquote() << "favourite request failed:" << error.toString();
            // On failure the heart and models keep their old state and only the error overlay
            // shows.
            if (auto feed = weakSelf.lock())
                feed->showErrorOverlay();
        });
}

void MyMainViewController::favouriteChanged(const std::weak_ptr<MyUIButton>& weakButton, const QString& articleID,
                                            long modelID, bool added)
{
    if (auto button = weakButton.lock())
        showFavouriteState(*button, added);
    // The list may have been reloaded, paged or refreshed since the tap: the article is found
    // by its id, and a list refilled without it has the state from the back end.
    if (!added && modelID >= 0 && size_t(modelID) < m_conModelArray.size()
        && m_conModelArray[size_t(modelID)]->articleID() == articleID)
        qCInfo(lcContent).noquote() << m_conModelArray[size_t(modelID)]->description();
    showFavouriteOfArticle(articleID, added);
}

void MyMainViewController::showFavouriteOfArticle(const QString& articleID, bool favourite)
{
    for (const auto& model : m_conModelArray) {
        // Every model with that id is updated, so an article listed twice changes in both places.
        if (model->articleID() == articleID)
            model->setIsCollection(favourite ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Rows on screen may have been rebuilt since the tap, from the model as it was then.
    for (const auto& cell : m_myHomeTableView->visibleCells()) {
        // Rows of other cell types are skipped.
        auto row = std::dynamic_pointer_cast<FavorTableViewCell>(cell);
        if (row && row->favorBtn() && row->favorBtn()->articleID() == articleID)
            showFavouriteState(*row->favorBtn(), favourite);
    }
}

void MyMainViewController::createImage()
{
    ui::TabBarItem& item = tabBarItem();
    if (auto selected = item.selectedImage())
        item.setSelectedImage(selected->imageWithRenderingMode(ui::Image::RenderingMode::AlwaysOriginal));
    auto shell = tabBarController();
    ui::TabBarItem* shown = shell && shell->tabBar() ? shell->tabBar()->selectedItem() : nullptr;
    // Without a tab bar shell or a selected tab item, only this controller's own item is changed.
    if (!shown)
        return;
    if (auto icon = ui::Image::imageNamed(QStringLiteral("icon02.png")))
        shown->setSelectedImage(icon->imageWithRenderingMode(ui::Image::RenderingMode::AlwaysOriginal));
}

void MyMainViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    view()->setBackgroundColor(ui::Color::white());
    showTabRootBars(*this, animated);
    // Rows are rebuilt from the models each time the screen appears.
    m_myHomeTableView->reloadData();
}

void MyMainViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        // The back-swipe gesture is turned on again as this screen leaves.
        if (auto* gesture = navigation->interactivePopGestureRecognizer())
            gesture->setEnabled(true);
    }
}
