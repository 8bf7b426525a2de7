/*
 * Tests the platform foundation layer: timers, run-loop modes and main-queue blocks on a clock the
 * test moves by hand, user defaults on disk, JSON number and text conversion, property-list
 * parsing, options, app folders and log redaction. Each test function gets a fresh AppSandbox from
 * init(), and cleanup() puts the run loop back in the default mode and resets the shared
 * application before it drops the sandbox. Timer and queue tests call Clock::advance and then
 * check what fired. Defaults tests call UserDefaults::resetStandard to drop the in-memory
 * instance, so the next standard() reads the file again.
 */
#include "TestSupport.h"

#include "platform/foundation/AppHome.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <limits>

using platform::Clock;
using platform::RunLoop;
using platform::RunLoopMode;
using platform::Timer;
using platform::UserDefaults;

namespace {

// A binary property list of the given objects (each its marker and contents) with one-byte
// offsets and references; object 0 is the top.
QByteArray binaryPropertyList(const QByteArrayList& objects)
{
    // The 8-byte header puts the first object at offset 8. Each later object starts where the one
    // before it ended. For example, objects of 3, 7 and 2 bytes get offsets 8, 11 and 18, and the
    // offset table starts at 20.
    QByteArray data("bplist00", 8);
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        // Offsets are stored as single bytes, so every object must start below byte 256. Larger
        // lists cannot be built this way.
        offsets.append(char(data.size()));
        data.append(object);
    }
    // The offset table goes right after the last object. The trailer's final byte points back to
    // it.
    const char tableOffset = char(data.size());
    data.append(offsets);
    data.append(QByteArray(6, '\0')).append("\x01\x01", 2);   // offset size, reference size
    // The object count is also a single byte, padded to eight bytes.
    data.append(QByteArray(7, '\0')).append(char(objects.size()));
    data.append(QByteArray(8, '\0'));                             // the top object is object 0
    data.append(QByteArray(7, '\0')).append(tableOffset);
    return data;
}

} // namespace

class tst_Foundation : public QObject {
    Q_OBJECT
public:
    // QTest calls initMain before QTEST_MAIN constructs the application object, which is why the
    // attribute can be set here.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Runs before each test function, so no files or defaults carry over from one test to the
    // next.
    void init() { m_sandbox = std::make_unique<halverntest::AppSandbox>(); }
    void cleanup()
    {
        // A test that fails while in Tracking mode would otherwise leave later tests with
        // default-mode timers and blocks that never run.
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        ui::Application::shared().reset();
        m_sandbox.reset();
    }

    void repeatingTimerFiresAtEachIntervalOnTheHandDrivenClock()
    {
        QList<double> fired;
        // The callback records the hand-driven clock time, so firing times can be compared exactly
        // and not just counted.
        auto t = Timer::scheduledTimer(2.0, true, [&](Timer&) { fired << Clock::now(); });
        const double start = Clock::now();
        // 1.9 seconds is short of the 2-second interval, so nothing fires yet.
        Clock::advance(1.9);
        QVERIFY(fired.isEmpty());
        // The clock reaches 6.1 seconds, which passes the firings due at 2, 4 and 6 seconds. So
        // one advance can deliver several firings of a repeating timer.
        Clock::advance(4.2);
        QCOMPARE(fired.size(), 3);
        QCOMPARE(fired.at(0) - start, 2.0);
        QCOMPARE(fired.at(2) - start, 6.0);
        t->invalidate();
        // After invalidate, no further advance fires the timer, and the run loop no longer counts
        // it as scheduled.
        Clock::advance(10);
        QCOMPARE(fired.size(), 3);
        QCOMPARE(RunLoop::main().scheduledTimerCount(), 0);
    }

    void oneShotTimerFiresOnceAndInvalidates()
    {
        int count = 0;
        auto t = Timer::scheduledTimer(0.5, false, [&](Timer&) { ++count; });
        // A 5-second advance covers ten half-second intervals, but a one-shot timer fires only
        // once and then is no longer valid.
        Clock::advance(5);
        QCOMPARE(count, 1);
        QVERIFY(!t->isValid());
    }

