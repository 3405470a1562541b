// The splash and About window: its layout, the closing routine by key and by timer in both
// roles, and the links, which open through the desktop's handler and leave the window alone.
// The timer runs on a test clock that only the test moves.
#include "BuildInfo.h"
#include "platform/AppContext.h"
#include "platform/ClockTimer.h"
#include "platform/widgets/Twips.h"
#include "shell/frmInicio.h"
#include "shell/frmSplash.h"
#include "support/ManualClock.h"
#include "support/OpenWindows.h"
#include "support/ScopedAppContext.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace platform::twips;

namespace {

// Stands in for the browser and the mail program.
class LinkRecorder : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl& xUrl) { urls.append(xUrl); }

public:
    QList<QUrl> urls;
};

using support::OpenWindows;

// A splash as the start-up shows it: not modal, released when it closes.
QPointer<frmSplash> ShowSplash() {
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return splash;
}

const QUrl kHomePage(QStringLiteral(QM_HOME_PAGE));
const QUrl kMail(QStringLiteral("mailto:") + QStringLiteral(QM_CONTACT_MAIL));

} // namespace

class TestFrmSplash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void windowAndFrame();
    void labels_data();
    void labels();
    void keyClosesTheSplashAndOpensOneMainWindow_data();
    void keyClosesTheSplashAndOpensOneMainWindow();
    void timerOpensTheMainWindowAfterFourSeconds();
    void aboutFromTheMainWindowClosesAndOpensNothing_data();
    void aboutFromTheMainWindowClosesAndOpensNothing();
    void linkClickOpensItAndKeepsWindowAndTimer_data();
    void linkClickOpensItAndKeepsWindowAndTimer();
    void clickElsewhereDoesNothing();
    void timerWithoutAClockRunsOnSystemTime();

private:
    LinkRecorder links_;
    support::ManualClock clock_;
};

void TestFrmSplash::initTestCase() {
    platform::App().clock = &clock_;
    for (const QString& scheme : {kHomePage.scheme(), kMail.scheme()})
        QDesktopServices::setUrlHandler(scheme, &links_, "Open");
}

void TestFrmSplash::cleanupTestCase() {
    platform::App().clock = nullptr;
    for (const QString& scheme : {kHomePage.scheme(), kMail.scheme()})
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestFrmSplash::cleanup() {
    for (frmSplash* splash : OpenWindows<frmSplash>()) {
        splash->Parametros(true);
        splash->close();
    }
    for (frmInicio* mainWindow : OpenWindows<frmInicio>())
        mainWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    links_.urls.clear();
}

void TestFrmSplash::windowAndFrame() {
    frmSplash splash;
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.size(), ToPixels(6405, 3855));
    QCOMPARE(splash.minimumSize(), splash.maximumSize()); // fixed
    QCOMPARE(splash.Frame1->size(), ToPixels(6165, 3690));
    QCOMPARE(splash.Image1->geometry(), ToPixels(360, 870, 1725, 1665));
    QVERIFY(!splash.Image1->pixmap().isNull());
    QCOMPARE(splash.Image1->pixmap().deviceIndependentSize().toSize(), splash.Image1->size()); // stretched to the box
    for (const QLabel* label : splash.Frame1->findChildren<QLabel*>()) // the configured links included
        QVERIFY2(splash.Frame1->contentsRect().contains(label->geometry()), qPrintable(label->objectName()));
    QCOMPARE(splash.tmrReloj->interval(), 4000);
    QVERIFY(splash.tmrReloj->isActive()); // from the moment the window is loaded
}

void TestFrmSplash::labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left"); // twips within Frame1; the right edge for right-aligned labels
    QTest::addColumn<int>("top");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("rightAligned");

    QTest::newRow("Label5") << QStringLiteral("Label5") << QStringLiteral("Active data administration") << 105 << 150
                            << 8.25 << false << false;
    QTest::newRow("lblProductName") << QStringLiteral("lblProductName") << QStringLiteral("Quillmark") << 2340 << 765
                                    << 20.25 << true << false;
    QTest::newRow("lblCompanyProduct") << QStringLiteral("lblCompanyProduct") << QStringLiteral("for Palm OS PDB")
                                       << 3525 << 1320 << 12.0 << true << false;
    QTest::newRow("lblPlatform") << QStringLiteral("lblPlatform") << QStringLiteral("Windows 9.x/ me/ 2000/ XP")
                                 << 3045 + 3030 << 2370 << 12.0 << true << true;
    QTest::newRow("lblVersion") << QStringLiteral("lblVersion")
                                << QStringLiteral("Versi") + QChar(0x00F3) + QStringLiteral("n 1.0") << 5010 + 1050
                                << 2655 << 9.75 << true << true;
    QTest::newRow("lblWebSite") << QStringLiteral("lblWebSite") << kHomePage.host() << 1815 << 3180 << 8.25 << false
                                << false;
}

void TestFrmSplash::labels() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, rightAligned);

    frmSplash splash;
    auto* label = splash.Frame1->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().family(), QStringLiteral("Arial"));
    QCOMPARE(label->font().pointSizeF(), points);
    QCOMPARE(label->font().bold(), bold);
    QCOMPARE(rightAligned ? label->geometry().right() + 1 : label->x(), ToPixelsX(left));
    QCOMPARE(label->y(), ToPixelsY(top));
    QCOMPARE(label->size(), label->sizeHint()); // sized to its text
    QVERIFY(!label->autoFillBackground());
}

void TestFrmSplash::keyClosesTheSplashAndOpensOneMainWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::newRow("letter") << int(Qt::Key_A) << 1;
    QTest::newRow("space") << int(Qt::Key_Space) << 1;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 1;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 1;
    QTest::newRow("F1") << int(Qt::Key_F1) << 1;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 1;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << 1;
    QTest::newRow("Control alone") << int(Qt::Key_Control) << 1;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << 1;
    QTest::newRow("Meta alone") << int(Qt::Key_Meta) << 1;
    QTest::newRow("two quick presses") << int(Qt::Key_A) << 2;
}

