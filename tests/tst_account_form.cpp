/*
 * Tests the shared account form, a CommenView built from a LgoinModel that the dictionary mapper
 * fills, together with the register panel Login_RegView. showSignIn lays both out on a grey screen
 * view in a key window at a chosen screen width. The test functions check frames at 375 and 414
 * points, font sizes, the fields the model sets, when the secondary button is absent, which field
 * a tap starts editing, and the return key's effect. A separate test drives the guide pages to
 * their last page and closes them. init gives every row a fresh AppSandbox; cleanup ends editing
 * and finishes animations before it releases the views, then the window, then the sandbox.
 */
#include "TestSupport.h"

#include "account/CommenView.h"
#include "account/LgoinModel.h"
#include "account/Login_RegView.h"
#include "platform/foundation/Clock.h"
#include "platform/kit/DictionaryMapper.h"
#include "platform/kit/GuidePages.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "util/ColorHex.h"

#include <QLineEdit>
#include <QtTest>

using namespace ui;

namespace {

// Placeholders, icon names and the confirm title stay fixed; only subTitle varies. The rows below
// use "获取验证码" for a get-code button beside the second field and "忘记密码" for a forget button below
// confirm. Empty, absent or any other text gives no secondary button.
QVariantMap dictionary(const QString& subTitle)
{
    return {{"fristLine", "请输入手机号"}, {"fristPic", "img13"}, {"secondLine", "短信验证码"},
            {"secondPic", "img15"},        {"buttonTitle", "下一步"}, {"subTitle", subTitle}};
}

bool near(const Rect& a, const QRectF& b)
{
    // The 414-point frames have fractions such as 59.336, so the comparison allows a small
    // tolerance instead of demanding exact equality.
    const double e = 1e-4;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e
        && std::abs(a.height() - b.height()) < e;
}

// Printed by frames() when a frame is off, so the failure shows the actual rectangle.
QString describe(const Rect& r) { return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

} // namespace

class tst_AccountForm : public QObject {
    Q_OBJECT
public:
    // Qt runs initMain before it creates the application, which is when this attribute has to be
    // set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Runs before every row of a data-driven function, so each row starts with new defaults and a
    // new session.
    void init() { m_sandbox = std::make_unique<halverntest::AppSandbox>(); }

    void cleanup()
    {
        // Editing is ended while the window still exists, so no field is left as first responder.
        // Pending animations are finished before the views they move are released.
        if (m_window)
            m_window->endEditing(true);
        Animator::finishAll();
        m_form.reset();
        m_panel.reset();
        m_screen.reset();
        m_window.reset();
        m_sandbox.reset();
    }