    void defaultModeTimerWaitsWhileTrackingCommonOneDoesNot()
    {
        int plain = 0, common = 0;
        auto a = Timer::scheduledTimer(1.0, true, [&](Timer&) { ++plain; });
        // Only this timer is scheduled in the common mode, so only it keeps firing while the run
        // loop is tracking.
        auto b = Timer::scheduledTimer(1.0, true, [&](Timer&) { ++common; }, RunLoopMode::Common);
        RunLoop::main().setCurrentMode(RunLoopMode::Tracking);
        // In Tracking mode, 3.5 seconds brings the common timer's firings at 1, 2 and 3 seconds.
        // The default-mode timer gets none.
        Clock::advance(3.5);
        QCOMPARE(plain, 0);
        QCOMPARE(common, 3);
        // Back in the default mode, the overdue timer fires once and keeps its schedule.
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        // Three firings were missed, yet only one is delivered when the mode changes back.
        QCOMPARE(plain, 1);
        a->invalidate();
        b->invalidate();
    }

    void blocksWaitingForTheDefaultModeRunInOrderWhenTrackingEnds()
    {
        QStringList order;
        RunLoop::main().setCurrentMode(RunLoopMode::Tracking);
        // Blocks queued while tracking wait for the default mode instead of running now.
        RunLoop::main().performInDefaultMode([&] { order << "first"; });
        RunLoop::main().performInDefaultMode([&] { order << "second"; });
        QVERIFY(order.isEmpty());
        RunLoop::main().setCurrentMode(RunLoopMode::Default);
        // Switching back runs the waiting blocks right away, in the order they were queued.
        QCOMPARE(order, QStringList({"first", "second"}));
    }

    void mainQueueBlocks()
    {
        bool async = false, later = false;
        platform::MainQueue::async([&] { async = true; });
        platform::MainQueue::asyncAfter(2.0, [&] { later = true; });
        // async does not run the block during the call. It runs only once the event loop turns,
        // which QTRY_VERIFY makes happen while it polls.
        QVERIFY(!async);
        QTRY_VERIFY(async);
        // asyncAfter follows the hand-driven clock, not the event loop. At 1 of the 2 seconds it
        // has not run, and the second advance makes it due.
        Clock::advance(1.0);
        QVERIFY(!later);
        Clock::advance(1.0);
        QVERIFY(later);
    }

    void realClockDrivesTimers()
    {
        // Switches timers to wall time, so the test cannot step the clock. QTRY_VERIFY polls until
        // three 20-millisecond firings have happened or its timeout ends.
        Clock::setManual(false);
        int count = 0;
        auto t = Timer::scheduledTimer(0.02, true, [&](Timer&) { ++count; });
        QTRY_VERIFY(count >= 3);
        t->invalidate();
    }

    void userDefaultsSurviveARestartAndStayPrivate()
    {
        // The non-ASCII user name checks that text survives the write and read unchanged.
        QVariantMap user{{"userID", "7"}, {"userName", QString::fromUtf8("小王")}};
        UserDefaults::standard().setObject(user, "USERMSG");
        UserDefaults::standard().setObject(QStringLiteral("x"), "other");
        const QString path = UserDefaults::standard().filePath();
        QVERIFY(path.startsWith(platform::AppHome::preferences()));
        // The write happens after setObject returns, so the test waits for the file to appear.
        QTRY_VERIFY(QFile::exists(path));
        // The mask keeps only the group and other bits. The result must be empty, so only the
        // owner may read or write the file.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // Dropping the standard instance forces the next standard() to load from disk, so the
        // comparison checks the saved file and not memory.
        UserDefaults::resetStandard();
        QCOMPARE(UserDefaults::standard().objectForKey("USERMSG").toMap(), user);
        UserDefaults::standard().removeObjectForKey("other");
        // The removal must also reach the file: after another reload, the key is gone.
        UserDefaults::resetStandard();
        QVERIFY(!UserDefaults::standard().objectForKey("other").isValid());
    }

