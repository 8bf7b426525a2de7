/*
 * Qt Test cases that drive TextField and TextView with simulated taps, key clicks, pastes and
 * input-method commits, then check what reaches the text, the Qt focus, the delegate and the
 * control-event targets. init builds a fresh sandbox and a key window holding two fields and a
 * plain view for every test, and cleanup ends editing and finishes animations before dropping
 * them. RecordingDelegate logs each question it is asked and answers from its flags. EventCounter
 * tallies control events by name, and commitText delivers finished text the way an input method
 * commits it. Each test with a _data method runs once per row and reads the row through QFETCH.
 */
#include "TestSupport.h"

#include "platform/kit/KeyboardManager.h"
#include "platform/ui/Animator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace ui;

namespace {

// Records what a field asks and tells, and answers as told.
class RecordingDelegate : public TextFieldDelegate {
public:
    // Names of the delegate methods called, in call order; shouldChangeCharactersInRange records
    // into changes instead.
    QStringList calls;
    // Each answer is returned by the matching should... method; all default to true so nothing is
    // refused unless a test says so.
    bool beginAnswer = true;
    bool endAnswer = true;
    bool returnAnswer = true;
    // A negative value means no limit; otherwise a change is allowed only while the resulting text
    // stays within this many characters.
    qsizetype maxLength = -1;
    // Every proposed change is kept here, refused ones included, so tests can check the range and
    // replacement the field offered.
    QList<QPair<TextRange, QString>> changes;

    // The comma operator appends the name first and then returns the answer.
    bool textFieldShouldBeginEditing(TextField&) override { return calls << "shouldBegin", beginAnswer; }
    void textFieldDidBeginEditing(TextField&) override { calls << "didBegin"; }
    bool textFieldShouldEndEditing(TextField&) override { return calls << "shouldEnd", endAnswer; }
    void textFieldDidEndEditing(TextField&) override { calls << "didEnd"; }
    bool textFieldShouldReturn(TextField&) override { return calls << "shouldReturn", returnAnswer; }
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const QString& replacement) override
    {
        changes.append({range, replacement});
        // The length after the change is the current length, less the replaced range, plus the
        // replacement. With "aab1" and maxLength 4, inserting "2" at {4, 0} gives 4 - 0 + 1 = 5,
        // so the change is refused.
        return maxLength < 0 || field.text().size() - range.length + replacement.size() <= maxLength;
    }
};

// Counts the editing events a field sends (it outlives the fields it watches).
struct EventCounter {
    // Tests read with value(), which gives 0 for an event that never fired.
    QMap<QString, int> counts;
    void watch(TextField& field)
    {
        const std::pair<ControlEvent, QString> events[] = {{ControlEvent::EditingDidBegin, "begin"},
                                                          {ControlEvent::EditingChanged, "changed"},
                                                          {ControlEvent::EditingDidEnd, "end"}};
        // The lambda copies name because the events array ends with this call, and it captures
        // this, so the counter must outlive the watched fields.
        for (const auto& [event, name] : events)
            field.addTarget(this, [this, name](Control&) { ++counts[name]; }, event);
    }
    // This is kept apart from watch so a test decides whether an EditingDidEndOnExit target
    // exists; returnKeyAsksTheDelegate expects editing to end on Return only when one does.
    void watchExit(TextField& field)
    {
        field.addTarget(this, [this](Control&) { ++counts["exit"]; }, ControlEvent::EditingDidEndOnExit);
    }
};

void commitText(QWidget* editor, const QString& text)
{
    // There is no preedit text, only a commit string, so the editor receives finished text in one
    // event; sendEvent delivers it synchronously.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(editor, &event);
}

} // namespace

