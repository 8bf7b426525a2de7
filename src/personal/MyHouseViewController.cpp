/*
 * Runs the house-information screen: a four-row table (bedroom, living-room and bathroom counts,
 * then the area field) and a slide-up panel of count wheels whose titles come from the bundle's
 * "MyHouse" list. The panel lives in the key window, above everything, and the table and
 * navigation bar ignore touches while it is open. m_dic collects what is sent: turned-wheel keys
 * as wheels move, confirmed keys on "确定" and at submit, then area and token. A cancel restores the
 * wheels and turned keys saved at opening. myHouseTableView() must run before picker(), since it
 * loads the columns the wheels count.
 */
#include "personal/MyHouseViewController.h"

#include "account/AccountMessage.h"
#include "account/AccountReply.h"
#include "app/TabRootAppearance.h"
#include "model/UserInfoManager.h"
#include "model/UserModel.h"
#include "net/Login_RegisterAPI.h"
#include "personal/HouseBodyFont.h"
#include "personal/HouseTableView.h"
#include "personal/MyHouseTableViewCell.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <algorithm>

namespace {

// Seconds for the panel to slide in or out.
constexpr double kAnimationDuration = 0.3;
constexpr long kRowCount = 4;
// The area row is the last of the four; every other row opens the wheels.
constexpr long kAreaRow = 3;

// Shown on a row with no recorded count, and compared by submitInfo to tell that a row is still
// unchosen.
const QString kBedroomPrompt = QStringLiteral("请选择卧室数量");
const QString kLivingroomPrompt = QStringLiteral("请选择客厅数量");
const QString kBathroomPrompt = QStringLiteral("请选择卫生间数量");

double screenWidth() { return ui::Screen::main().bounds().size.width; }
double screenHeight() { return ui::Screen::main().bounds().size.height; }

// The confirmed count of column k goes under these keys; a turned wheel under the ...Qty ones.
QString confirmedKey(long column)
{
    // Column 0 maps to "bedroom", 1 to "lroom", and any other column, negatives included, to
    // "broom".
    if (column == 0)
        return QStringLiteral("bedroom");
    if (column == 1)
        return QStringLiteral("lroom");
    return QStringLiteral("broom");
}

QString turnedKey(long column)
{
    switch (column) {
    case 0: return QStringLiteral("bedroomQty");
    case 1: return QStringLiteral("livingroomQty");
    case 2: return QStringLiteral("bathroomQty");
    // Columns past the third have no turned key, so turning them records nothing.
    default: return {};
    }
}

} // namespace

MyHouseViewController::~MyHouseViewController()
{
    // The panel lives in the window, not in this screen's view: it goes with the screen.
    if (m_pickerView)
        m_pickerView->removeFromSuperview();
}

void MyHouseViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Table first: building it loads the columns that pickerView() and picker() need to start the
    // wheels.
    view()->addSubview(myHouseTableView());
    // The panel goes into the key window, so when shown it covers the navigation bar as well.
    if (auto window = ui::Window::keyWindow())
        window->addSubview(pickerView());
}

void MyHouseViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("房屋信息"));
    std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
    // Submit holds the screen weakly, like every callback on this screen.
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(QStringLiteral("提交"), ui::BarButtonItem::Style::Plain, [weak] {
        if (auto self = weak.lock())
            self->submitInfo();
    }));
    if (auto navigation = navigationController())
        navigation->navigationBar()->setTintColor(colorWithHexString(QStringLiteral("333333")));
    showPushedScreenBars(*this, false);
}

void MyHouseViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Leaving the screen closes the panel as a cancel, restoring the wheels, and gives touches
    // back to the table and the bar.
    hiddenPicker(nullptr);
}

std::shared_ptr<HouseTableView> MyHouseViewController::myHouseTableView()
{
    if (m_myHouseTableView)
        return m_myHouseTableView;
    const ui::Rect frame = view()->frame();
    if (m_myHouseTableView)
        return m_myHouseTableView;
    m_myHouseTableView = HouseTableView::create(frame, ui::TableViewStyle::Plain);
    m_myHouseTableView->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    m_myHouseTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Each entry is one wheel's list of titles; row r of a wheel stands for the count r + 1.
    m_housePickerArr = platform::Bundle::main().propertyList(QStringLiteral("MyHouse")).toList();
    if (m_housePickerArr.isEmpty())
        qCWarning(lcPersonal) << "no picker columns in \"MyHouse.plist\"";
    // Starting fresh with the table: no cells handed out yet and nothing to send.
    m_cellArr.clear();
    m_dic.clear();
    auto self = sharedAs<MyHouseViewController>();
    m_myHouseTableView->setDelegate(self);
    m_myHouseTableView->setDataSource(self);
    return m_myHouseTableView;
}