    // Frames as the table of the layout gives them; the parts in the order they were added.
    void frames_data()
    {
        // The 414 rows are the 375 measures multiplied by 414/375 = 1.104. For example the margin
        // 30 becomes 33.12, the icon width 16.5 becomes 18.216, the band height 35 becomes 38.64
        // and the rule thickness 0.5 becomes 0.552. The form and panel start at x -0.5 and are one
        // point wider than the screen.
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("subTitle");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("index"); // subview index, -1 for the form or panel itself
        QTest::addColumn<QRectF>("expected");
        const QString code = "获取验证码", forget = "忘记密码";
        QTest::newRow("375 form") << 375.0 << forget << "form" << -1 << QRectF(-0.5, 10, 376, 257);
        QTest::newRow("375 first band") << 375.0 << forget << "form" << 0 << QRectF(0, 20, 375, 35);
        QTest::newRow("375 first field") << 375.0 << forget << "form" << 1 << QRectF(54.5, 31, 298.5, 20);
        QTest::newRow("375 first icon") << 375.0 << forget << "form" << 2 << QRectF(30, 30, 16.5, 20);
        QTest::newRow("375 second band") << 375.0 << forget << "form" << 3 << QRectF(0, 80, 375, 35);
        QTest::newRow("375 second field") << 375.0 << forget << "form" << 4 << QRectF(54.5, 92, 298.5, 20);
        QTest::newRow("375 second icon") << 375.0 << forget << "form" << 5 << QRectF(30, 90, 16.5, 20);
        QTest::newRow("375 upper rule") << 375.0 << forget << "form" << 6 << QRectF(30, 57, 315, 0.5);
        QTest::newRow("375 lower rule") << 375.0 << forget << "form" << 7 << QRectF(30, 117, 315, 0.5);
        QTest::newRow("375 confirm") << 375.0 << forget << "form" << 8 << QRectF(30, 147, 315, 50);
        QTest::newRow("375 forget") << 375.0 << forget << "form" << 9 << QRectF(195, 212, 150, 20);
        // The same index 9 gives a different frame depending on subTitle: the get-code button lies
        // on the second band (y 87, 30 high), while the forget button lies below the confirm
        // button (y 212).
        QTest::newRow("375 get code") << 375.0 << code << "form" << 9 << QRectF(195, 87, 150, 30);
        QTest::newRow("375 panel") << 375.0 << forget << "panel" << -1 << QRectF(-0.5, 275, 376, 150);
        QTest::newRow("375 left rule") << 375.0 << forget << "panel" << 0 << QRectF(30, 25, 50, 0.5);
        QTest::newRow("375 hint") << 375.0 << forget << "panel" << 1 << QRectF(90, 15, 195, 20);
        QTest::newRow("375 right rule") << 375.0 << forget << "panel" << 2 << QRectF(295, 25, 50, 0.5);
        QTest::newRow("375 register") << 375.0 << forget << "panel" << 3 << QRectF(30, 55, 315, 50);
        // 414 points: fractions kept (the margin 33.12, icon 18.216 and row 22.08).
        QTest::newRow("414 form") << 414.0 << code << "form" << -1 << QRectF(-0.5, 11.04, 415, 283);
        QTest::newRow("414 first band") << 414.0 << code << "form" << 0 << QRectF(0, 22.08, 414, 38.64);
        QTest::newRow("414 first field") << 414.0 << code << "form" << 1 << QRectF(59.336, 34.12, 329.544, 22.08);
        QTest::newRow("414 first icon") << 414.0 << code << "form" << 2 << QRectF(33.12, 33.12, 18.216, 22.08);
        QTest::newRow("414 second band") << 414.0 << code << "form" << 3 << QRectF(0, 88.32, 414, 38.64);
        QTest::newRow("414 second field") << 414.0 << code << "form" << 4 << QRectF(59.336, 101.36, 329.544, 22.08);
        QTest::newRow("414 upper rule") << 414.0 << code << "form" << 6 << QRectF(33.12, 62.2, 347.76, 0.552);
        QTest::newRow("414 lower rule") << 414.0 << code << "form" << 7 << QRectF(33.12, 128.44, 347.76, 0.552);
        QTest::newRow("414 confirm") << 414.0 << code << "form" << 8 << QRectF(33.12, 161.56, 347.76, 55.2);
        QTest::newRow("414 get code") << 414.0 << code << "form" << 9 << QRectF(215.28, 95.84, 165.6, 32.08);
        QTest::newRow("414 forget") << 414.0 << forget << "form" << 9 << QRectF(215.28, 233.32, 165.6, 22.08);
        QTest::newRow("414 panel") << 414.0 << code << "panel" << -1 << QRectF(-0.5, 303.6, 415, 165.6);
        QTest::newRow("414 hint") << 414.0 << code << "panel" << 1 << QRectF(99.36, 16.56, 215.28, 22.08);
        QTest::newRow("414 right rule") << 414.0 << code << "panel" << 2 << QRectF(325.68, 27.6, 55.2, 0.552);
        QTest::newRow("414 register") << 414.0 << code << "panel" << 3 << QRectF(33.12, 60.72, 347.76, 55.2);
    }

    void frames()
    {
        QFETCH(double, width);
        QFETCH(QString, subTitle);
        QFETCH(QString, view);
        QFETCH(int, index);
        QFETCH(QRectF, expected);
        showSignIn(width, subTitle);
        // The cast gives the conditional one common type, since CommenView and Login_RegView are
        // different view types.
        View& parent = view == "form" ? static_cast<View&>(*m_form) : *m_panel;
        // The subview count is checked before subviews().at(index), so a form with a missing view
        // fails here instead of the lookup throwing.
        QCOMPARE(parent.subviews().size(), size_t(view == "panel" ? 4 : 10));
        const Rect actual = index < 0 ? parent.frame() : parent.subviews().at(index)->frame();
        QVERIFY2(near(actual, expected), qPrintable(describe(actual)));
    }

    void fontsFollowTheWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("body"); // fields, "获取验证码", "注册"
        QTest::newRow("375") << 375.0 << 15.0;
        QTest::newRow("414") << 414.0 << 16.0;
    }

