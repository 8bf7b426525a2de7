/*
 * Shows the service catalogue as a paged table of pictures, asking for five services at a time
 * starting at the count already listed. viewDidLoad builds the table with a pull-to-refresh header
 * and an auto-loading footer, then asks for the first page. Each request takes a ticket from
 * m_pages, and a reply counts only if its ticket still matches; applyReply then appends the
 * services and keeps the total the back end reports. refresh empties the list and renews the
 * ticket, so replies still on their way for the old list are dropped. A tapped row opens
 * ServiceShareViewController with that row's model.
 */
#include "content/MyServiceViewController.h"

#include "app/TabRootAppearance.h"
#include "content/ServiceShareViewController.h"
#include "content/ServiceTableViewCell.h"
#include "model/SerViceModel.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/SessionClient.h"
#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/kit/TextOverlay.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "util/ColorHex.h"

using platform::json::arrayValue;
using platform::json::objectValue;
using platform::json::textValue;

namespace {

// Sent as text in the query: with 12 services listed, the next request carries pageStart "12" and
// pageSize "5".
const QString kPageSize = QStringLiteral("5");

double screenWidth() { return ui::Screen::main().bounds().width(); }

// Builds one model from an item of the reply's services array; the picture path comes relative and
// is put after the image base URL.
std::shared_ptr<SerViceModel> serviceFrom(const QVariantMap& item)
{
    auto model = std::make_shared<SerViceModel>();
    model->setServiceId(textValue(item.value(QStringLiteral("id"))));
    model->setPictureUrl(platform::Config::imageBaseUrl() + textValue(item.value(QStringLiteral("pictureUrl"))));
    model->setTargetUrl(textValue(item.value(QStringLiteral("targetUrl"))));
    model->setTitle(textValue(item.value(QStringLiteral("title"))));
    model->setRemarks(textValue(item.value(QStringLiteral("remarks"))));
    return model;
}

} // namespace

// creataServiceTab must run before loadData, which reloads the table and ends its header's and
// footer's refreshing.
void MyServiceViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundColor(ui::Color::white());
    setEdgesForExtendedLayout(ui::RectEdge::None);
    creataServiceTab();
    m_serViceModelArray.clear();
    loadData();
    // Added last, so the white strip lies over the top of the table rather than under it.
    auto strip = ui::View::create(ui::Rect(0, 0, screenWidth(), 20));
    strip->setBackgroundColor(ui::Color::white());
    view()->addSubview(strip);
}

void MyServiceViewController::creataServiceTab()
{
    const ui::Rect screen = ui::Screen::main().bounds();
    m_serviceTableView = ui::TableView::create(ui::Rect(0, screen.width() * 20 / 375, screen.width(), screen.height()),
                                               ui::TableViewStyle::Plain);
    auto self = sharedAs<MyServiceViewController>();
    m_serviceTableView->setDelegate(self);
    m_serviceTableView->setDataSource(self);
    m_serviceTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table starts 20*W/375 down and is as tall as the screen, whose last 49*W/375 the
    // shell's bottom bar covers: the last row and the footer scroll up to above the bar.
    ui::EdgeInsets inset = m_serviceTableView->contentInset();
    // On a 375-wide screen the inset grows by 69 points; on a 414-wide one by 414*69/375, about
    // 76.2.
    inset.bottom += screen.width() * (20 + 49) / 375;
    m_serviceTableView->setContentInset(inset);
    view()->addSubview(m_serviceTableView);

    // The table is owned by this controller, so its refresh blocks hold only a weak pointer back
    // to it.
    std::weak_ptr<MyServiceViewController> weakSelf = self;
    auto header = std::make_shared<kit::RefreshHeader>();
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->setFrame(ui::Rect(0, -55, 320, 65));
    header->setRefreshingBlock([weakSelf] {
        if (auto list = weakSelf.lock())
            list->refresh();
    });
    m_serviceTableView->setHeader(header);
    m_serviceTableView->setShowsVerticalScrollIndicator(false);
    kit::AutoRefreshFooter::attach(*m_serviceTableView, [weakSelf] {
        if (auto list = weakSelf.lock())
            list->loadMore();
    });
}

void MyServiceViewController::loadData()
{
    // A second page asked for before the first one came would start at the same offset and
    // list the same services twice.
    if (m_pages.inFlight())
        qCInfo(lcContent) << "service page already on its way";
    else
        sendPageRequest();
    // The indicators never wait for the reply.
    m_serviceTableView->reloadData();
    // Ending both indicators here, whatever was sent, also stops a footer pull that found a
    // request already on its way.
    m_serviceTableView->header()->endRefreshing();
    m_serviceTableView->footer()->endRefreshing();
}