std::shared_ptr<ui::PickerView> MyHouseViewController::picker()
{
    if (m_picker)
        return m_picker;
    // Starts just below the screen, 280 scaled points tall; placePanel moves it.
    m_picker = ui::PickerView::create({0, screenHeight(), screenWidth(), houseScaled(280)});
    m_picker->setBackgroundColor(ui::Color::white());
    auto self = sharedAs<MyHouseViewController>();
    m_picker->setDelegate(self);
    m_picker->setDataSource(self);
    // Needs the columns already loaded and the delegate set, since it asks the picker for
    // component and row counts.
    startWheelsAtRecordedCounts();
    return m_picker;
}

std::shared_ptr<ui::View> MyHouseViewController::pickerView()
{
    if (m_pickerView)
        return m_pickerView;
    const double width = screenWidth();
    const double height = screenHeight();
    m_pickerView = ui::View::create({0, 0, width, height});
    // Clear at first; placePanel darkens it to 0.7 alpha while shown.
    m_pickerView->setBackgroundColor(ui::Color::fromRgb(0, 0, 0, 0));
    std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
    auto tap = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->tapAction();
    });
    // Only the dimmed area closes the panel; the wheels and the bar keep their own touches.
    std::weak_ptr<ui::View> backdrop = m_pickerView;
    tap->setShouldReceiveTouch([backdrop](ui::GestureRecognizer&, const ui::Touch& touch) {
        // A touch on the wheels or the bar has another view, so only a tap on the backdrop itself
        // closes the panel.
        return touch.view() == backdrop.lock().get();
    });
    m_pickerView->addGestureRecognizer(tap);
    m_pickerView->addSubview(picker());

    // The bar starts off screen together with the wheels.
    m_buttonBackView = ui::View::create({0, height, width, houseScaled(60)});
    m_buttonBackView->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    const auto makeButton = [this](const QString& text) {
        auto button = ui::Button::create(ui::ButtonType::System);
        button->setTitle(text);
        button->setTitleColor(colorWithHexString(QStringLiteral("999999")));
        std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
        // Both buttons call hiddenPicker with themselves; only "确定" carries kConfirmTag, so "取消"
        // takes the restore path.
        button->addTarget(this, [weak](ui::Control& sender) {
            if (auto self = weak.lock())
                self->hiddenPicker(&sender);
        }, ui::ControlEvent::TouchUpInside);
        return button;
    };
    auto cancel = makeButton(QStringLiteral("取消"));
    cancel->setFrame({0, houseScaled(10), 60, 40});
    m_buttonBackView->addSubview(cancel);
    auto title = ui::Label::create({houseScaled(50), houseScaled(10), houseScaled(275), 40});
    title->setText(QStringLiteral("房屋信息"));
    title->setFont(houseBodyFont());
    title->setTextAlignment(ui::TextAlignment::Center);
    m_buttonBackView->addSubview(title);
    auto confirm = makeButton(QStringLiteral("确定"));
    confirm->setFrame({width - houseScaled(60), houseScaled(10), 60, 40});
    confirm->setTag(kConfirmTag);
    m_buttonBackView->addSubview(confirm);
    m_pickerView->addSubview(m_buttonBackView);
    // Hidden until pickerViewShow, so it takes no touches before then.
    m_pickerView->setHidden(true);
    return m_pickerView;
}

