/*
 * Shows the user's favourite articles. loadData asks the collection service for the list, and
 * listReplied rebuilds the models, reloads the table and shows a placeholder picture when the list
 * is empty. Tapping a row pushes the article page. Tapping a row's favourite button remembers that
 * article's ID and asks for confirmation; on confirmation the screen posts a cancel and then
 * reloads the list. The network and button handlers hold the screen weakly, so anything that
 * arrives after the screen is gone is dropped.
 */
#include "content/FavoritesViewController.h"

#include "app/TabRootAppearance.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyUIButton.h"
#include "model/MainvcModel.h"
#include "model/UserInfoManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/SessionClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

#include <algorithm>

using platform::json::textValue;

namespace {

double screenWidth() { return ui::Screen::main().bounds().width(); }

// Every endpoint lies under "appservice/" of the configured service base address.
QString serviceUrl(const QString& path) { return platform::Config::serviceBaseUrl() + QStringLiteral("appservice/") + path; }

// Turns one reply item into a model. Every field is read through textValue, and the picture path
// is prefixed with the configured image base address.
std::shared_ptr<MainvcModel> favouriteFrom(const QVariantMap& item)
{
    auto model = std::make_shared<MainvcModel>();
    model->setArticleID(textValue(item.value(QStringLiteral("id"))));
    model->setIntroduction(textValue(item.value(QStringLiteral("introduction"))));
    model->setTargUrl(textValue(item.value(QStringLiteral("targetUrl"))));
    model->setArcticleTitle(textValue(item.value(QStringLiteral("title"))));
    model->setBGImageUrl(platform::Config::imageBaseUrl() + textValue(item.value(QStringLiteral("url"))));
    return model;
}

} // namespace

void FavoritesViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The table takes the view's frame as it is at load time.
    view()->addSubview(favorTableView());
    loadData();
}

void FavoritesViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

std::shared_ptr<ui::TableView> FavoritesViewController::favorTableView()
{
    // Built lazily, once; every later call returns the same table.
    if (m_favorTableView)
        return m_favorTableView;
    const ui::Rect frame = view()->frame();
    // Loading the view may have made it already.
    if (m_favorTableView)
        return m_favorTableView;
    m_favorTableView = ui::TableView::create(frame, ui::TableViewStyle::Plain);
    m_favorTableView->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    m_favorTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<FavoritesViewController>();
    // The screen is both the delegate and the data source of its own table.
    m_favorTableView->setDelegate(self);
    m_favorTableView->setDataSource(self);
    return m_favorTableView;
}

void FavoritesViewController::loadData()
{
    // The request always carries typedef=1, and carries userId only when a non-empty user ID is
    // stored.
    QVariantMap parameters{{QStringLiteral("typedef"), QStringLiteral("1")}};
    const QString userID = UserInfoManager::sharedManager().userID();
    if (!userID.isEmpty())
        parameters.insert(QStringLiteral("userId"), userID);
    std::weak_ptr<FavoritesViewController> weakSelf = sharedAs<FavoritesViewController>();
    platform::http::SessionClient::manager()->GET(
        serviceUrl(QStringLiteral("collection/v1/list")), parameters, {},
        [weakSelf](platform::http::SessionTask&, const QByteArray& body) {
            if (auto self = weakSelf.lock())
                self->listReplied(body);
        },
        [](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            // The list shown stays as it is.
            qCInfo(lcContent).noquote() << QStringLiteral("K%1").arg(error.toString());
        });
}

void FavoritesViewController::listReplied(const QByteArray& body)
{
    qCInfo(lcContent).noquote() << platform::loggedBody(body);
    // Anything but a JSON object with a "data" list counts as a list without items.
    const QVariantMap reply = platform::json::objectValue(platform::json::parse(body));
    // Each reply replaces the whole list, so a malformed reply empties the table and brings up the
    // placeholder.
    m_list.clear();
    for (const QVariant& item : platform::json::arrayValue(reply.value(QStringLiteral("data")))) {
        // Entries that are not objects are skipped, so row numbers count only the object items.
        if (platform::json::isObject(item))
            m_list.push_back(favouriteFrom(item.toMap()));
    }
    favorTableView()->reloadData();
    // Called after the reload, so the placeholder and the rows always agree with m_list.
    showEmptyState(m_list.empty());
}

