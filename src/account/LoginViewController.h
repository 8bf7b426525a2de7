#pragma once

#include "app/BaseViewController.h"

#include <QString>

#include <memory>

class CommenView;

// The sign-in screen: phone number and password on the two-row account form, with the
// register panel below. It is shown as the root of a presented navigation stack. `isPresent`
// is set when the third tab presented it: a sign-in then only closes the screen; otherwise a
// fresh tab shell is presented over it. `articleID` names a favourite to add once signed in,
// when a favourite button presented it; the shell then follows only if the favourite was added.
class LoginViewController : public BaseViewController {
public:
    bool isPresent() const { return m_isPresent; }
    void setIsPresent(bool isPresent) { m_isPresent = isPresent; }
    QString articleID() const { return m_articleID; }
    void setArticleID(const QString& articleID) { m_articleID = articleID; }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    void initView();
    // The close item: dismisses the screen.
    void doBack();
    // The form's "忘记密码" and the panel's "注册".
    void forgetPsd();
    void goToRegist();
    // The confirm button: checks the fields and sends the sign-in request.
    void login();
    // What follows a sign-in (and the pending favourite, if any).
    void initMainView();
    // Shows the guide pages "1" to "3" over the key window.
    void CreateguidePage();

    // The form, once the view has loaded.
    std::shared_ptr<CommenView> common() const { return m_common; }

    // The overlay for a failed pending favourite.
    static inline const QString kFavouriteFailedText = QStringLiteral("收藏失败，请稍后重试");

private:
    void loginReplied(const QVariant& reply, const std::shared_ptr<void>& token);
    void addPendingFavourite(const std::shared_ptr<void>& token);
    void showMessage(const QString& text);

    bool m_isPresent = false;
    QString m_articleID;
    std::shared_ptr<CommenView> m_common;
    // Alive while a sign-in (with its pending favourite) is out.
    std::weak_ptr<void> m_signInToken;
};