    void fontsFollowTheWidth()
    {
        QFETCH(double, width);
        QFETCH(double, body);
        showSignIn(width, "获取验证码");
        // Text sizes follow the screen width (15 at 375, 16 at 414), except the confirm title,
        // which stays 16 at both widths.
        QCOMPARE(m_form->firstTF()->font().pointSize(), body);
        QCOMPARE(m_form->secondTF()->font().pointSize(), body);
        QCOMPARE(m_form->subBtn()->titleLabel()->font().pointSize(), body);
        QCOMPARE(m_panel->registBtn()->titleLabel()->font().pointSize(), body);
        QCOMPARE(m_form->confirmBtn()->titleLabel()->font().pointSize(), 16.0);

        // This second form is only built to read its button font. It stays off screen and takes
        // the screen width that showSignIn has just set.
        auto forget = CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(dictionary("忘记密码")));
        QCOMPARE(forget->subBtn()->titleLabel()->font().pointSize(), 13.0);
    }

    // Built from a dictionary through the mapper, as the screens do.
    void theModelFillsTheForm()
    {
        showSignIn(375, "获取验证码");
        QCOMPARE(m_form->firstTF()->placeholder(), QString("请输入手机号"));
        QCOMPARE(m_form->secondTF()->placeholder(), QString("短信验证码"));
        QCOMPARE(m_form->firstImg()->image(), Image::imageNamed("img13"));
        QCOMPARE(m_form->secondImg()->image(), Image::imageNamed("img15"));
        QCOMPARE(m_form->confirmBtn()->titleForState(ControlState::Normal), QString("下一步"));
        QCOMPARE(m_form->subBtn()->titleForState(ControlState::Normal), QString("获取验证码"));
        QCOMPARE(m_form->subBtn()->titleColorForState(ControlState::Normal), colorWithHexString("d1d1d1"));
        QCOMPARE(m_form->firstTF()->keyboardType(), KeyboardType::PhonePad);
        QCOMPARE(m_form->secondTF()->keyboardType(), KeyboardType::Default);
        QCOMPARE(m_form->firstTF()->tintColor(), colorWithHexString("333333"));
        // Only the first field has the form as its delegate; the second field has no delegate at
        // all.
        QCOMPARE(m_form->firstTF()->delegate().get(), static_cast<TextFieldDelegate*>(m_form.get()));
        QVERIFY(!m_form->secondTF()->delegate());
        QCOMPARE(m_panel->registBtn()->titleForState(ControlState::Normal), QString("注册"));
        QCOMPARE(m_form->layer().borderWidth(), 0.5);
    }

    void noSecondaryButtonUnlessNamedExactly_data()
    {
        QTest::addColumn<QVariantMap>("dic");
        // The "absent" row removes the key entirely, so the mapper never sees subTitle. The last
        // row differs from the forget title only by a trailing space, and it must still give no
        // button.
        QVariantMap absent = dictionary(QString());
        absent.remove("subTitle");
        QTest::newRow("empty text") << dictionary("");
        QTest::newRow("absent") << absent;
        QTest::newRow("other text") << dictionary("忘记密码 ");
    }

    void noSecondaryButtonUnlessNamedExactly()
    {
        QFETCH(QVariantMap, dic);
        // Only layout is checked here, so the screen size is set directly, with no window and no
        // platform reset.
        Screen::setMainBounds({375, 667});
        auto form = CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(dic));
        QVERIFY(!form->subBtn());
        QCOMPARE(form->subviews().size(), size_t(9));
        // The form is 257 high with or without the secondary button, matching the "375 form" row.
        QCOMPARE(form->frame().height(), 257.0);
    }

    // Points in the screen view of a 375-point screen; the form lies at (-0.5, 10).
    void tapsInTheForm_data()
    {
        // Points are in window coordinates. With the form at (-0.5, 10), a form-local point is (x
        // + 0.5, y - 10). For example (10, 40) maps to (10.5, 30), inside the first band (y 20 to
        // 55) and left of its icon, and starts the first field. (200, 75) maps to y 65, between
        // the bands (55 to 80), and ends editing. (300, 110) with a get-code button maps to
        // (300.5, 100), on that button, so the second field keeps editing.
        QTest::addColumn<QString>("subTitle");
        QTest::addColumn<int>("editingBefore"); // 0 none, 1 first field, 2 second field
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("editingAfter");
        QTest::newRow("first band, left of the icon") << "" << 2 << QPointF(10, 40) << 1;
        QTest::newRow("first band, on the icon") << "" << 2 << QPointF(38, 45) << 1;
        QTest::newRow("first band, right of the field") << "" << 0 << QPointF(366, 62) << 1;
        QTest::newRow("on the first field") << "" << 2 << QPointF(200, 50) << 1;
        QTest::newRow("second band") << "" << 1 << QPointF(10, 100) << 2;
        QTest::newRow("second band, left end of the field") << "" << 0 << QPointF(56, 110) << 2;
        QTest::newRow("between the bands") << "" << 1 << QPointF(200, 75) << 0;
        QTest::newRow("above the first band") << "" << 2 << QPointF(200, 20) << 0;
        QTest::newRow("below the confirm button") << "" << 1 << QPointF(200, 240) << 0;
        QTest::newRow("the get-code button over the field") << "获取验证码" << 2 << QPointF(300, 110) << 2;
    }

    void tapsInTheForm()
    {
        QFETCH(QString, subTitle);
        QFETCH(int, editingBefore);
        QFETCH(QPointF, point);
        QFETCH(int, editingAfter);
        showSignIn(375, subTitle);
        // Slot 0 is null, so an expected value of 0 means no responder at all, and the indices 1
        // and 2 match the table's codes.
        const std::shared_ptr<TextField> fields[] = {nullptr, m_form->firstTF(), m_form->secondTF()};
        if (editingBefore)
            QVERIFY(fields[editingBefore]->becomeFirstResponder());

        TouchDriver::tapAt(*m_window, {point.x(), point.y()});
        QCOMPARE(Responder::firstResponder(), static_cast<Responder*>(fields[editingAfter].get()));
    }

    void returnKeyClosesTheKeyboardOnlyInTheFirstField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("stillEditing");
        QTest::newRow("first") << 1 << false;
        QTest::newRow("second") << 2 << true;
    }

    void returnKeyClosesTheKeyboardOnlyInTheFirstField()
    {
        QFETCH(int, field);
        QFETCH(bool, stillEditing);
        showSignIn(375, "");
        // As the password step sets them up.
        const auto first = m_form->firstTF(), second = m_form->secondTF();
        // Both fields become secure and the first takes a default keyboard, as in the password
        // step.
        first->setSecureTextEntry(true);
        first->setKeyboardType(KeyboardType::Default);
        second->setSecureTextEntry(true);
        const auto target = field == 1 ? first : second;

        QVERIFY(TouchDriver::tap(*target));
        // The keys go to the underlying line edit after the tap has made the field first
        // responder. The text is kept in both cases; only the first field gives up editing on
        // return.
        QTest::keyClicks(target->lineEdit(), "secret1");
        QTest::keyClick(target->lineEdit(), Qt::Key_Return);
        QCOMPARE(target->isFirstResponder(), stillEditing);
        QCOMPARE(target->text(), QString("secret1"));
    }

    void guidePagesCloseFromTheLastPage()
    {
        halverntest::resetPlatform(375, 667);
        m_window = Window::create();
        m_window->makeKeyAndVisible();
        // As the sign-in screen asks for them; a visible title here so the button can be found.
        const auto guide = kit::GuidePages::showGuide({"1", "2", "3"}, {"进入", Color::white(), Color::black(), Color::clear()});
        QVERIFY(guide);
        QCOMPARE(guide->superview(), m_window.get());
        QCOMPARE(guide->scrollView()->contentSize(), (Size{3 * 375.0, 667}));
        QVERIFY(guide->scrollView()->isPagingEnabled());
        // The close button lies on the last page, out of sight, so a tap on it cannot land yet.
        QVERIFY(!TouchDriver::tap(*guide->button())); // on the last page, out of sight

        // Each leftward drag pages one screen. The clock is then advanced so that paging settles,
        // leaving the offset at 750, the third page.
        TouchDriver::drag(*m_window, {300, 300}, {40, 300});
        TouchDriver::drag(*m_window, {300, 300}, {40, 300});
        platform::Clock::advance(2);
        QCOMPARE(guide->scrollView()->contentOffset().x, 2 * 375.0);
        QVERIFY(TouchDriver::tap(*guide->button()));
        // Advancing just past the fade duration finishes the fade, after which the guide is
        // removed from the window.
        platform::Clock::advance(kit::GuidePages::kFadeDuration + 0.05);
        QCOMPARE(guide->superview(), nullptr);
    }

private:
    // The sign-in screen's arrangement: form and panel on a screen view filling the window.
    void showSignIn(double width, const QString& subTitle)
    {
        // resetPlatform sets the screen bounds before the screen view copies them and before the
        // form is built, so the form's layout follows the given width. The window is made key only
        // after all the views are in place.
        halverntest::resetPlatform(width, 667);
        m_window = Window::create();
        m_screen = View::create(Screen::main().bounds());
        m_screen->setBackgroundColor(colorWithHexString("f0f0f0"));
        m_window->addSubview(m_screen);
        m_form = CommenView::initViewWithInfo(kit::DictionaryMapper::objectWithKeyValues<LgoinModel>(dictionary(subTitle)));
        m_screen->addSubview(m_form);
        m_panel = std::make_shared<Login_RegView>();
        m_screen->addSubview(m_panel);
        m_window->makeKeyAndVisible();
    }

    // A new sandbox is made per row in init and dropped last in cleanup.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<View> m_screen;
    // The form and panel are held here as well, so tests can reach their typed accessors after
    // showSignIn.
    std::shared_ptr<CommenView> m_form;
    std::shared_ptr<Login_RegView> m_panel;
};

QTEST_MAIN(tst_AccountForm)
#include "tst_account_form.moc"
