// The small helpers: hash, validators, colour, image compression, timer pause and resume.
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Image.h"
#include "util/ColorHex.h"
#include "util/Md5.h"
#include "util/TimerAddition.h"
#include "util/ZhengZePanDuan.h"
#include "util/compressImage.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using platform::Clock;
using platform::Timer;

namespace {

// A photograph-like picture: smooth gradients under per-pixel noise, so that every JPEG quality
// gives a different (and far from tiny) encoding.
QImage photoLikeImage()
{
    // The 400 by 300 size matters: the compression tests check that their results keep exactly
    // this size.
    QImage image(400, 300, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every run, so the encoded sizes the compression tests
    // depend on stay the same.
    QRandomGenerator random(1107);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // bounded(96) yields 0 to 95, so noise runs from -48 to 47; green subtracts it where
            // red adds it, so channels move apart.
            const int noise = int(random.bounded(96)) - 48;
            // Each channel is a gradient plus noise, clamped to 0..255: for x = 200 and noise 10,
            // red is 200 * 255 / 400 + 10 = 127 + 10 = 137, with integer division.
            image.setPixel(x, y, qRgb(qBound(0, x * 255 / 400 + noise, 255),
                                      qBound(0, y * 255 / 300 - noise, 255),
                                      qBound(0, (x + y) * 255 / 700 + noise / 2, 255)));
        }
    }
    return image;
}

using Validator = std::function<bool(const QString&)>;

} // namespace

// Both types appear in test data columns, and QTest::addColumn and QFETCH need them registered as
// metatypes.
Q_DECLARE_METATYPE(Validator)
Q_DECLARE_METATYPE(ui::Color)

class tst_Util : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it constructs the application object, the point by which
    // this attribute has to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void initTestCase();
    void cleanup();

    void md5_data();
    void md5();

    void validators_data();
    void validators();

    void colorWithHexString_data();
    void colorWithHexString();
    void colorWithHexStringAlpha();

    void compressStopsAtFirstFit();
    void compressGoesThroughEveryQuality();
    void compressSequenceWithLimit_data();
    void compressSequenceWithLimit();
    void compressNullImage();

    void pausedTimerDoesNotFire();
    void resumeAfterIntervalFiresThenRepeats();
    void resumeFiresNow();
    void stopInvalidates();
    void helpersOnInvalidatedTimerChangeNothing();

private:
    // Makes a repeating timer that counts its fires in m_fires and records it for cleanup.
    std::shared_ptr<Timer> countingTimer(double interval);

    // Fires of every timer made by countingTimer in the current test; cleanup sets it back to
    // zero.
    int m_fires = 0;
    // Holds the current test's timers so cleanup can invalidate them; otherwise a repeating timer
    // could fire during a later test's Clock::advance and add to its count.
    std::vector<std::shared_ptr<Timer>> m_timers;
};

// With the clock manual, time moves only through Clock::advance, and the timer tests expect fires
// within those advances and at no other time.
void tst_Util::initTestCase() { Clock::setManual(true); }

void tst_Util::cleanup()
{
    // Invalidation comes before clearing and before the count is reset, so no leftover timer can
    // touch the next test's m_fires.
    for (const auto& timer : m_timers)
        timer->invalidate();
    m_timers.clear();
    m_fires = 0;
}

std::shared_ptr<Timer> tst_Util::countingTimer(double interval)
{
    // true makes the timer repeat; the callback ignores the Timer it is passed and only counts.
    auto timer = Timer::scheduledTimer(interval, true, [this](Timer&) { ++m_fires; });
    m_timers.push_back(timer);
    return timer;
}

// --- md5 -----------------------------------------------------------------------------------------