void TestFrmSplash::keyClosesTheSplashAndOpensOneMainWindow() {
    QFETCH(int, key);
    QFETCH(int, presses);
    QPointer<frmSplash> splash = ShowSplash();
    for (int i = 0; i < presses; ++i)
        QTest::keyClick(splash.data(), Qt::Key(key));

    QCOMPARE(OpenWindows<frmSplash>().size(), 0);
    QCOMPARE(OpenWindows<frmInicio>().size(), 1);
    QTRY_VERIFY(splash.isNull()); // released once closed
    QCOMPARE(OpenWindows<frmInicio>().size(), 1);
}

void TestFrmSplash::timerOpensTheMainWindowAfterFourSeconds() {
    QPointer<frmSplash> splash = ShowSplash();
    QCOMPARE(OpenWindows<frmInicio>().size(), 0);

    clock_.Advance(3999);
    QCOMPARE(OpenWindows<frmInicio>().size(), 0);
    QVERIFY(splash && splash->isVisible());
    clock_.Advance(1);
    QCOMPARE(OpenWindows<frmInicio>().size(), 1);
    QCOMPARE(OpenWindows<frmSplash>().size(), 0);
    QCOMPARE(clock_.Timers(), 0); // the timer stopped with the window
    clock_.Advance(8000);         // and does not come back
    QCOMPARE(OpenWindows<frmInicio>().size(), 1);
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(OpenWindows<frmInicio>().size(), 1);
}

void TestFrmSplash::aboutFromTheMainWindowClosesAndOpensNothing_data() {
    QTest::addColumn<int>("key"); // 0: no key
    QTest::newRow("after four seconds") << 0;
    QTest::newRow("at a key") << int(Qt::Key_X);
    QTest::newRow("at Shift alone") << int(Qt::Key_Shift);
}

void TestFrmSplash::aboutFromTheMainWindowClosesAndOpensNothing() {
    QFETCH(int, key);
    const bool byKey = key != 0;
    frmInicio mainWindow;
    mainWindow.show();

    QPointer<frmSplash> about;
    bool modal = false;
    bool openBeforeItsTime = false;
    bool closedByTimer = false;
    QTimer::singleShot(0, this, [&] {
        about = qobject_cast<frmSplash*>(QApplication::activeModalWidget());
        modal = about && about->isModal();
        if (!about)
            return;
        if (byKey) {
            QTest::keyClick(about.data(), Qt::Key(key));
            return;
        }
        clock_.Advance(3999);
        openBeforeItsTime = about->isVisible();
        clock_.Advance(1);
        closedByTimer = !about->isVisible();
        if (!closedByTimer)
            about->close(); // so that a failing test cannot hang
    });
    mainWindow.tlbOpciones_ButtonClick(QStringLiteral("AcercaDe")); // returns when the About window closes

    QVERIFY(modal);
    if (!byKey) {
        QVERIFY(openBeforeItsTime);
        QVERIFY(closedByTimer);
    }
    QCOMPARE(clock_.Timers(), 0);
    QCOMPARE(OpenWindows<frmSplash>().size(), 0);
    QCOMPARE(OpenWindows<frmInicio>(), QList<frmInicio*>{&mainWindow});
}

void TestFrmSplash::linkClickOpensItAndKeepsWindowAndTimer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("web site") << QStringLiteral("lblWebSite") << kHomePage.host() << kHomePage;
    QTest::newRow("mail") << QStringLiteral("lblMail") << QStringLiteral(QM_CONTACT_MAIL) << kMail;
}

void TestFrmSplash::linkClickOpensItAndKeepsWindowAndTimer() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QUrl, url);
    QPointer<frmSplash> splash = ShowSplash();
    auto* label = splash->Frame1->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    clock_.Advance(1000);
    const int remaining = splash->tmrReloj->remainingTime();
    QCOMPARE(remaining, 3000);

    QTest::mouseClick(label, Qt::LeftButton);

    QCOMPARE(links_.urls, QList<QUrl>{url});
    QVERIFY(splash && splash->isVisible());
    QVERIFY(splash->tmrReloj->isActive());
    QVERIFY(splash->tmrReloj->remainingTime() <= remaining); // not restarted either
    QCOMPARE(OpenWindows<frmInicio>().size(), 0);
}

void TestFrmSplash::clickElsewhereDoesNothing() {
    QPointer<frmSplash> splash = ShowSplash();
    QTest::mouseClick(splash->Frame1, Qt::LeftButton);
    QTest::mouseClick(splash->Image1, Qt::LeftButton);
    QTest::mouseClick(splash->lblProductName, Qt::LeftButton);
    QTest::mouseClick(splash.data(), Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(links_.urls.isEmpty());
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(OpenWindows<frmInicio>().size(), 0);
}

// With no clock installed the timer is the system's: it fires on its own, and stops.
void TestFrmSplash::timerWithoutAClockRunsOnSystemTime() {
    support::ScopedAppContext context; // puts the test clock back however the test ends
    context->clock = nullptr;
    platform::ClockTimer timer;
    int fired = 0;
    connect(&timer, &platform::ClockTimer::timeout, this, [&] {
        ++fired;
        timer.stop();
    });
    timer.setInterval(20);
    timer.start();
    QVERIFY(timer.isActive());
    QCOMPARE(clock_.Timers(), 0);
    QTRY_COMPARE(fired, 1);
    QVERIFY(!timer.isActive());
}

QTEST_MAIN(TestFrmSplash)
#include "test_frmSplash.moc"