// The wheels start at the counts the record holds, so that a submit that only changes the
// area sends the counts the rows show rather than those of the first rows.
void MyHouseViewController::startWheelsAtRecordedCounts()
{
    auto user = UserInfoManager::sharedManager().userInfo();
    if (!user)
        return;
    const QStringList counts{user->userBedroomQty(), user->userLivingroomQty(), user->userBathroomQty()};
    // Stops at the shorter of the three recorded counts and the wheels present; an empty plist
    // means no wheel is set.
    for (long k = 0; k < long(counts.size()) && k < m_picker->numberOfComponents(); ++k) {
        bool ok = false;
        // A recorded "3" selects row 2; "0", a negative or a non-number is skipped and leaves that
        // wheel as it is.
        const long row = counts[int(k)].toLong(&ok) - 1;
        const long rows = m_picker->numberOfRowsInComponent(k);
        if (!ok || row < 0 || rows == 0)
            continue;
        // With 5 rows, a recorded "7" gives row 6: the wheel goes to row 4 and "7" is kept for
        // countToSend.
        if (row >= rows) {
            m_countsBeyondList[k] = counts[int(k)];
            // A normal state of the data, not a fault: a detail for whoever follows the screen.
            qCInfo(lcPersonal).noquote() << QStringLiteral("recorded count %1 of column %2 is beyond the list's %3 rows; "
                                                           "the wheel starts at its last row and the count is kept "
                                                           "until the wheel is turned")
                                                .arg(counts[int(k)])
                                                .arg(k)
                                                .arg(rows);
        }
        m_picker->selectRow(std::min(row, rows - 1), k, false);
    }
}

long MyHouseViewController::numberOfRowsInSection(ui::TableView&, long) { return kRowCount; }

std::shared_ptr<ui::TableViewCell> MyHouseViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath)
{
    auto cell = MyHouseTableViewCell::cellWithTableView(tableView);
    auto user = UserInfoManager::sharedManager().userInfo();
    const auto titled = [](const QString& count, const QString& format, const QString& prompt) {
        // A count of "3" on the bedroom row reads "3室"; an empty count, or no user, shows the
        // prompt.
        return count.isEmpty() ? prompt : format.arg(count);
    };
    auto title = cell->titleLabel();
    switch (indexPath.row) {
    case 0:
        title->setText(titled(user ? user->userBedroomQty() : QString(), QStringLiteral("%1室"), kBedroomPrompt));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    case 1:
        title->setText(titled(user ? user->userLivingroomQty() : QString(), QStringLiteral("%1厅"), kLivingroomPrompt));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    case 2:
        title->setText(titled(user ? user->userBathroomQty() : QString(), QStringLiteral("%1卫"), kBathroomPrompt));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    default:
        title->setText(QStringLiteral("请输入建筑面积"));
        // The field is filled only from a non-empty record; otherwise it keeps its current text.
        if (user && !user->userHouseArea().isEmpty())
            cell->areaTF()->setText(user->userHouseArea());
        // Only this row reveals the field and its unit.
        cell->areaTF()->setHidden(false);
        cell->subTitleLabel()->setHidden(false);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        break;
    }
    // Every cell handed out is appended; hiddenPicker reads index k as the cell of row k, and
    // submitInfo reads the last one as the area row.
    m_cellArr.push_back(cell);
    return cell;
}

double MyHouseViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return houseScaled(60); }

double MyHouseViewController::heightForHeaderInSection(ui::TableView&, long) { return houseScaled(10); }

std::shared_ptr<ui::View> MyHouseViewController::viewForHeaderInSection(ui::TableView&, long)
{
    auto header = ui::View::create();
    header->setBackgroundColor(colorWithHexString(QStringLiteral("f0f0f0")));
    return header;
}

void MyHouseViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Deselected at once, so the row does not stay highlighted while the panel or the keyboard is
    // up.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row == kAreaRow) {
        if (auto cell = std::dynamic_pointer_cast<MyHouseTableViewCell>(tableView.cellForRowAtIndexPath(indexPath)))
            cell->areaTF()->becomeFirstResponder();
        // Choosing the area closes the panel as a cancel and hands touches back.
        hiddenPicker(nullptr);
        return;
    }
    // Each count row opens the same panel with all the wheels.
    pickerViewShow();
}

// One wheel per plist entry.
long MyHouseViewController::numberOfComponentsInPickerView(ui::PickerView&) { return m_housePickerArr.size(); }

long MyHouseViewController::numberOfRowsInComponent(ui::PickerView&, long component)
{
    // An out-of-range column has no rows instead of failing.
    if (component < 0 || component >= m_housePickerArr.size())
        return 0;
    return m_housePickerArr.at(component).toList().size();
}

// A third of the screen each, so three columns fill the width.
double MyHouseViewController::widthForComponent(ui::PickerView&, long) { return screenWidth() / 3; }

double MyHouseViewController::rowHeightForComponent(ui::PickerView&, long) { return houseScaled(50); }

QString MyHouseViewController::titleForRow(ui::PickerView&, long row, long component)
{
    if (component < 0 || component >= m_housePickerArr.size())
        return {};
    const QVariantList titles = m_housePickerArr.at(component).toList();
    if (row < 0 || row >= titles.size())
        return {};
    // Entries are turned into text whatever their plist type.
    return platform::json::textValue(titles.at(row));
}