void tst_Util::md5_data()
{
    // Each row pairs a text with its expected digest as a lower-case hexadecimal string.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // Expected digests computed independently (Python's hashlib over the UTF-8 bytes).
    QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("ascii") << QStringLiteral("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("password") << QStringLiteral("123456") << QStringLiteral("e14fcd72fc01736928c70c08a0328de5");
    QTest::newRow("chinese") << QStringLiteral(u"中文") << QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07");
    QTest::newRow("mixed") << QStringLiteral(u"密码123") << QStringLiteral("d18902dd4cc8df459a9e769dc749888d");
    // The text is hashed as a zero-terminated string: "ab" then a zero byte hashes as "ab".
    QTest::newRow("embedded zero") << (QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"))
                                   << QStringLiteral("187ef4436122d1cc2f40dc2b92f0eba0");
}

void tst_Util::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    // Written ::md5 because inside this member the slot of the same name would otherwise hide the
    // global function.
    QCOMPARE(::md5(text), digest);
}

// --- validators ----------------------------------------------------------------------------------

void tst_Util::validators_data()
{
    // A validator column lets one test function run every checker, each row naming the function it
    // exercises.
    QTest::addColumn<Validator>("check");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A pointer to a static member converts to Validator; the rows below pin which numbers
    // checkTelNumber accepts.
    const Validator tel = &ZhengZePanDuan::checkTelNumber;
    // Eleven digits pass, and as the next two rows show, so do twelve digits with a leading 1.
    QTest::newRow("tel 138 eleven digits") << tel << QStringLiteral("13812345678") << true;
    QTest::newRow("tel 1138 twelve digits") << tel << QStringLiteral("113812345678") << true;
    QTest::newRow("tel 133 twelve digits") << tel << QStringLiteral("133312345678") << true;
    QTest::newRow("tel 145") << tel << QStringLiteral("14512345678") << true;
    QTest::newRow("tel 177") << tel << QStringLiteral("17712345678") << true;
    // Prefixes 12, 16 and 19 are expected to fail, while 13, 14 and 17 pass.
    QTest::newRow("tel 128") << tel << QStringLiteral("12812345678") << false;
    QTest::newRow("tel 168") << tel << QStringLiteral("16812345678") << false;
    QTest::newRow("tel 198") << tel << QStringLiteral("19812345678") << false;
    QTest::newRow("tel ten digits") << tel << QStringLiteral("1381234567") << false;
    // These three rows need the match to cover the whole text: surrounding or inner whitespace,
    // even a trailing newline, makes it fail.
    QTest::newRow("tel leading space") << tel << QStringLiteral(" 13812345678") << false;
    QTest::newRow("tel trailing newline") << tel << QStringLiteral("13812345678\n") << false;
    QTest::newRow("tel inner space") << tel << QStringLiteral("138 12345678") << false;
    QTest::newRow("tel empty") << tel << QString() << false;
    // \d is any Unicode decimal digit, as in ICU: Arabic-Indic and full-width digits count.
    QTest::newRow("tel arabic-indic digits")
        << tel << QStringLiteral(u"138\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668") << true;
    QTest::newRow("tel full-width digits")
        << tel << QStringLiteral(u"138\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18") << true;
    // Only the digits after the prefix may be non-ASCII: a full-width 138 prefix is rejected.
    QTest::newRow("tel full-width prefix")
        << tel << QStringLiteral(u"\uFF11\uFF13\uFF18\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18")
        << false;

    // From these rows: six to eighteen characters mixing letters and digits pass; all letters, all
    // digits or a symbol fail.
    const Validator password = &ZhengZePanDuan::checkPassword;
    QTest::newRow("password letters and digits") << password << QStringLiteral("abc123") << true;
    QTest::newRow("password eighteen") << password << QStringLiteral("abcdefghi123456789") << true;
    QTest::newRow("password nineteen") << password << QStringLiteral("abcdefghi1234567890") << false;
    QTest::newRow("password five") << password << QStringLiteral("abc12") << false;
    QTest::newRow("password all digits") << password << QStringLiteral("12345678") << false;
    QTest::newRow("password all letters") << password << QStringLiteral("abcdefgh") << false;
    QTest::newRow("password symbol") << password << QStringLiteral("abc123!") << false;
    QTest::newRow("password empty") << password << QString() << false;

    const Validator userName = &ZhengZePanDuan::checkUserName;
    // Names may be Chinese characters or Latin letters, mixed; a digit fails.
    QTest::newRow("name chinese") << userName << QStringLiteral(u"张三") << true;
    QTest::newRow("name latin") << userName << QStringLiteral("Tom") << true;
    QTest::newRow("name mixed") << userName << QStringLiteral(u"张Tom") << true;
    // U+4E00 and U+9FA5 are the accepted range's ends; the next two rows check one code point
    // beyond each.
    QTest::newRow("name range ends") << userName << QStringLiteral(u"\u4E00\u9FA5") << true;
    QTest::newRow("name past range") << userName << QStringLiteral(u"\u9FA6") << false;
    QTest::newRow("name before range") << userName << QStringLiteral(u"\u4DFF") << false;
    // Twenty characters pass and twenty-one fail.
    QTest::newRow("name twenty") << userName << QString(20, QChar(u'王')) << true;
    QTest::newRow("name twenty-one") << userName << QString(21, QChar(u'王')) << false;
    QTest::newRow("name digit") << userName << QStringLiteral(u"张3") << false;
    QTest::newRow("name empty") << userName << QString() << false;

    const Validator idCard = &ZhengZePanDuan::checkUserIdCard;
    // Fifteen or eighteen digits pass, or seventeen digits and a capital X; other lengths and a
    // lower-case x fail.
    QTest::newRow("id fifteen digits") << idCard << QStringLiteral("110105198001011") << true;
    QTest::newRow("id eighteen digits") << idCard << QStringLiteral("110105198001011234") << true;
    QTest::newRow("id seventeen and X") << idCard << QStringLiteral("11010519800101123X") << true;
    QTest::newRow("id seventeen and x") << idCard << QStringLiteral("11010519800101123x") << false;
    QTest::newRow("id sixteen digits") << idCard << QStringLiteral("1101051980010112") << false;
    QTest::newRow("id fourteen digits") << idCard << QStringLiteral("11010519800101") << false;
    QTest::newRow("id nineteen digits") << idCard << QStringLiteral("1101051980010112345") << false;
    QTest::newRow("id empty") << idCard << QString() << false;

    const Validator employee = &ZhengZePanDuan::checkEmployeeNumber;
    // Exactly twelve ASCII digits; one digit too many or too few, or a letter, fails.
    QTest::newRow("employee twelve") << employee << QStringLiteral("123456789012") << true;
    QTest::newRow("employee eleven") << employee << QStringLiteral("12345678901") << false;
    QTest::newRow("employee thirteen") << employee << QStringLiteral("1234567890123") << false;
    QTest::newRow("employee letter") << employee << QStringLiteral("12345678901a") << false;

    const Validator url = &ZhengZePanDuan::checkURL;
    // checkURL is expected to accept one to fifty letters and digits, so an ordinary host name
    // with dots fails.
    QTest::newRow("url word") << url << QStringLiteral("abc123") << true;
    QTest::newRow("url fifty") << url << QString(50, QChar(u'a')) << true;
    QTest::newRow("url fifty-one") << url << QString(51, QChar(u'a')) << false;
    QTest::newRow("url dots") << url << QStringLiteral("www.example.com") << false;
    QTest::newRow("url empty") << url << QString() << false;
}

void tst_Util::validators()
{
    QFETCH(Validator, check);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // Calls whichever validator the row chose, once per row.
    QCOMPARE(check(text), valid);
}

// --- colour --------------------------------------------------------------------------------------

void tst_Util::colorWithHexString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ui::Color>("color");

    // Single-precision quotients, widened: 0x33/255 is 0.200000003, not 0.2.
    const ui::Color grey33{0.20000000298023224, 0.20000000298023224, 0.20000000298023224, 1.0};
    // 0x33 is 51, and 51 / 255 in single precision is 0.200000003, the value grey33 holds.
    QTest::newRow("plain") << QStringLiteral("333333") << grey33;
    QTest::newRow("hash") << QStringLiteral("#333333") << grey33;
    // Surrounding whitespace, a 0x or 0X prefix and a hash are all accepted around the six digits.
    QTest::newRow("trailing space") << QStringLiteral("333333 ") << grey33;
    QTest::newRow("0x") << QStringLiteral("0x333333") << grey33;
    QTest::newRow("0X") << QStringLiteral("0X333333") << grey33;
    // A 0x prefix may be followed by a hash, while the opposite order further down gives the clear
    // colour.
    QTest::newRow("0x then hash") << QStringLiteral("0x#333333") << grey33;
    QTest::newRow("space and newline") << QStringLiteral(" \t333333\n") << grey33;

    // 0xF0 is 240, and 240 / 255 in single precision is 0.94117647; hexadecimal digits are read in
    // either case.
    const ui::Color f0{0.9411764740943909, 0.9411764740943909, 0.9411764740943909, 1.0};
    QTest::newRow("lower f0") << QStringLiteral("f0f0f0") << f0;
    QTest::newRow("upper #F0") << QStringLiteral("#F0F0F0") << f0;
    QTest::newRow("0xf0") << QStringLiteral("0xf0f0f0") << f0;
    QTest::newRow("f0 padded") << QStringLiteral(" f0f0f0\n") << f0;

    // Each pair is one channel: 0xac = 172, 0x9c = 156 and 0x65 = 101, each divided by 255, with
    // alpha 1.
    QTest::newRow("ac9c65") << QStringLiteral("ac9c65")
                            << ui::Color{0.6745098233222961, 0.6117647290229797, 0.3960784375667572, 1.0};
    QTest::newRow("black") << QStringLiteral("000000") << ui::Color{0, 0, 0, 1.0};
    QTest::newRow("white") << QStringLiteral("ffffff") << ui::Color{1, 1, 1, 1.0};

    // The rows below expect the clear colour for three, four, five and seven digits, for empty
    // text and for a misplaced prefix.
    const ui::Color clear = ui::Color::clear();
    QTest::newRow("five digits") << QStringLiteral("33333") << clear;
    QTest::newRow("hash and seven") << QStringLiteral("#3333333") << clear;
    QTest::newRow("fff") << QStringLiteral("fff") << clear;
    QTest::newRow("#ffff") << QStringLiteral("#ffff") << clear;
    QTest::newRow("seven digits") << QStringLiteral("1234567") << clear;
    QTest::newRow("empty") << QString() << clear;
    QTest::newRow("hash then 0x") << QStringLiteral("#0x333333") << clear;
    // Left to the implementer: a piece with no leading hexadecimal digit makes the text invalid.
    QTest::newRow("non-hex piece") << QStringLiteral("ZZ0000") << clear;
}