class tst_TextField : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application, which is when this attribute
    // has to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox is made first and dropped last in cleanup, so everything else a test creates
        // lives inside it.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        m_events = std::make_unique<EventCounter>();
        halverntest::resetPlatform();
        m_window = Window::create();
        m_window->setBackgroundColor(Color::white());
        m_field = TextField::create(Rect(20, 100, 200, 30));
        m_other = TextField::create(Rect(20, 200, 200, 30));
        m_plain = View::create(Rect(0, 300, 375, 100));
        m_window->addSubview(m_field);
        m_window->addSubview(m_other);
        m_window->addSubview(m_plain);
        // The window must be key and visible before a tap can make a field first responder.
        m_window->makeKeyAndVisible();
    }

    void cleanup()
    {
        // Editing ends while the fields still exist, and pending animations finish, before any
        // view is released.
        m_window->endEditing(true);
        Animator::finishAll();
        m_field.reset();
        m_other.reset();
        m_plain.reset();
        m_window.reset();
        // The counter goes only after the fields, because their targets still point at it until
        // then.
        m_events.reset();
        m_sandbox.reset();
    }

    // changes counts EditingChanged events: each key is one, and each input-method commit is one
    // however many characters it holds, so "13" then "装修" gives 2 + 1 = 3.
    void typingEditsOnlyTheFieldBeingEdited_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("committed"); // by an input method, after the keys
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("latin keys") << "abc1" << QString() << "abc1" << 4;
        QTest::newRow("chinese by input method") << QString() << "请输入手机号" << "请输入手机号" << 1;
        QTest::newRow("keys then chinese") << "13" << "装修" << "13装修" << 3;
    }

    void typingEditsOnlyTheFieldBeingEdited()
    {
        QFETCH(QString, keys);
        QFETCH(QString, committed);
        QFETCH(QString, expected);
        QFETCH(int, changes);
        EventCounter& events = *m_events;
        events.watch(*m_field);

        // No keyboard before the field is tapped.
        QTest::keyClicks(m_field->lineEdit(), "zz");
        // Neither keys nor a commit sent to an untapped field changes its text.
        commitText(m_field->lineEdit(), "字");
        QCOMPARE(m_field->text(), QString());

        QVERIFY(TouchDriver::tap(*m_field));
        QVERIFY(m_field->isFirstResponder());
        // Becoming first responder also moves Qt's keyboard focus to the field's line edit.
        QCOMPARE(m_field->lineEdit()->window()->focusWidget(), m_field->lineEdit());
        QTest::keyClicks(m_field->lineEdit(), keys);
        if (!committed.isEmpty())
            commitText(m_field->lineEdit(), committed);
        QCOMPARE(m_field->text(), expected);
        QCOMPARE(events.counts.value("begin"), 1);
        QCOMPARE(events.counts.value("changed"), changes);

        // Setting the text is not an edit.
        m_field->setText("x");
        // setText sends no EditingChanged, and it leaves the other field alone.
        QCOMPARE(events.counts.value("changed"), changes);
        QCOMPARE(m_other->text(), QString());
    }

    void secureEntryKeepsTheTextButShowsDots()
    {
        m_field->setSecureTextEntry(true);
        QVERIFY(TouchDriver::tap(*m_field));
        QTest::keyClicks(m_field->lineEdit(), "pass12");
        QCOMPARE(m_field->text(), QString("pass12"));
        // The display keeps one masked character per typed character, so the length is 6 while
        // none of the letters show.
        QCOMPARE(m_field->lineEdit()->displayText().size(), 6);
        QVERIFY(!m_field->lineEdit()->displayText().contains("pass"));

        m_field->setSecureTextEntry(false);
        // Turning secure entry off shows the kept text again without retyping.
        QCOMPARE(m_field->lineEdit()->displayText(), QString("pass12"));
    }

    void tapsMoveTheFirstResponderAsTheDelegatesAllow()
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        m_field->setDelegate(delegate);
        EventCounter& events = *m_events;
        events.watch(*m_field);

        QVERIFY(TouchDriver::tap(*m_field));
        QVERIFY(m_field->isEditing());
        // The delegate is asked before editing begins and told after it has begun.
        QCOMPARE(delegate->calls, QStringList({"shouldBegin", "didBegin"}));

        // A field that may not end editing keeps the keyboard; the other is not focused.
        delegate->endAnswer = false;
        QVERIFY(TouchDriver::tap(*m_other));
        // A refusal from shouldEnd keeps the current responder, so a tap on the other field does
        // not take the keyboard.
        QVERIFY(m_field->isFirstResponder());
        QVERIFY(!m_other->isFirstResponder());
        QCOMPARE(m_field->lineEdit()->window()->focusWidget(), m_field->lineEdit());

        delegate->endAnswer = true;
        delegate->calls.clear();
        QVERIFY(TouchDriver::tap(*m_other));
        QVERIFY(m_other->isFirstResponder());
        // Only shouldEnd and didEnd are logged because this delegate belongs to m_field alone;
        // m_other's begin goes to no delegate.
        QCOMPARE(delegate->calls, QStringList({"shouldEnd", "didEnd"}));
        QCOMPARE(events.counts.value("end"), 1);
        QCOMPARE(m_field->lineEdit()->window()->focusWidget(), m_other->lineEdit());

        // A field that may not begin is not focused by a tap, and keeps no keys.
        delegate->beginAnswer = false;
        QVERIFY(TouchDriver::tap(*m_field));
        // With beginAnswer false, the tap leaves m_other editing, and keys sent straight to
        // m_field's line edit are dropped.
        QVERIFY(m_other->isFirstResponder());
        QTest::keyClicks(m_field->lineEdit(), "a");
        QCOMPARE(m_field->text(), QString());
        // begin stays at the 1 from the first tap, since only m_field is watched.
        QCOMPARE(events.counts.value("begin"), 1);
    }

    void fieldsOutOfReachCannotEdit()
    {
        auto loose = TextField::create(Rect(0, 0, 100, 30));
        // A field that is not in a window cannot become first responder.
        QVERIFY(!loose->becomeFirstResponder());

        m_field->setEnabled(false);
        // The tap's result is not checked; what matters is that a disabled field does not take
        // editing.
        TouchDriver::tap(*m_field);
        QVERIFY(!m_field->isFirstResponder());

        // Disabling or taking away the field being edited ends its editing.
        QVERIFY(TouchDriver::tap(*m_other));
        m_other->setEnabled(false);
        QVERIFY(!m_other->isFirstResponder());
        m_other->setEnabled(true);
        QVERIFY(TouchDriver::tap(*m_other));
        m_other->removeFromSuperview();
        QVERIFY(!m_other->isFirstResponder());
        // After the removal no responder is left at all.
        QCOMPARE(Responder::firstResponder(), nullptr);
    }

    void endEditingOnAnAncestorResigns()
    {
        auto container = View::create(Rect(0, 400, 375, 100));
        auto inner = TextField::create(Rect(10, 10, 200, 30));
        container->addSubview(inner);
        m_window->addSubview(container);
        QVERIFY(TouchDriver::tap(*inner));
        QVERIFY(inner->isFirstResponder());

        // endEditing on a view outside the editing field's ancestors returns true here and leaves
        // the field editing.
        QVERIFY(m_plain->endEditing(true)); // not its descendant: nothing happens
        QVERIFY(inner->isFirstResponder());
        QVERIFY(container->endEditing(true));
        QVERIFY(!inner->isFirstResponder());
        // Resigning also takes Qt focus away from the inner line edit.
        QVERIFY(m_window->hostWidget()->focusWidget() != inner->lineEdit());
    }

    // Return always asks a delegate if one is set. The exit event fires, and editing ends, only
    // when an exit target exists and the delegate says yes or there is no delegate. For example,
    // "delegate no, exit target" gives 0 exits and the field still editing.
    void returnKeyAsksTheDelegate_data()
    {
        QTest::addColumn<bool>("withDelegate");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("exitTarget");
        QTest::addColumn<int>("exits");
        QTest::addColumn<bool>("stillEditing");
        QTest::newRow("delegate yes, no target") << true << true << false << 0 << true;
        QTest::newRow("delegate yes, exit target") << true << true << true << 1 << false;
        QTest::newRow("delegate no, exit target") << true << false << true << 0 << true;
        QTest::newRow("no delegate, exit target") << false << true << true << 1 << false;
        QTest::newRow("no delegate, no target") << false << true << false << 0 << true;
    }

    void returnKeyAsksTheDelegate()
    {
        QFETCH(bool, withDelegate);
        QFETCH(bool, answer);
        QFETCH(bool, exitTarget);
        QFETCH(int, exits);
        QFETCH(bool, stillEditing);
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->returnAnswer = answer;
        // The delegate is created in every row but set only with withDelegate, so its shouldReturn
        // count is 0 otherwise.
        if (withDelegate)
            m_field->setDelegate(delegate);
        if (exitTarget)
            m_events->watchExit(*m_field);

        QVERIFY(TouchDriver::tap(*m_field));
        QTest::keyClick(m_field->lineEdit(), Qt::Key_Return);
        QCOMPARE(delegate->calls.count("shouldReturn"), withDelegate ? 1 : 0);
        QCOMPARE(m_events->counts.value("exit"), exits);
        QCOMPARE(m_field->isFirstResponder(), stillEditing);
        // Return never puts text into a single-line field.
        QCOMPARE(m_field->text(), QString());
    }

    void delegateMayRefuseAChange()
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->maxLength = 4;
        m_field->setDelegate(delegate);
        QVERIFY(TouchDriver::tap(*m_field));

        // "a", "a", "b" and "1" bring the length to 1, 2, 3 and 4 and are allowed; "2" would make
        // 5 and is refused. It is still recorded as the fifth change, at index 4.
        QTest::keyClicks(m_field->lineEdit(), "aab12");
        QCOMPARE(m_field->text(), QString("aab1"));
        // The second "a" goes after the first, whatever the equal letters suggest.
        QCOMPARE(delegate->changes.at(1), qMakePair(TextRange{1, 0}, QString("a")));
        QCOMPARE(delegate->changes.at(4), qMakePair(TextRange{4, 0}, QString("2")));

        m_field->lineEdit()->setCursorPosition(2);
        // With the cursor at 2, Backspace removes the character at index 1, offered as range {1,
        // 1} with an empty replacement, so "aab1" becomes "ab1".
        QTest::keyClick(m_field->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(delegate->changes.last(), qMakePair(TextRange{1, 1}, QString()));
        QCOMPARE(m_field->text(), QString("ab1"));

        // A paste over a selection is one change of the selected range.
        m_field->lineEdit()->setSelection(0, 2);
        // The selection {0, 2} covers "ab", and the result is 3 - 2 + 2 = 3 characters, within the
        // limit of 4.
        commitText(m_field->lineEdit(), "装修");
        QCOMPARE(delegate->changes.last(), qMakePair(TextRange{0, 2}, QString("装修")));
        QCOMPARE(m_field->text(), QString("装修1"));
    }

    // A phone pad keeps digits and + * #, a number pad keeps ASCII digits only, full-width digits
    // count as untypable, and the default keyboard keeps everything. The filter applies the same
    // way to keys, pastes and commits.
    void keypadFieldsTakeOnlyWhatTheirKeysType_data()
    {
        QTest::addColumn<KeyboardType>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("committed"); // by an input method
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone pad keys") << KeyboardType::PhonePad << "1a3+*#b" << "" << "" << "13+*#";
        QTest::newRow("number pad keys") << KeyboardType::NumberPad << "1+2#." << "" << "" << "12";
        // Only the digits of "tel: 138-0013" are kept; the letters, colon, space and dash go.
        QTest::newRow("phone pad paste") << KeyboardType::PhonePad << "" << "tel: 138-0013" << "" << "1380013";
        QTest::newRow("number pad chinese") << KeyboardType::NumberPad << "" << "" << "一二3" << "3";
        QTest::newRow("nothing typable") << KeyboardType::PhonePad << "" << "装修ab" << "手机" << "";
        QTest::newRow("full-width digits") << KeyboardType::NumberPad << "" << "１２" << "" << "";
        QTest::newRow("default keyboard") << KeyboardType::Default << "a1" << "" << "装修" << "a1装修";
    }

    void keypadFieldsTakeOnlyWhatTheirKeysType()
    {
        QFETCH(KeyboardType, type);
        QFETCH(QString, keys);
        QFETCH(QString, pasted);
        QFETCH(QString, committed);
        QFETCH(QString, expected);
        auto delegate = std::make_shared<RecordingDelegate>();
        m_field->setDelegate(delegate);
        m_field->setKeyboardType(type);
        m_events->watch(*m_field);
        QVERIFY(TouchDriver::tap(*m_field));

        // keyClicks with an empty string types nothing, so rows without keys go straight to the
        // paste or commit.
        QTest::keyClicks(m_field->lineEdit(), keys);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            // Ctrl+V pastes from the system clipboard set just above.
            QTest::keyClick(m_field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        }
        if (!committed.isEmpty())
            commitText(m_field->lineEdit(), committed);
        QCOMPARE(m_field->text(), expected);
        QCOMPARE(m_field->lineEdit()->text(), expected);
        // After filtering, the cursor sits at the end of what was kept.
        QCOMPARE(m_field->lineEdit()->cursorPosition(), int(expected.size()));
        // The delegate is asked only about what the keypad could type.
        QString offered;
        for (const auto& change : std::as_const(delegate->changes))
            offered += change.second;
        // The replacements offered to the delegate add up to exactly the kept text, so filtering
        // happens before the delegate is asked.
        QCOMPARE(offered, expected);
        // This delegate has no limit, so every offered change is applied and sends one
        // EditingChanged.
        QCOMPARE(m_events->counts.value("changed"), int(delegate->changes.size()));
    }

    void keypadPasteOverASelectionKeepsItWhenNothingIsTypable()
    {
        m_field->setKeyboardType(KeyboardType::PhonePad);
        QVERIFY(TouchDriver::tap(*m_field));
        QTest::keyClicks(m_field->lineEdit(), "13800");
        // Selection {1, 3} of "13800" covers "380".
        m_field->lineEdit()->setSelection(1, 3);
        commitText(m_field->lineEdit(), "装修");
        // "装修" has nothing a phone pad can type, so the selection is neither replaced nor deleted.
        QCOMPARE(m_field->text(), QString("13800"));
        m_field->lineEdit()->setSelection(1, 3);
        commitText(m_field->lineEdit(), "x9y");
        // "x9y" filters to "9", which replaces "380": "1" + "9" + "0" = "190".
        QCOMPARE(m_field->text(), QString("190"));
    }

    // When the helper resigns on outside touches, a click on a plain view or the window background
    // ends editing, while a click on a field makes that field the responder. With it off, the
    // first field keeps editing.
    void touchOutsideResignsWhenTheKeyboardHelperSaysSo_data()
    {
        QTest::addColumn<bool>("resignOutside");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("editing"); // "field", "other" or "none" afterwards
        QTest::newRow("on: plain view") << true << "plain" << "none";
        QTest::newRow("on: window background") << true << "window" << "none";
        QTest::newRow("on: the field itself") << true << "field" << "field";
        QTest::newRow("on: another field") << true << "other" << "other";
        QTest::newRow("off: plain view") << false << "plain" << "field";
        QTest::newRow("off: window background") << false << "window" << "field";
    }

    void touchOutsideResignsWhenTheKeyboardHelperSaysSo()
    {
        QFETCH(bool, resignOutside);
        QFETCH(QString, target);
        QFETCH(QString, editing);
        // As the start-up configures the helper.
        auto& keyboard = kit::KeyboardManager::sharedManager();
        keyboard.setEnable(false);
        keyboard.setShouldResignOnTouchOutside(resignOutside);
        // An active window, so that Qt's keyboard focus moves with the presses as on a desktop.
        m_window->hostWidget()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window->hostWidget()));
        QVERIFY(TouchDriver::tap(*m_field));

        // A real desktop click, so that Qt moves its keyboard focus on the press as well.
        const QPoint at = target == "plain" ? QPoint(100, 350)
            : target == "window"            ? QPoint(300, 30)
            : target == "field"             ? QPoint(100, 115)
                                            : QPoint(100, 215);
        // Each point falls inside a frame from init: (100, 350) in the plain view at (0, 300, 375,
        // 100), (100, 115) in m_field, (100, 215) in m_other, and (300, 30) above both fields and
        // outside the plain view.
        QTest::mouseClick(m_window->hostWidget(), Qt::LeftButton, {}, at);

        TextField* expected = editing == "field" ? m_field.get() : editing == "other" ? m_other.get() : nullptr;
        QCOMPARE(Responder::firstResponder(), expected);
        // Keys typed now reach the field still editing, and no other.
        QCoreApplication::processEvents();
        // With no focused widget no key is sent, and both fields must then stay empty.
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClicks(focus, "k");
        QCOMPARE(m_field->text(), QString(expected == m_field.get() ? "k" : ""));
        QCOMPARE(m_other->text(), QString(expected == m_other.get() ? "k" : ""));
    }

    void textViewEditsSeveralLinesOnceTapped()
    {
        auto view = TextView::create(Rect(0, 420, 375, 200));
        view->setPlaceholder("请输入您的意见");
        m_window->addSubview(view);
        QTest::keyClicks(view->textEdit(), "x");
        // An untapped text view takes no keys either.
        QCOMPARE(view->text(), QString());

        QVERIFY(TouchDriver::tap(*view));
        QVERIFY(view->isFirstResponder());
        QTest::keyClicks(view->textEdit(), "ab");
        // In a TextView, Return adds a line break, and the commit of two spaces is appended after
        // it, giving "ab\n  ".
        QTest::keyClick(view->textEdit(), Qt::Key_Return);
        commitText(view->textEdit(), "  ");
        QCOMPARE(view->text(), QString("ab\n  "));
        // Typing leaves the placeholder as it was set.
        QCOMPARE(view->placeholder(), QString("请输入您的意见"));

        QVERIFY(TouchDriver::tap(*m_field));
        // Tapping a field takes the responder away from the text view.
        QVERIFY(!view->isFirstResponder());
    }

private:
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    // The counter is owned here rather than in a test body so cleanup can release it after the
    // fields whose targets refer to it.
    std::unique_ptr<EventCounter> m_events;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<TextField> m_field;
    std::shared_ptr<TextField> m_other;
    std::shared_ptr<View> m_plain;
};

// The test object is created with the application and its slots run in declaration order, each
// wrapped by init and cleanup.
QTEST_MAIN(tst_TextField)
#include "tst_textfield.moc"
