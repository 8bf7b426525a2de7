/*
 * Exercises UserInfoManager's session handling against the UserDefaults store. Each test gets a
 * fresh AppSandbox from init, and cleanup destroys it; AppSandbox::restart makes the manager read
 * the stored defaults again as it would at app start. The tests check how the dictionary stored
 * under kUserMessageKey decides the signed-in state, how logOut empties the one kept record and
 * removes the key, and how login reads it back. They also check when the defaults reach the disk:
 * on each commit, on application life-cycle changes, after a damaged or unreadable file, and in a
 * second process started from this same test binary.
 */
#include "TestSupport.h"

#include "model/UserInfoManager.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using platform::UserDefaults;

// The test object run by QTEST_MAIN; m_sandbox is its only state and is rebuilt for each test
// function.
class tst_Session : public QObject {
    Q_OBJECT
public:
    // initMain runs before QTEST_MAIN constructs the application object, and Qt requires
    // AA_ShareOpenGLContexts to be set before that point.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    // Each test starts from the state that a new AppSandbox sets up, not from what the previous
    // test left.
    void init() { m_sandbox = std::make_unique<halverntest::AppSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void firstStartWithoutAStoredUser()
    {
        auto& store = UserInfoManager::sharedManager();
        // With nothing stored, the manager is signed out, yet userInfo still returns a record
        // whose fields are null strings rather than empty ones.
        QVERIFY(!store.isLogin());
        auto record = store.userInfo();
        QVERIFY(record);
        QVERIFY(record->userID().isNull());
        QVERIFY(record->userCollectQty().isNull());
        QCOMPARE(store.userInfo(), record);  // made once, then kept
    }

    void signedInStateAtStartUp_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userID");
        // The id may be stored as text or as a number, and the numeric row expects it read back as
        // the text "42".
        QTest::newRow("text id") << QVariant(QVariantMap{{"userID", "42"}}) << true << "42";
        QTest::newRow("numeric id") << QVariant(QVariantMap{{"userID", 42}}) << true << "42";
        // An empty id signs nobody in and is expected back as an empty but non-null string, while
        // the rows with no id or no map expect a null string.
        QTest::newRow("empty id") << QVariant(QVariantMap{{"userID", ""}, {"userPhone", "1"}}) << false << "";
        QTest::newRow("no id") << QVariant(QVariantMap{{"userPhone", "1"}}) << false << QString();
        QTest::newRow("not a dictionary") << QVariant(QStringLiteral("oops")) << false << QString();
    }