void tst_Util::colorWithHexString()
{
    QFETCH(QString, text);
    QFETCH(ui::Color, color);
    // Qualified with :: so the global function is called, not this slot of the same name.
    const ui::Color made = ::colorWithHexString(text);
    // Components are compared one by one, so a failure names the channel that differs.
    QCOMPARE(made.red, color.red);
    QCOMPARE(made.green, color.green);
    QCOMPARE(made.blue, color.blue);
    QCOMPARE(made.alpha, color.alpha);
}

void tst_Util::colorWithHexStringAlpha()
{
    const ui::Color opaque = ::colorWithHexString(QStringLiteral("ac9c65"));
    // The second argument sets alpha only; the three channels must equal those of the default,
    // opaque call.
    const ui::Color half = ::colorWithHexString(QStringLiteral("ac9c65"), 0.5);
    QCOMPARE(half.red, opaque.red);
    QCOMPARE(half.green, opaque.green);
    QCOMPARE(half.blue, opaque.blue);
    QCOMPARE(half.alpha, 0.5);
    // The clear colour stays clear whatever alpha is asked for.
    QCOMPARE(::colorWithHexString(QStringLiteral("fff"), 0.5), ui::Color::clear());
}

// --- image compression --------------------------------------------------------------------------

void tst_Util::compressStopsAtFirstFit()
{
    // compressImageToMaxFileSize takes the picture as a shared pointer to ui::Image.
    const auto image = std::make_shared<ui::Image>(photoLikeImage());
    std::vector<double> qualities;
    // The encoder passed in records each quality asked for and defers to jpegData, so the test
    // sees every attempt in order.
    compressImage compressor([&](const ui::Image& img, double q) {
        qualities.push_back(q);
        return img.jpegData(q);
    });
    // 100 MiB is far beyond any JPEG of this picture, so the first attempt must already fit.
    const auto result = compressor.compressImageToMaxFileSize(image, 100 * 1024 * 1024);
    QVERIFY(result);
    QCOMPARE(qualities.size(), size_t(1));
    // Compared as float, so 0.9 matches whatever precision the quality was kept in.
    QCOMPARE(float(qualities.front()), 0.9f);
    // The result keeps the source's dimensions.
    QCOMPARE(result->qimage().size(), QSize(400, 300));
}