void FavoritesViewController::showEmptyState(bool empty)
{
    // When the list has items, any placeholder is removed and released, so an empty reply later
    // builds a fresh one.
    if (!empty) {
        if (m_emptyImageView)
            m_emptyImageView->removeFromSuperview();
        m_emptyImageView.reset();
        return;
    }
    // Repeated empty replies never stack placeholders; the existing one stays.
    if (m_emptyImageView)
        return;
    const ui::Rect screen = ui::Screen::main().bounds();
    const double W = screen.width();
    // The placeholder scales 150 design points: 150 on a 375 screen, 165.6 on a 414 screen.
    const double side = W * 150 / 375;
    m_emptyImageView = ui::ImageView::create(ui::Image::imageNamed(QStringLiteral("img24")));
    m_emptyImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_emptyImageView->setFrame(ui::Rect(0, 0, side, side));
    // Centred horizontally and raised by 64 scaled points: on a 375 by 667 screen the centre is
    // (187.5, 333.5 - 64 = 269.5).
    m_emptyImageView->setCenter(ui::Point{W / 2, screen.height() / 2 - 64 * W / 375});
    view()->addSubview(m_emptyImageView);
}

void FavoritesViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("收藏夹"));
    if (auto navigation = navigationController()) {
        ui::NavigationBar& bar = *navigation->navigationBar();
        bar.setTintColor(colorWithHexString(QStringLiteral("333333")));
        ui::TitleTextAttributes attributes = bar.titleTextAttributes();
        attributes.foregroundColor = colorWithHexString(QStringLiteral("333333"));
        bar.setTitleTextAttributes(attributes);
    }
    view()->setBackgroundColor(ui::Color::white());
    // The navigation bar shows (not animated) and the tab shell's bottom bar hides.
    showPushedScreenBars(*this, false);
    // Runs after the bars are set, so the inset is measured against the view's height as it stands
    // then.
    revealTableBottom();
}

void FavoritesViewController::revealTableBottom()
{
    // The table keeps the size the view had before the navigation bar took its top: what
    // lies below the view's bottom scrolls up into sight by this inset.
    auto table = favorTableView();
    const double hidden = std::max(0.0, table->frame().maxY() - view()->bounds().height());
    ui::EdgeInsets inset = table->contentInset();
    // Only the change since the last call is added. If 64 points were hidden last time and 64 are
    // hidden now, the inset stays the same; if 44 are hidden now, it shrinks by 20. Any bottom
    // inset set elsewhere is kept.
    inset.bottom += hidden - m_revealedBottom;
    m_revealedBottom = hidden;
    table->setContentInset(inset);
}

long FavoritesViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long FavoritesViewController::numberOfRowsInSection(ui::TableView&, long) { return long(m_list.size()); }

double FavoritesViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Each row is 300 design points high: 300 on a 375 screen, 331.2 on a 414 screen, which leaves
    // room for the cell's content ending at scaled(270).
    return screenWidth() * 300 / 375;
}