    void damagedDefaultsKeepWhatCanStillBeRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keepsOther");
        // The first line is cut off inside its value and the second is whole. This shows the file
        // is read entry by entry, one per line, so damage in one entry does not lose the others.
        QTest::newRow("damaged entry") << QByteArray("{\"key\":\"USERMSG\",\"value\":{\"userID\":\n"
                                                     "{\"key\":\"other\",\"value\":\"kept\"}\n") << true;
        // With no readable line at all, nothing is kept.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage", 12) << false;
        // Here the last line is cut off, as after an interrupted append. The complete line before
        // it is kept.
        QTest::newRow("truncated") << QByteArray("{\"key\":\"other\",\"value\":\"kept\"}\n{\"ke") << true;
    }

    void damagedDefaultsKeepWhatCanStillBeRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keepsOther);
        const QString path = UserDefaults::standard().filePath();
        // The instance is reset before the file is replaced, so the next standard() loads the
        // damaged content instead of keeping what is in memory.
        UserDefaults::resetStandard();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Loading damaged content must log a warning that mentions user defaults. ignoreMessage
        // makes that warning expected rather than a failure.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user defaults"));
        // USERMSG is missing or broken in every row, so it must not come back as a half-read
        // value.
        QVERIFY(!UserDefaults::standard().objectForKey("USERMSG").isValid());
        QCOMPARE(UserDefaults::standard().objectForKey("other").toString(), keepsOther ? QString("kept") : QString());
        // Writing again keeps the readable keys and drops only the damage.
        UserDefaults::standard().setObject(1, "n");
        UserDefaults::resetStandard();
        QCOMPARE(UserDefaults::standard().objectForKey("other").toString(), keepsOther ? QString("kept") : QString());
        QCOMPARE(UserDefaults::standard().objectForKey("n").toInt(), 1);
    }

    void defaultsWriteIsAtomic()
    {
        UserDefaults::standard().setObject(QStringLiteral("old"), "k");
        const QString path = UserDefaults::standard().filePath();
        // A kill mid-write leaves only a temporary file beside the old content; it holds
        // everything the defaults hold, so the next start removes it.
        QFile partial(path + ".Xk3qP0");
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("{\"key\":\"USERMSG\",\"value\":{\"userToken\":\"secret\"}}\n{\"key\":\"k\",\"val");
        partial.close();
        UserDefaults::resetStandard();
        // The reload ignores the partial file: the value comes from the complete file written by
        // setObject.
        QCOMPARE(UserDefaults::standard().objectForKey("k").toString(), QString("old"));
        // Loading deletes the leftover temporary file, and the real file stays in place.
        QVERIFY(!partial.exists());
        QVERIFY(QFile::exists(path));
    }

    void failedDefaultsSaveIsTriedAgain()
    {
        // A folder where the file belongs stops the write, even for root.
        ui::Application::shared().launch();
        const QString path = UserDefaults::standard().filePath();
        // A directory at the file's own path makes the save fail, whatever the process's
        // permissions.
        QVERIFY(QDir().mkpath(path));
        // LogCapture records log lines, so the test can wait for the failure to be logged from a
        // save that finishes after setObject returns.
        platform::LogCapture log;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user defaults not saved"));
        UserDefaults::standard().setObject(QStringLiteral("kept"), "k");
        QTRY_VERIFY(log.contains("user defaults not saved"));

        // Once the way is clear, leaving the foreground commits what the failed save held.
        QVERIFY(QDir(path).removeRecursively());
        // Nothing calls setObject again here, so the only thing that can write the file is the
        // move to the background.
        ui::Application::shared().moveToState(ui::ApplicationState::Background);
        // The save on that move finishes before moveToState returns, because the file is checked
        // right away with no wait.
        QVERIFY(QFileInfo(path).isFile());
        UserDefaults::resetStandard();
        QCOMPARE(UserDefaults::standard().objectForKey("k").toString(), QString("kept"));
    }

    void integerAndTextValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        // Each row pairs a value with what integerValue and textValue must return for it.
        // Non-numbers give 0 and an empty text, as in the null and list rows.
        QTest::newRow("number") << QVariant(1) << qint64(1) << "1";
        QTest::newRow("double") << QVariant(2.0) << qint64(2) << "2";
        // The fraction is cut toward zero for the integer, while the text keeps it as "1.5".
        QTest::newRow("fraction") << QVariant(1.5) << qint64(1) << "1.5";
        QTest::newRow("text") << QVariant("1") << qint64(1) << "1";
        // The integer comes from the leading digits after the blank. The text stays exactly as
        // given, blank included.
        QTest::newRow("leading digits") << QVariant(" 12abc") << qint64(12) << " 12abc";
        QTest::newRow("negative text") << QVariant("-3") << qint64(-3) << "-3";
        // With no leading digits the integer is 0, but the text is still returned.
        QTest::newRow("not a number") << QVariant("abc") << qint64(0) << "abc";
        // A true bool counts as 1 in both forms.
        QTest::newRow("bool") << QVariant(true) << qint64(1) << "1";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(0) << QString();
        QTest::newRow("list") << QVariant(QVariantList{1}) << qint64(0) << QString();

        // Past the 64-bit range: saturated, never undefined.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // Twenty digits do not fit in 64 bits, so the integer stops at the largest value instead
        // of wrapping.
        QTest::newRow("20-digit text") << QVariant("99999999999999999999") << max << "99999999999999999999";
        QTest::newRow("20-digit negative text") << QVariant("-99999999999999999999") << min << "-99999999999999999999";
        QTest::newRow("feed id") << QVariant("12345678901234567890abc") << max << "12345678901234567890abc";
        QTest::newRow("largest text") << QVariant("9223372036854775807") << max << "9223372036854775807";
        QTest::newRow("smallest text") << QVariant("-9223372036854775808") << min << "-9223372036854775808";
        // One past the largest value is enough to saturate.
        QTest::newRow("one past the largest") << QVariant("9223372036854775808") << max << "9223372036854775808";
        // The double 2^63 is just past the qint64 range. Its text is written in full digits, not
        // in exponent form as in the 1e19 row.
        QTest::newRow("2^63") << QVariant(0x1p63) << max << "9223372036854776000";
        QTest::newRow("-2^63") << QVariant(-0x1p63) << min << "-9223372036854776000";
        // A number in parsed JSON that is too large for qint64 must behave like the double 2^63.
        QTest::newRow("2^63 in a reply")
            << platform::json::parse("{\"v\":9223372036854775808}").toMap().value("v") << max << "9223372036854776000";
        QTest::newRow("1e19") << QVariant(1e19) << max << "1e+19";
        QTest::newRow("-1e300") << QVariant(-1e300) << min << "-1e+300";
        // The digit scan stops at the 'e', so "1e400" gives 1 and not a saturated value.
        QTest::newRow("1e400 text") << QVariant("1e400") << qint64(1) << "1e400";
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << max << "inf";
        // NaN has no integer value and gives 0. Infinity saturates instead.
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << qint64(0) << "nan";
        // The largest quint64 does not fit into qint64 and saturates to its largest value. Its
        // text keeps all 20 digits.
        QTest::newRow("unsigned past the range") << QVariant(std::numeric_limits<quint64>::max()) << max
                                                 << "18446744073709551615";
        // Parsing this JSON turns the 20-digit number into a double, so its text comes out in
        // exponent form.
        QTest::newRow("20-digit number in a reply")
            << platform::json::parse("{\"v\":99999999999999999999}").toMap().value("v") << max << "1e+20";
    }

    void integerAndTextValues()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QCOMPARE(platform::json::integerValue(value), integer);
        QCOMPARE(platform::json::textValue(value), text);
    }

    void jsonParseRejectsWhatIsNotJson()
    {
        // Empty input, cut-off input and input with bytes before the text all give an invalid
        // QVariant rather than a partial result.
        QVERIFY(!platform::json::parse("").isValid());
        QVERIFY(!platform::json::parse("{\"a\":").isValid());
        QVERIFY(!platform::json::parse("\xff\xfe{}").isValid());
        // A successful parse gives nested QVariantMap and QVariantList values of mixed types.
        QCOMPARE(platform::json::parse("{\"a\":[1,\"b\"]}").toMap().value("a").toList().size(), 2);
    }

    void propertyListsInXmlAndBinary()
    {
        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\"><array><dict><key>title</key><string>\xe8\xae\xbe\xe7\xbd\xae</string>"
            "<key>n</key><integer>3</integer><key>on</key><true/></dict></array></plist>";
        // The XML list's title is written as UTF-8 bytes and must be decoded into the same text as
        // the QString in the comparison below.
        const QVariantList list = platform::Bundle::parsePropertyList(xml).toList();
        QCOMPARE(list.size(), 1);
        const QVariantMap row = list.first().toMap();
        QCOMPARE(row.value("title").toString(), QString::fromUtf8("设置"));
        QCOMPARE(row.value("n").toInt(), 3);
        QCOMPARE(row.value("on").toBool(), true);
        // Input that is not a property list gives an invalid QVariant.
        QVERIFY(!platform::Bundle::parsePropertyList("not a plist").isValid());
        // A resource name that climbs out of the bundle with ".." gives an empty path.
        QVERIFY(platform::Bundle::main().pathForResource("../etc/passwd", "").isEmpty());
    }

    void propertyListStringWithANulCharacter()
    {
        // A binary list whose only object is the three-character text "a", NUL, "b", in UTF-16.
        QByteArray binary("bplist00", 8);
        binary.append("\x63" "\0a\0\0\0b", 7);    // object 0 at offset 8
        binary.append('\x08');                      // offset table at 15: one one-byte offset
        binary.append(QByteArray(6, '\0'));          // trailer
        binary.append("\x01\x01", 2);               // offset size, reference size
        binary.append(QByteArray(7, '\0')).append('\x01');   // one object
        binary.append(QByteArray(8, '\0'));                   // the top object is object 0
        binary.append(QByteArray(7, '\0')).append('\x0f');   // the offset table's offset
        const QVariant text = platform::Bundle::parsePropertyList(binary);
        // The only object is the top object, so the result is the string itself rather than a
        // container.
        QCOMPARE(text.typeId(), QMetaType::QString);
        // The comparison uses length 3, so the NUL must stay inside the QString instead of ending
        // it.
        QCOMPARE(text.toString(), QString::fromUtf8("a\0b", 3));
    }

    // The plist library aborts on a dictionary key holding a NUL character, wherever the
    // dictionary lies and however the key is encoded: such a list is refused as a whole.
    void propertyListKeyWithANulCharacter_data()
    {
        QTest::addColumn<QByteArrayList>("objects");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        // The integer object 1, used as the value of each dictionary entry.
        const QByteArray one("\x10\x01", 2);
        // Each row lists the objects in the order binaryPropertyList numbers them, with the top
        // object first.
        QTest::newRow("UTF-16 key") << QByteArrayList{"\xd1\x01\x02", QByteArray("\x63\0a\0\0\0b", 7), one}
                                    << QVariant();
        QTest::newRow("ASCII key") << QByteArrayList{"\xd1\x01\x02", QByteArray("\x53" "a\0b", 4), one}
                                   << QVariant();
        QTest::newRow("nested dictionary")
            << QByteArrayList{"\xa1\x01", "\xd1\x02\x03", QByteArray("\x63\0a\0\0\0b", 7), one} << QVariant();
        // The same layout without the NUL is accepted, which shows the refusal comes from the NUL
        // and not from the layout.
        QTest::newRow("plain key") << QByteArrayList{"\xd1\x01\x02", QByteArray("\x62\0a\0b", 5), one}
                                   << QVariant(QVariantMap{{"ab", 1}});

        // From 15 characters or entries on, the count follows the marker as an integer object
        // of its own. The NUL is the last character of the last key, where a scan that starts
        // or stops one place off misses it.
        const QByteArray longAscii = QByteArray("\x5f\x10\x0f", 3) + "abcdefghijklmn" + QByteArray(1, '\0');
        // 3 header bytes, then 14 characters of two bytes each, then a two-byte NUL: 15 UTF-16
        // characters, 33 bytes in all.
        QByteArray longUtf16("\x6f\x10\x0f", 3);
        for (char c = 'a'; c < 'a' + 14; ++c)
            longUtf16.append('\0').append(c);
        longUtf16.append(QByteArray(2, '\0'));
        QTest::newRow("ASCII key of 15 characters") << QByteArrayList{"\xd1\x01\x02", longAscii, one} << QVariant();
        QTest::newRow("UTF-16 key of 15 characters") << QByteArrayList{"\xd1\x01\x02", longUtf16, one} << QVariant();
        // Object 0 the dictionary, 1 the value, 2 to 16 the keys.
        const auto fifteenEntries = [&one](const QByteArray& lastKey) {
            // 3 bytes of marker and count, 15 key references (2 to 16) and 15 value references: 33
            // bytes in all, so the value object starts at offset 41.
            QByteArray dictionary("\xdf\x10\x0f", 3);
            for (char ref = 2; ref <= 16; ++ref)
                dictionary.append(ref);
            // Every entry's value refers to the same integer object, number 1.
            dictionary.append(QByteArray(15, '\x01'));
            QByteArrayList objects{dictionary, one};
            for (char c = 'a'; c < 'a' + 14; ++c)
                objects.append(QByteArray("\x51") + c);
            // The last key starts at offset 71. Even the longest one here, of 18 bytes, ends at
            // 89, well below the 256 that one-byte offsets allow.
            objects.append(lastKey);
            return objects;
        };
        QTest::newRow("dictionary of 15 entries") << fifteenEntries(QByteArray("\x52" "o\0", 3)) << QVariant();
        QVariantMap fifteen;
        for (char c = 'a'; c < 'a' + 14; ++c)
            fifteen.insert(QString(QChar(c)), 1);
        // This expected map mirrors the accepted row: keys "a" to "n" plus the full 15-character
        // key, each mapped to 1.
        fifteen.insert("abcdefghijklmno", 1);
        QTest::newRow("15 entries and a key of 15 characters, no NUL")
            << fifteenEntries(QByteArray("\x5f\x10\x0f", 3) + "abcdefghijklmno") << QVariant(fifteen);
    }

    void propertyListKeyWithANulCharacter()
    {
        QFETCH(QByteArrayList, objects);
        QFETCH(QVariant, expected);
        const QByteArray binary = binaryPropertyList(objects);
        // An invalid expected value marks a refused list. Both parse functions must refuse it and
        // each must log its own warning, so a new ignoreMessage comes before each call.
        if (!expected.isValid()) {
            const QRegularExpression refusal("property list refused");
            QTest::ignoreMessage(QtWarningMsg, refusal);
            QVERIFY(!platform::Bundle::parsePropertyList(binary).isValid());
            QTest::ignoreMessage(QtWarningMsg, refusal);
            QVERIFY(!platform::Bundle::parsePropertyListInOrder(binary).isValid());
            return;
        }
        // Accepted lists are checked only through parsePropertyList.
        QCOMPARE(platform::Bundle::parsePropertyList(binary).toMap(), expected.toMap());
    }

    void configFromOptions()
    {
        // Options are given both as "--name value" and as "--name=value". Anything Config does not
        // know is returned unchanged.
        const QStringList rest = platform::Config::load(
            {"--screen", "320x568", "--service-base-url=http://127.0.0.1:9/x", "--user-base-url",
             "http://127.0.0.1:9/u/", "extra"});
        QCOMPARE(rest, QStringList{"extra"});
        QCOMPARE(platform::Config::screenSize(), QSize(320, 568));
        // The service base URL gains a trailing slash and the user base URL loses one. Each is
        // normalized its own way.
        QCOMPARE(platform::Config::serviceBaseUrl(), QString("http://127.0.0.1:9/x/"));
        QCOMPARE(platform::Config::userBaseUrl(), QString("http://127.0.0.1:9/u"));
        // An unreadable screen size gives an invalid QSize.
        QVERIFY(!platform::Config::parseScreen("big").isValid());
        // load changed the screen size, which is stored beyond this test, so it is set back to 375
        // by 667.
        platform::Config::setScreenSize({375, 667});
    }

    void appHomeHoldsItsFolders()
    {
        // The app folders live inside the sandbox's home, so tests never touch real user data.
        QVERIFY(platform::AppHome::caches().startsWith(m_sandbox->home()));
        QVERIFY(platform::AppHome::contains(platform::AppHome::documents() + "/a.sqlite"));
        // The check works on the resolved path: a path that starts inside caches but climbs out
        // with ".." is not contained.
        QVERIFY(!platform::AppHome::contains(platform::AppHome::caches() + "/../../../x"));
    }

    void secretsAreRedacted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        // Each row is a text with its secret inside: JSON fields, form fields or a path segment.
        // After redaction, the secret must not appear anywhere.
        QTest::newRow("json token") << R"({"data":{"userToken":"abc123","userID":"1"}})" << "abc123";
        QTest::newRow("json spaced") << R"({"token" : "abc123"})" << "abc123";
        QTest::newRow("form") << "token=abc123&verson=1.0" << "abc123";
        QTest::newRow("password") << "phone=1&password=5f4dcc3b" << "5f4dcc3b";
        QTest::newRow("info path") << "http://h/services/user/info/1.0/abc123" << "abc123";
        QTest::newRow("avatar path") << "http://h/appservice/user/v1/update/abc123" << "abc123";
    }

    void secretsAreRedacted()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        const QString out = platform::redactSecrets(text);
        // The redacted text is printed if the check fails, to show what slipped through.
        QVERIFY2(!out.contains(secret), qPrintable(out));
    }

private:
    // Created in init and dropped last in cleanup, after the application is reset.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
};

QTEST_MAIN(tst_Foundation)
#include "tst_foundation.moc"