void tst_Util::compressGoesThroughEveryQuality()
{
    const auto image = std::make_shared<ui::Image>(photoLikeImage());
    std::vector<double> qualities;
    QByteArray lastData;
    compressImage compressor([&](const ui::Image& img, double q) {
        qualities.push_back(q);
        lastData = img.jpegData(q);
        return lastData;
    });
    // The avatar upload's limit: no JPEG of a photograph fits in 120 bytes.
    const auto result = compressor.compressImageToMaxFileSize(image, 120);

    // Qualities step down by 0.1 from 0.9; these eight are compared within 1e-6 because the steps
    // do not land on exact decimals.
    const std::vector<double> expected{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2};
    // Nine attempts in all, since none of them fits.
    QCOMPARE(qualities.size(), size_t(9));
    for (size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(qAbs(qualities[i] - expected[i]) < 1e-6, qPrintable(QString::number(qualities[i], 'g', 12)));
    // The ninth quality is single-precision 0.0999999762, just under 0.1; the test pins the exact
    // value, and the next line its being below 0.1.
    QCOMPARE(float(qualities.back()), 0.0999999762f);
    QVERIFY(qualities.back() < 0.1);
    // Even the smallest encoding is over the limit, yet a result is still returned.
    QVERIFY(lastData.size() > 120);

    // The result is the picture decoded from the last (lowest-quality) encoding.
    QVERIFY(result);
    QImage decoded;
    // Decoding the bytes of the last attempt gives the picture the result must equal.
    QVERIFY(decoded.loadFromData(lastData));
    QCOMPARE(result->qimage().size(), QSize(400, 300));
    QCOMPARE(result->qimage(), decoded);
    // The lossy round trip changes pixels, so the result is not the untouched original.
    QVERIFY(result->qimage() != image->qimage());
}

void tst_Util::compressSequenceWithLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("encodings");
    // The fake encoding is round(1000 q) bytes long: 900, 800, ..., 200, 100.
    QTest::newRow("fits at 0.9") << qint64(900) << 1;
    // Limit 650: 900, 800 and 700 are too long and 600 fits, so four encodings.
    QTest::newRow("fits at 0.6") << qint64(650) << 4;
    QTest::newRow("fits at 0.2") << qint64(200) << 8;
    // The ninth quality gives qRound(99.9999762) = 100 bytes, which fits a limit of 100 only at
    // the last try.
    QTest::newRow("fits only at the last") << qint64(100) << 9;
    // Nothing fits a zero limit: all nine tries run, and the last, 100-byte one is returned.
    QTest::newRow("never fits") << qint64(0) << 9;
    // Lengths are compared as unsigned numbers, so a negative limit admits any length.
    QTest::newRow("negative limit") << qint64(-1) << 1;
}