std::shared_ptr<ui::View> MyHouseViewController::viewForRow(ui::PickerView& pickerView, long row, long component, ui::View*)
{
    // A new label every time; the reusable view argument is not used.
    auto label = ui::Label::create();
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::boldSystemFontOfSize(14));
    label->setText(titleForRow(pickerView, row, component));
    return label;
}

void MyHouseViewController::didSelectRow(ui::PickerView&, long row, long component)
{
    const QString key = turnedKey(component);
    // Row 2 of column 0 records bedroomQty "3"; this also marks the wheel as turned, which makes
    // countToSend drop a kept count beyond the list.
    if (!key.isEmpty())
        m_dic.insert(key, QString::number(row + 1));
}

void MyHouseViewController::tapAction() { hiddenPicker(nullptr); }

// True hands touches back; pickerViewShow passes false, so the table and the bar ignore touches
// while the panel is up.
void MyHouseViewController::setTouchesTaken(bool taken)
{
    if (m_myHouseTableView)
        m_myHouseTableView->setUserInteractionEnabled(taken);
    if (auto navigation = navigationController())
        navigation->navigationBar()->setUserInteractionEnabled(taken);
}

void MyHouseViewController::placePanel(bool shown)
{
    const double width = screenWidth();
    const double height = screenHeight();
    // On a 375-point screen the shown bar's top sits at height − 280 and the wheels' top at height
    // − 250, so the bar, added later, covers the wheels' top 30 points; hidden, both sit at
    // height, off screen.
    m_buttonBackView->setFrame({0, shown ? height - houseScaled(280) : height, width, houseScaled(60)});
    m_picker->setFrame({0, shown ? height - houseScaled(250) : height, width, houseScaled(280)});
    // The backdrop's darkness animates together with the move.
    m_pickerView->setBackgroundColor(ui::Color::fromRgb(0, 0, 0, shown ? 0.7 : 0));
}

void MyHouseViewController::pickerViewShow()
{
    pickerView()->setHidden(false);
    // Only the first opening since the last close is recorded, so a second call cannot overwrite
    // the state a cancel restores.
    if (!m_rowsAtOpen) {
        std::vector<long> rows;
        for (long k = 0; k < m_picker->numberOfComponents(); ++k)
            rows.push_back(m_picker->selectedRowInComponent(k));
        m_rowsAtOpen = rows;
        // Turned keys present at opening are saved, so a cancel can put back exactly these and
        // drop the ones added later.
        m_turnedAtOpen.clear();
        for (long k = 0; k < m_picker->numberOfComponents(); ++k) {
            const QString key = turnedKey(k);
            if (!key.isEmpty() && m_dic.contains(key))
                m_turnedAtOpen.insert(key, m_dic.value(key));
        }
    }
    std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
    ui::View::animateWithDuration(kAnimationDuration, [weak] {
        if (auto self = weak.lock())
            self->placePanel(true);
    });
    // Touches stay off until hiddenPicker.
    setTouchesTaken(false);
}

void MyHouseViewController::hiddenPicker(ui::View* sender)
{
    // Touches come back first, even when the panel was never made.
    setTouchesTaken(true);
    if (!m_pickerView)
        return;
    if (sender && sender->tag() == kConfirmTag) {
        // For each wheel the count goes under its confirmed key, and the matching cell's title
        // takes the wheel's title in dark text.
        for (long k = 0; k < m_housePickerArr.size(); ++k) {
            const long row = m_picker->selectedRowInComponent(k);
            if (row < 0)
                continue;
            const QString count = countToSend(k, row);
            if (size_t(k) < m_cellArr.size()) {
                auto title = m_cellArr[size_t(k)]->titleLabel();
                // A kept count beyond the list keeps the title that shows it.
                if (count == QString::number(row + 1))
                    title->setText(titleForRow(*m_picker, row, k));
                title->setTextColor(colorWithHexString(QStringLiteral("333333")));
            }
            m_dic.insert(confirmedKey(k), count);
        }
    } else {
        restoreWheelsAsOpened();
    }
    // Cleared so the next opening records a new snapshot.
    m_rowsAtOpen.reset();
    std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
    std::weak_ptr<ui::View> backdrop = m_pickerView;
    ui::View::animateWithDuration(
        kAnimationDuration,
        [weak] {
            if (auto self = weak.lock())
                self->placePanel(false);
        },
        [backdrop](bool) {
            // Hidden only once the slide-out ends, so the animation stays visible; a view already
            // gone is skipped.
            if (auto view = backdrop.lock())
                view->setHidden(true);
        });
}