std::shared_ptr<ui::TableViewCell> FavoritesViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath)
{
    auto cell = FavorTableViewCell::cellWithTableView(tableView);
    const long row = indexPath.row;
    // A row outside the list gets its cell back without any content filled in.
    if (row < 0 || size_t(row) >= m_list.size())
        return cell;
    const MainvcModel& item = *m_list[size_t(row)];
    platform::http::ImageLoader::shared().setImage(*cell->imgView(), QUrl(item.BGImageUrl()));
    cell->titleLabel()->setText(item.ArcticleTitle());
    cell->subTitleLabel()->setText(item.introduction());

    auto button = cell->favorBtn();
    button->setImage(ui::Image::imageNamed(QStringLiteral("img09select")), ui::ControlState::Normal);
    // The row number is stored as the button's tag so that cancelFavor can find the item.
    button->setTag(row);
    std::weak_ptr<FavoritesViewController> weakSelf = sharedAs<FavoritesViewController>();
    // A reused cell still carries the action of its previous row.
    button->removeTarget(this, ui::ControlEvent::TouchUpInside);
    // The handler is added to the cell's MyUIButton, so the cast of the control matches.
    button->addTarget(
        this,
        [weakSelf](ui::Control& control) {
            if (auto self = weakSelf.lock())
                self->cancelFavor(static_cast<MyUIButton&>(control));
        },
        ui::ControlEvent::TouchUpInside);
    return cell;
}

void FavoritesViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Deselected at once, with animation, so the row does not stay highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_list.size())
        return;
    // The page is pushed only when this screen sits in a navigation stack.
    auto page = ui::makeViewController<DetialContentViewController>();
    page->setContentModel(m_list[size_t(indexPath.row)]);
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

void FavoritesViewController::cancelFavor(MyUIButton& sender)
{
    const long row = sender.tag();
    // The article ID is captured when the question is asked, because the list may be reloaded
    // before the answer comes. An out-of-range tag leaves the ID empty.
    m_confirmingArticleID = row >= 0 && size_t(row) < m_list.size() ? m_list[size_t(row)]->articleID() : QString();
    auto alert = ui::AlertView::create(QStringLiteral("取消收藏"), QStringLiteral("确定取消收藏?"),
                                       std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<FavoritesViewController>()),
                                       QStringLiteral("取消"), {QStringLiteral("确定")});
    alert->setTag(row);
    alert->show();
}

void FavoritesViewController::clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Only button index 1 goes on; any other answer keeps the favourite.
    if (buttonIndex != 1)
        return;
    // The row asked about, or wherever a reload since has put its article; nothing when the
    // list no longer holds it, so that another favourite is never removed in its place.
    const long row = alertView.tag();
    std::shared_ptr<MainvcModel> item;
    if (row >= 0 && size_t(row) < m_list.size() && m_list[size_t(row)]->articleID() == m_confirmingArticleID)
        item = m_list[size_t(row)];
    // A fallback scan by ID. For example, if article A was asked about at row 2 and a reload has
    // since moved it to row 0, the scan finds it at row 0. An empty captured ID can match an item
    // whose ID is also empty, but sendCancel then returns without sending.
    for (size_t i = 0; !item && i < m_list.size(); ++i) {
        if (m_list[i]->articleID() == m_confirmingArticleID)
            item = m_list[i];
    }
    if (item)
        sendCancel(*item);
}

void FavoritesViewController::sendCancel(const MainvcModel& item)
{
    const QString userID = UserInfoManager::sharedManager().userID();
    // No request is sent without both a user ID and an article ID.
    if (userID.isEmpty() || item.articleID().isEmpty())
        return;
    const QVariantMap parameters{{QStringLiteral("userId"), userID}, {QStringLiteral("referId"), item.articleID()}};
    std::weak_ptr<FavoritesViewController> weakSelf = sharedAs<FavoritesViewController>();
    platform::http::SessionClient::manager()->POST(
        serviceUrl(QStringLiteral("collection/v1/cancle")), parameters, {},
        [weakSelf](platform::http::SessionTask&, const QByteArray& body) {
            qCInfo(lcContent).noquote() << QStringLiteral("取消收藏成功返回数据%1").arg(platform::loggedBody(body));
            // The row goes when the reload's reply comes.
            if (auto self = weakSelf.lock())
                self->loadData();
        },
        [](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            // A failure is only logged; the list and its rows stay as they are.
            qCInfo(lcContent).noquote() << QStringLiteral("取消收藏失败返回错误原因%1").arg(error.toString());
        });
}