void tst_Util::compressSequenceWithLimit()
{
    QFETCH(qint64, limit);
    QFETCH(int, encodings);
    // The pixels are never read, since the fake encoder ignores the image.
    const ui::Image image(QImage(4, 4, QImage::Format_RGB32));
    int calls = 0;
    double lastQuality = 0;
    // compressedJpegData takes the encoder as an argument and returns the bytes of the attempt it
    // stopped at.
    const QByteArray data = compressImage::compressedJpegData(image, limit, [&](const ui::Image&, double q) {
        ++calls;
        lastQuality = q;
        return QByteArray(qsizetype(qRound(q * 1000)), 'j');
    });
    QCOMPARE(calls, encodings);
    // The data returned is the last encoding made, whether or not it fit.
    QCOMPARE(data.size(), qsizetype(qRound(lastQuality * 1000)));
}

void tst_Util::compressNullImage()
{
    int calls = 0;
    compressImage compressor([&](const ui::Image& img, double q) {
        ++calls;
        return img.jpegData(q);
    });
    // A null image gives a null result without a single encoding.
    QVERIFY(!compressor.compressImageToMaxFileSize(nullptr, 120));
    QCOMPARE(calls, 0);
}

// --- timer pause and resume ---------------------------------------------------------------------

void tst_Util::pausedTimerDoesNotFire()
{
    const auto timer = countingTimer(2.0);
    // A 2-second repeating timer has fired once by 2.1 seconds.
    Clock::advance(2.1);
    QCOMPARE(m_fires, 1);

    // Paused, it stays valid but its fire date moves to Clock::distantFuture, so ten more seconds
    // bring no fire.
    pauseTimer(timer);
    Clock::advance(10.0);
    QCOMPARE(m_fires, 1);
    QVERIFY(timer->isValid());
    QCOMPARE(timer->fireDate(), Clock::distantFuture);
}

