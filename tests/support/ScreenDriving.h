#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class LoginViewController;
class MainTabbarController;

namespace backend {
class Server;
}

namespace ui {
class AlertView;
class Button;
class NavigationController;
class TextField;
class View;
class ViewController;
class Window;
} // namespace ui

// Helpers that drive the account and personal screens as a user would; shared by the suites
// that sign in, register, reset passwords, change settings or send feedback.
namespace halverntest {

// The demo user of the stand-in back end.
inline const QString kDemoPhone = QStringLiteral("13800138000");
inline const QString kDemoPassword = QStringLiteral("123456");

// The user object stored under the session's defaults key (invalid when none is stored).
QVariant storedUser();

// The 32 lower-case hexadecimal digits of the MD5 of the text's UTF-8 bytes, worked out
// independently of the app's own helper.
QString md5Hex(const QString& text);

// Waits until no connection of the app is running.
void waitForReplies();

// The back end answers every request to `path` with `body`; an empty body changes nothing.
void replyWith(backend::Server& server, const QString& path, const QByteArray& body);

// A fresh tab shell as the root of a new key window, its first turn run.
std::shared_ptr<MainTabbarController> showShell(std::shared_ptr<ui::Window>& window);

// A bare navigation stack (over an empty root screen) in a new key window.
std::shared_ptr<ui::NavigationController> showStack(std::shared_ptr<ui::Window>& window);

// Chooses tab `tab` (when not the first), then the third tab while signed out; the sign-in
// screen that the shell presents, or null.
std::shared_ptr<LoginViewController> openSignIn(MainTabbarController& shell, int tab = 0);

// A signed-out tap on the heart of the feed's first row (the feed's first page loaded first);
// the sign-in screen that the shell presents, or null.
std::shared_ptr<LoginViewController> openSignInFromFavourite(MainTabbarController& shell);

// Signs in one of the ways that end on a fresh tab shell, as a user would: "favourite" (the
// demo user, from a feed heart), "registration" (a new number) or "reset" (the demo number,
// new password "secret1"). The fresh shell once its presentation has ended, or null.
std::shared_ptr<MainTabbarController> signInToFreshShell(const QString& way, MainTabbarController& shell,
                                                         backend::Server& server);

// After a sign-in that ends on a fresh tab shell presented over `presenter`: the window shows
// that shell on top, every view on the window belongs to a live controller, and the shell's
// second tab answers a tap (its service list asks the back end). False, with a warning naming
// the check, otherwise.
bool freshShellWorks(ui::ViewController& presenter, ui::Window& window, backend::Server& server);

// The "注册" button of the sign-in screen's lower panel.
std::shared_ptr<ui::Button> registerButton(LoginViewController& login);

// Taps the field near its left end (a code button may cover its right part) and types.
bool typeInto(ui::TextField& field, const QString& text);

// The standard text overlay over `view` shows `text` and is gone after 2 seconds.
void expectOverlay(ui::View& view, const QString& text);

// The one alert on screen, or null when there is none or more than one.
std::shared_ptr<ui::AlertView> onlyVisibleAlert();

// Taps button `index` of the alert; true when no alert is left on screen.
bool tapAlertButton(const std::shared_ptr<ui::AlertView>& alert, int index);

// Signs the demo user in through the back end's sign-in operation, as the sign-in screen
// does; true when the session holds the user.
bool signInDemoUser();

} // namespace halverntest