void MyServiceViewController::sendPageRequest()
{
    const QVariantMap parameters{{QStringLiteral("pageStart"), QString::number(m_serViceModelArray.size())},
                                 {QStringLiteral("pageSize"), kPageSize}};
    // Marks the request as in flight; the ticket is the current generation and is checked when the
    // reply comes.
    const unsigned generation = m_pages.begin();
    std::weak_ptr<MyServiceViewController> weakSelf = sharedAs<MyServiceViewController>();
    // A reply for a list that a refresh has since replaced is dropped.
    auto current = [weakSelf, generation]() -> std::shared_ptr<MyServiceViewController> {
        auto list = weakSelf.lock();
        if (!list)
            return nullptr;
        if (!list->m_pages.finish(generation)) {
            qCInfo(lcContent) << "service reply for a list since refreshed, dropped";
            return nullptr;
        }
        return list;
    };
    platform::http::SessionClient::manager()->GET(
        platform::Config::serviceBaseUrl() + QStringLiteral("appservice/advert/v1/mktapp/services"), parameters, {},
        [current](platform::http::SessionTask&, const QByteArray& body) {
            if (auto list = current())
                list->applyReply(body);
        },
        [current](platform::http::SessionTask&, const platform::http::NetworkError& error) {
            // Logged even when the reply is then dropped as outdated.
            qCInfo(lcContent).noquote() << "service list request failed:" << error.toString();
            if (auto list = current())
                list->showErrorOverlay();
        });
}

void MyServiceViewController::applyReply(const QByteArray& body)
{
    const QVariant parsed = platform::json::parse(body);
    qCInfo(lcContent).noquote() << "DDD" + platform::loggedBody(platform::json::serialize(parsed), "application/json");
    const QVariantMap reply = objectValue(parsed);
    // The back end gives the status as text; a numeric 0 means the same.
    if (textValue(reply.value(QStringLiteral("status"))) == QLatin1String("0")) {
        showErrorOverlay();
        return;
    }
    const QVariantMap data = objectValue(reply.value(QStringLiteral("data")));
    // Kept as the reply gives it; loadMore compares the listed count with it.
    m_toTalNumBeer = data.value(QStringLiteral("servicesTotal"));
    for (const QVariant& item : arrayValue(data.value(QStringLiteral("services"))))
        m_serViceModelArray.push_back(serviceFrom(objectValue(item)));
    m_serviceTableView->reloadData();
}

// A text-only overlay that hides itself after two seconds and is removed from the view when
// hidden; m_serviceHUD holds the latest one.
void MyServiceViewController::showErrorOverlay()
{
    m_serviceHUD = kit::TextOverlay::showAddedTo(*view(), true);
    m_serviceHUD->setMode(kit::TextOverlay::Mode::Text);
    m_serviceHUD->setLabelText(QStringLiteral("网络连接错误!请检查您的网络"));
    m_serviceHUD->setMargin(10);
    m_serviceHUD->setYOffset(-20);
    m_serviceHUD->setRemoveFromSuperViewOnHide(true);
    m_serviceHUD->hide(true, 2);
}

// Clearing before restart puts the next pageStart back at "0".
void MyServiceViewController::refresh()
{
    // Pictures of the list that failed for their size get another try with the new list.
    QList<QUrl> pictures;
    for (const auto& service : m_serViceModelArray)
        pictures << QUrl(service->pictureUrl());
    platform::http::ImageLoader::shared().forgetTooLarge(pictures);
    m_serViceModelArray.clear();
    // The new list's first page goes out at once; what is still on its way was for the old one.
    m_pages.restart();
    loadData();
}

void MyServiceViewController::loadMore()
{
    // With 10 listed and a total of 12, another page is asked for; with 10 of 10 the footer stops
    // for good until a refresh.
    if (qint64(m_serViceModelArray.size()) != platform::json::integerValue(m_toTalNumBeer))
        loadData();
    else
        m_serviceTableView->footer()->endRefreshingWithNoMoreData();
}

long MyServiceViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long MyServiceViewController::numberOfRowsInSection(ui::TableView&, long)
{
    return long(m_serViceModelArray.size());
}

// The picture is 230 of these 245; the row's grey shows as the gap below it.
double MyServiceViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // A 375-wide screen gives 245-point rows; a 414-wide one about 270.5.
    return screenWidth() * 245 / 375;
}

std::shared_ptr<ui::TableViewCell> MyServiceViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath)
{
    // Uses a cell the table already has for this path and makes a new one only when there is none
    // or it is of another type.
    auto cell = std::dynamic_pointer_cast<ServiceTableViewCell>(tableView.cellForRowAtIndexPath(indexPath));
    if (!cell)
        cell = std::make_shared<ServiceTableViewCell>(ui::TableViewCellStyle::Default, QStringLiteral("cell"));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    // A row beyond the list still gets the grey, unselectable cell, just with no picture.
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_serViceModelArray.size())
        return cell;
    platform::http::ImageLoader::shared().setImage(*cell->SBG_Imageview(),
                                                   QUrl(m_serViceModelArray[size_t(indexPath.row)]->pictureUrl()));
    return cell;
}

void MyServiceViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_serViceModelArray.size())
        return;
    // The page is only shown when this controller sits in a navigation controller; otherwise the
    // tap does nothing.
    auto page = ui::makeViewController<ServiceShareViewController>();
    page->setSerModel(m_serViceModelArray[size_t(indexPath.row)]);
    if (auto navigation = navigationController())
        navigation->pushViewController(page, true);
}

void MyServiceViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    view()->setBackgroundColor(ui::Color::white());
    showTabRootBars(*this, animated);
}
