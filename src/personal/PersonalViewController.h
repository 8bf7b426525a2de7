#pragma once

#include "app/BaseViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/services/LocationManagerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kit {
class TextOverlay;
} // namespace kit
namespace platform::services {
class LocationManager;
} // namespace platform::services
namespace ui {
class Button;
class TableView;
} // namespace ui

class UserInfoManager;

// The personal page, the third tab: the avatar and phone number over a grouped list of rows
// (home city, house, customer service, favourites, settings) read from the bundle list
// "mineHome". The user record is fetched anew each time the page appears; the avatar button
// lets the user pick a new picture, which is uploaded at once.
class PersonalViewController : public BaseViewController,
                               public ui::TableViewDelegate,
                               public ui::TableViewDataSource,
                               public platform::services::LocationManagerDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    void initTableViewDataSource();
    // Made on first use.
    std::shared_ptr<ui::TableView> mineTableView();
    // Fetches the user record; a reply with status 1 refreshes the session and redraws.
    void refreshUserInfo();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The avatar button's action: asks for a picture and uploads it.
    void getImageFromIpc(const std::shared_ptr<ui::Button>& sender);
    // Posts a picked picture as the new avatar; a null image (a cancelled picker) does nothing.
    void uploadAvatar(const ui::ImagePtr& image, const std::shared_ptr<ui::Button>& button);
    ui::ImagePtr compressImage(const ui::ImagePtr& image, qint64 maxFileSize) const;

    // Starts locating the device; the located city goes to the city row and the back end.
    void locate();
    void didUpdateLocations(platform::services::LocationManager& manager,
                            const std::vector<platform::services::Location>& locations) override;
    void didFailWithError(platform::services::LocationManager& manager,
                          const platform::services::ServiceError& error) override;
    // The city picker's result.
    void selectedCity(const QString& province, const QString& city);
    // Shows cityName on the city row and posts it to the back end.
    void updateCityInfo();

    const QVariantList& list() const { return m_list; }
    std::shared_ptr<ui::Button> Head_button() const { return m_Head_button; }
    std::optional<ui::IndexPath> cityPath() const { return m_cityPath; }
    QString cityName() const { return m_cityName; }
    void setCityName(const QString& name) { m_cityName = name; }
    QString provinceName() const { return m_provinceName; }
    void setProvinceName(const QString& name) { m_provinceName = name; }
    std::shared_ptr<platform::services::LocationManager> locationManager() const { return m_locationManager; }
    std::shared_ptr<kit::TextOverlay> hud() const { return m_hud.lock(); }

private:
    std::shared_ptr<ui::View> accountHeader();
    void userInfoReplied(const QVariant& reply);
    void showLocationMessage(const QString& text);
    void avatarReplied(const QByteArray& body, const std::shared_ptr<ui::Button>& button);

    QVariantList m_list;
    std::shared_ptr<ui::Button> m_Head_button;
    UserInfoManager* m_User_Message = nullptr;
    std::optional<ui::IndexPath> m_cityPath;
    std::shared_ptr<ui::TableView> m_mineTableView;
    QString m_cityName;
    QString m_provinceName;
    std::shared_ptr<platform::services::LocationManager> m_locationManager;
    // The overlay removes itself when hidden.
    std::weak_ptr<kit::TextOverlay> m_hud;
};