    void signedInStateAtStartUp()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, signedIn);
        QFETCH(QString, userID);
        // Writes the value under the session key, then restarts so that the manager reads it as it
        // would at start-up.
        UserDefaults::standard().setObject(stored, UserInfoManager::kUserMessageKey);
        halverntest::AppSandbox::restart();
        QCOMPARE(UserInfoManager::sharedManager().isLogin(), signedIn);
        QCOMPARE(UserInfoManager::sharedManager().userID(), userID);
        // QCOMPARE on QString counts a null string and an empty string as equal, so nullness is
        // compared on its own.
        QCOMPARE(UserInfoManager::sharedManager().userID().isNull(), userID.isNull());
    }

    void fieldsFollowTheStoredObject()
    {
        // Mixed value types and a key the record does not know are stored too; the number 3 must
        // come back as the text "3", and the unknown key must not stop the sign-in.
        halverntest::signIn({{"userID", "9"}, {"userToken", "tok"}, {"userPhone", "13800138000"},
                             {"userIcon", "avatars/9.jpg"}, {"userCollectQty", 3}, {"unknownKey", "x"}});
        auto& store = UserInfoManager::sharedManager();
        QVERIFY(store.isLogin());
        QCOMPARE(store.userToken(), QString("tok"));
        QCOMPARE(store.userPhone(), QString("13800138000"));
        QCOMPARE(store.userInfo()->userCollectQty(), QString("3"));
        // The icon is read back as Config::imageBaseUrl with the stored relative path appended.
        QCOMPARE(store.userIcon(), platform::Config::imageBaseUrl() + "avatars/9.jpg");
    }

    void avatarUrlWithoutAnIconIsTheImageBase()
    {
        halverntest::signIn({{"userID", "9"}, {"userIcon", ""}});
        QCOMPARE(UserInfoManager::sharedManager().userIcon(), platform::Config::imageBaseUrl());
    }

    void logOutEmptiesEveryFieldAndTheKey()
    {
        halverntest::signIn({{"userID", "9"}, {"userToken", "tok"}, {"userCollectQty", "5"}});
        auto& store = UserInfoManager::sharedManager();
        auto record = store.userInfo();
        // logOut keeps the same record object, sets its fields to empty but non-null strings, and
        // removes the key from the defaults.
        store.logOut();
        QVERIFY(!store.isLogin());
        QCOMPARE(store.userInfo(), record);  // the same record, emptied
        QCOMPARE(record->userCollectQty(), QString(""));
        QVERIFY(!record->userCollectQty().isNull());
        QCOMPARE(record->userToken(), QString(""));
        QVERIFY(!UserDefaults::standard().objectForKey(UserInfoManager::kUserMessageKey).isValid());
        // The restart shows that nothing left on disk signs the user back in.
        halverntest::AppSandbox::restart();
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    void loginStaysUntilLogOutEvenWithoutTheKey()
    {
        halverntest::signIn({{"userID", "9"}});
        // Removing the key directly does not sign the user out: the state is held by the manager,
        // updateUserInfo without a key keeps it, and only logOut ends it.
        UserDefaults::standard().removeObjectForKey(UserInfoManager::kUserMessageKey);
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        UserInfoManager::sharedManager().updateUserInfo();
        QVERIFY(UserInfoManager::sharedManager().isLogin());
        UserInfoManager::sharedManager().logOut();
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
    }

    void refreshReplacesTheRecord()
    {
        halverntest::signIn({{"userID", "9"}, {"userCity", "上海"}});
        auto& store = UserInfoManager::sharedManager();
        store.logOut();
        UserDefaults::standard().setObject(QVariantMap{{"userID", "9"}, {"userCity", "杭州"}},
                                           UserInfoManager::kUserMessageKey);
        // login after logOut reads the key again, so the record now carries the new city.
        store.login();
        QCOMPARE(store.userInfo()->userCity(), QString("杭州"));
        QVERIFY(store.isLogin());
    }

    void everyCommitDuringARefreshHoldsTheSession()
    {
        halverntest::signIn({{"userID", "9"}, {"userCity", "上海"}});
        // Waits until the sign-in's write is on disk, so the observer below sees only the commits
        // made by the refresh.
        QTRY_VERIFY(!UserDefaults::standard().hasPendingChanges());
        UserDefaults& defaults = UserDefaults::standard();
        QList<QByteArray> commits;
        // The observer runs at each commit and reads the whole file as it stands, capturing every
        // intermediate state the refresh writes.
        defaults.setCommitObserver([&] {
            QFile file(defaults.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            commits << file.readAll();
        });

        // The refresh that the personal page, avatar, city and house screens run.
        auto& store = UserInfoManager::sharedManager();
        // logOut removes the key and login puts it back, so a commit landing between the two would
        // write a file without the session, which the loop below rejects.
        store.logOut();
        defaults.setObject(QVariantMap{{"userID", "9"}, {"userCity", "杭州"}}, UserInfoManager::kUserMessageKey);
        store.login();
        QTRY_VERIFY(!defaults.hasPendingChanges());
        // Clears the observer before commits goes out of scope, because the lambda captures
        // commits and defaults by reference.
        defaults.setCommitObserver({});

        QVERIFY(!commits.isEmpty());
        for (const QByteArray& commit : commits)
            QVERIFY2(commit.contains("\"USERMSG\""), commit.constData());
        // The last commit must hold the refreshed city.
        QVERIFY(commits.last().contains("杭州"));
    }

    void lifeCycleCommitsAtOnce_data()
    {
        QTest::addColumn<int>("step");
        // The step selects the life-cycle change that must write the pending defaults at once: 0
        // is resign active, 1 is entering the background, and 2 is termination.
        QTest::newRow("resign active") << 0;
        QTest::newRow("background") << 1;
        QTest::newRow("terminate") << 2;
    }

    void lifeCycleCommitsAtOnce()
    {
        QFETCH(int, step);
        ui::Application& application = ui::Application::shared();
        // Starts from a freshly launched application, so the moves below are real state
        // transitions.
        application.reset();
        application.launch();
        if (step == 1)
            application.moveToState(ui::ApplicationState::Inactive);
        halverntest::signIn({{"userID", "31"}});
        const QString path = UserDefaults::standard().filePath();
        // The write must still be pending here, so any content found in the file afterwards comes
        // from the life-cycle change.
        QVERIFY(UserDefaults::standard().hasPendingChanges());
        if (step == 0)
            application.moveToState(ui::ApplicationState::Inactive);
        else if (step == 1)
            application.moveToState(ui::ApplicationState::Background);
        else
            application.terminate();
        // Read straight from the disk, before the event loop turns.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("\"31\""));
        // Resets the shared application so the next row does not inherit its state.
        application.reset();
    }

    void damagedOrUnreadableDefaultsLeaveTheUserSignedOut_data()
    {
        QTest::addColumn<bool>("directoryInstead");
        QTest::newRow("damaged entry") << false;
        QTest::newRow("unreadable file") << true;
    }

    void damagedOrUnreadableDefaultsLeaveTheUserSignedOut()
    {
        QFETCH(bool, directoryInstead);
        halverntest::signIn({{"userID", "9"}});
        // An unrelated entry shows whether the rest of the file survives when the session entry is
        // damaged.
        UserDefaults::standard().setObject(QStringLiteral("kept"), "other");
        const QString path = UserDefaults::standard().filePath();
        // Drops the standard defaults object, so the restart reads the file replaced below.
        UserDefaults::resetStandard();
        QFile::remove(path);
        if (directoryInstead) {
            // A directory at the file's path makes it unreadable, and then not even the other
            // entry is expected.
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One JSON object per line: the first line is cut short and the second is whole, so
            // the second entry is expected to be read.
            file.write("{\"key\":\"USERMSG\",\"value\":{\"userID\":\"9\"\n"
                       "{\"key\":\"other\",\"value\":\"kept\"}\n");
        }
        // A warning matching "user defaults" must appear; ignoreMessage fails the test if it is
        // never logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("user defaults"));
        halverntest::AppSandbox::restart();
        QVERIFY(!UserInfoManager::sharedManager().isLogin());
        QCOMPARE(UserDefaults::standard().objectForKey("other").toString(), directoryInstead ? QString() : QString("kept"));
        // Removes the directory left by the unreadable-file row.
        QDir(path).removeRecursively();
    }

    void signedInSurvivesARestartOfTheProcess()
    {
        halverntest::signIn({{"userID", "77"}, {"userToken", "t"}});
        // The child reads the file, so the write must be on disk before the child starts.
        QTRY_VERIFY(!UserDefaults::standard().hasPendingChanges());
        // A second process over the same app home sees the user signed in.
        QProcess child;
        // The child gets this sandbox's home and the flag that lets childReportsSession run
        // instead of skipping.
        child.setProcessEnvironment([this] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("HALVERN_HOME", m_sandbox->home());
            env.insert("TST_SESSION_CHILD", "1");
            return env;
        }());
        // Runs this same test binary again with only the childReportsSession function selected.
        child.start(QCoreApplication::applicationFilePath(), {"childReportsSession"});
        QVERIFY(child.waitForFinished(30000));
        // The child's output is the only report back, and the line is printed only if the child
        // found the user signed in.
        QVERIFY2(child.readAllStandardOutput().contains("CHILD signed in 77"), "child did not see the user");
    }

    void childReportsSession()
    {
        // In a normal run this slot only skips.
        if (!qEnvironmentVariableIsSet("TST_SESSION_CHILD"))
            QSKIP("runs only as the child of signedInSurvivesARestartOfTheProcess");
        // Points the app home at the parent's sandbox before the restart, so the restart reads the
        // parent's defaults.
        platform::AppHome::setPath(qEnvironmentVariable("HALVERN_HOME"));
        halverntest::AppSandbox::restart();
        auto& store = UserInfoManager::sharedManager();
        if (store.isLogin())
            fprintf(stdout, "CHILD signed in %s\n", qPrintable(store.userID()));
        // Flushes stdout so the line is written before the process ends and the parent reads its
        // output.
        fflush(stdout);
    }

private:
    // Created in init and destroyed in cleanup.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
};

QTEST_MAIN(tst_Session)
#include "tst_session.moc"