void tst_Util::resumeAfterIntervalFiresThenRepeats()
{
    const auto timer = countingTimer(2.0);
    pauseTimer(timer);
    Clock::advance(10.0);
    QCOMPARE(m_fires, 0);

    // Resuming after 2 seconds sets the next fire 2 seconds from now; afterwards it repeats at its
    // own 2-second interval.
    resumeTimerAfterTimeInterval(timer, 2.0);
    Clock::advance(1.9);
    QCOMPARE(m_fires, 0);
    Clock::advance(0.2); // 2.1 s after the resume
    QCOMPARE(m_fires, 1);
    Clock::advance(2.0); // 4.1 s
    QCOMPARE(m_fires, 2);
    Clock::advance(4.0); // 8.1 s
    // From 4.1 to 8.1 seconds the fires at 6 and 8 seconds take the count from 2 to 4.
    QCOMPARE(m_fires, 4);
}

void tst_Util::resumeFiresNow()
{
    const auto timer = countingTimer(2.0);
    pauseTimer(timer);
    Clock::advance(5.0);
    QCOMPARE(m_fires, 0);

    // resumeTimer sets the fire date to the current time, so the next advance fires it once.
    resumeTimer(timer);
    QCOMPARE(timer->fireDate(), Clock::now());
    Clock::advance(0.1);
    QCOMPARE(m_fires, 1);
    Clock::advance(2.0); // 2.1 s after the resume
    // The repeat runs from the resume: the second fire comes 2 seconds after it.
    QCOMPARE(m_fires, 2);
}

void tst_Util::stopInvalidates()
{
    // The count is taken relative to before, since other timers may already be scheduled on the
    // main run loop.
    const int before = platform::RunLoop::main().scheduledTimerCount();
    const auto timer = countingTimer(2.0);
    QCOMPARE(platform::RunLoop::main().scheduledTimerCount(), before + 1);
    // stopTimer invalidates the timer, which also takes it off the run loop's schedule.
    stopTimer(timer);
    QVERIFY(!timer->isValid());
    QCOMPARE(platform::RunLoop::main().scheduledTimerCount(), before);
    Clock::advance(10.0);
    QCOMPARE(m_fires, 0);
}

void tst_Util::helpersOnInvalidatedTimerChangeNothing()
{
    const auto timer = countingTimer(2.0);
    // Once invalidated, each helper below must leave the fire date and validity as they are.
    timer->invalidate();
    const double fireDate = timer->fireDate();

    pauseTimer(timer);
    QCOMPARE(timer->fireDate(), fireDate);
    resumeTimer(timer);
    QCOMPARE(timer->fireDate(), fireDate);
    resumeTimerAfterTimeInterval(timer, 2.0);
    QCOMPARE(timer->fireDate(), fireDate);
    stopTimer(timer);
    QCOMPARE(timer->fireDate(), fireDate);
    QVERIFY(!timer->isValid());
    Clock::advance(10.0);
    QCOMPARE(m_fires, 0);

    // A missing timer is ignored too.
    const std::shared_ptr<Timer> none;
    pauseTimer(none);
    resumeTimer(none);
    resumeTimerAfterTimeInterval(none, 2.0);
    stopTimer(none);
}

// Expands to a main that calls initMain, creates the application and runs each private slot as a
// test.
QTEST_MAIN(tst_Util)
#include "tst_util.moc"