// Closing without "确定" keeps what the rows show: the wheels and the turned-wheel keys go back
// to where they were when the panel opened, so that a later submit does not send a count the
// user turned and then cancelled.
void MyHouseViewController::restoreWheelsAsOpened()
{
    // Nothing to restore when the panel was not opened since the last close.
    if (!m_rowsAtOpen || !m_picker)
        return;
    const std::vector<long>& rows = *m_rowsAtOpen;
    for (long k = 0; k < long(rows.size()) && k < m_picker->numberOfComponents(); ++k) {
        // Negative saved rows are skipped.
        if (rows[size_t(k)] >= 0 && m_picker->selectedRowInComponent(k) != rows[size_t(k)])
            m_picker->selectRow(rows[size_t(k)], k, false);
        const QString key = turnedKey(k);
        if (key.isEmpty())
            continue;
        // A key present at opening gets its old value back; one added since is removed, so the
        // wheel counts as untouched again.
        if (m_turnedAtOpen.contains(key))
            m_dic.insert(key, m_turnedAtOpen.value(key));
        else
            m_dic.remove(key);
    }
}

// A wheel that starts at its last row because the recorded count lies beyond the list stands
// for that count until the user turns it: an untouched wheel must not lower the record.
QString MyHouseViewController::countToSend(long column, long row) const
{
    const auto kept = m_countsBeyondList.find(column);
    // Once the wheel is turned its key exists and the row decides: row 4 sends "5".
    if (kept != m_countsBeyondList.end() && !m_dic.contains(turnedKey(column)))
        return kept->second;
    return QString::number(row + 1);
}

void MyHouseViewController::submitInfo()
{
    // What the wheels show now is taken as confirmed, with or without "确定".
    if (m_picker) {
        for (long k = 0; k < m_housePickerArr.size(); ++k) {
            const long row = m_picker->selectedRowInComponent(k);
            if (row >= 0)
                m_dic.insert(confirmedKey(k), countToSend(k, row));
        }
    }
    const auto titleOf = [this](size_t index) {
        // A cell not handed out yet reads as an empty title.
        return index < m_cellArr.size() ? m_cellArr[index]->titleLabel()->text() : QString();
    };
    // Rows not handed out yet count as not chosen.
    if (m_cellArr.size() < size_t(kRowCount) || titleOf(0) == kBedroomPrompt || titleOf(1) == kLivingroomPrompt
        || titleOf(2) == kBathroomPrompt) {
        showOverlay(kMissingCountText);
        return;
    }
    // The last cell handed out is taken as the area row.
    const QString area = m_cellArr.back()->areaTF()->text();
    // Only an empty area is refused; any other content is sent as typed.
    if (area.isEmpty()) {
        showOverlay(kMissingAreaText);
        return;
    }
    m_dic.insert(QStringLiteral("area"), area);
    // The token is taken from the current session at each submit.
    m_dic.insert(QStringLiteral("token"), UserInfoManager::sharedManager().userToken());
    std::weak_ptr<MyHouseViewController> weak = sharedAs<MyHouseViewController>();
    Login_RegisterAPI::appUpdateInfoByDic(m_dic, [weak](const QVariant& reply) {
        qCInfo(lcPersonal).noquote() << "house update replied, status"
                                     << platform::json::textValue(platform::json::objectValue(reply).value(QStringLiteral("status")));
        // A refused reply is only logged: nothing is shown and the screen stays open.
        if (!AccountReply::accepted(reply))
            return;
        const QVariant data = platform::json::objectValue(reply).value(QStringLiteral("data"));
        auto self = weak.lock();
        // Only a user object that names the user can become the session's record.
        if (!UserInfoManager::sharedManager().refreshWithUserObject(data)) {
            if (self)
                self->showOverlay(kRefreshFailedText);
            return;
        }
        if (self) {
            // Leaves the screen without animation once the new record is in place; a screen
            // already closed is skipped.
            if (auto navigation = self->navigationController())
                navigation->popViewControllerAnimated(false);
        }
    });
}

// Shown over this screen's view, unlike the panel, which lives in the window.
void MyHouseViewController::showOverlay(const QString& text) { AccountMessage::show(*view(), text); }
