// The splash and About window, built in code from its layout in twips.
#include "shell/frmSplash.h"

#include "BuildInfo.h"
#include "platform/ClockTimer.h"
#include "platform/widgets/Twips.h"
#include "shell/frmInicio.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>
#include <qdrawutil.h>

// The picture is the program's icon, in qm_platform's resources; a static library needs them
// pulled in by name.
static void InitSplashResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace {

using namespace platform::twips;

constexpr int kClosingIntervalMs = 4000;
constexpr int kBorderPixels = 3; // the fixed dialog border, drawn by the window itself

const QString kFontName = QStringLiteral("Arial");

QPixmap StretchedPicture(const QString& xResource, const QSize& xSize, qreal xPixelRatio) {
    QPixmap pixmap(xSize * xPixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(xResource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size()))); // stretched to the box
    painter.end();
    pixmap.setDevicePixelRatio(xPixelRatio);
    return pixmap;
}

// The maker's addresses, set in the build's configuration.
QUrl HomePage() {
    return QUrl(QStringLiteral(QM_HOME_PAGE));
}

QUrl MailLink() {
    return QUrl(QStringLiteral("mailto:") + QStringLiteral(QM_CONTACT_MAIL));
}

// A link shows its address without the scheme the desktop needs to open it.
QString LinkText(const QUrl& xUrl) {
    const QString text = xUrl.toDisplayString(QUrl::RemoveScheme | QUrl::StripTrailingSlash);
    return text.startsWith(QStringLiteral("//")) ? text.mid(2) : text;
}

} // namespace

frmSplash::frmSplash(QWidget* xParent) : QDialog(xParent) {
    InitSplashResources();
    setObjectName(QStringLiteral("frmSplash"));
    // No caption, no title bar, no control box; a tool window stays out of the taskbar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(ToPixels(6405, 3855));
    BuildControls();
    PlaceOnScreen();

    tmrReloj = new platform::ClockTimer(this);
    tmrReloj->setObjectName(QStringLiteral("tmrReloj"));
    tmrReloj->setInterval(kClosingIntervalMs);
    connect(tmrReloj, &platform::ClockTimer::timeout, this, &frmSplash::tmrReloj_Timer);
    tmrReloj->start();
}

void frmSplash::Parametros(bool xAcercaDe) {
    xAcercaDe_ = xAcercaDe;
}

void frmSplash::BuildControls() {
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box | QFrame::Sunken); // an etched frame without caption
    const QRect frame = ToPixels(120, 60, 6165, 3690);
    Frame1->setGeometry(frame.translated(kBorderPixels, kBorderPixels));

    Label5 = AddLabel(QStringLiteral("Label5"), QStringLiteral("Active data administration"), 105, 150, 1890, 8.25,
                      false, false);
    lblProductName =
        AddLabel(QStringLiteral("lblProductName"), QStringLiteral("Quillmark"), 2340, 765, 2115, 20.25, true, false);

    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(ToPixels(360, 870, 1725, 1665));
    Image1->setPixmap(
        StretchedPicture(QStringLiteral(":/pictures/Quillmark.svg"), Image1->size(), devicePixelRatioF()));

    lblCompanyProduct = AddLabel(QStringLiteral("lblCompanyProduct"), QStringLiteral("for Palm OS PDB"), 3525, 1320,
                                 2310, 12, true, false);
    lblPlatform = AddLabel(QStringLiteral("lblPlatform"), QStringLiteral("Windows 9.x/ me/ 2000/ XP"), 3045, 2370, 3030,
                           12, true, true);
    lblVersion =
        AddLabel(QStringLiteral("lblVersion"), QStringLiteral("Versión 1.0"), 5010, 2655, 1050, 9.75, true, true);

    lblWebSite = AddLabel(QStringLiteral("lblWebSite"), LinkText(HomePage()), 1815, 3180, 1995, 8.25, false, false);
    lblMail = AddLabel(QStringLiteral("lblMail"), LinkText(MailLink()), 3915, 3180, 2055, 8.25, false, false);
    for (QLabel* link : {lblWebSite, lblMail}) {
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(palette);
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
        // The addresses come from the build's configuration: a long one moves left to stay inside the frame.
        const int inside = Frame1->contentsRect().right() + 1;
        if (link->x() + link->width() > inside)
            link->move(inside - link->width(), link->y());
    }
}

// A transparent label in Arial that sizes itself to its text; a right-aligned one keeps its right edge.
QLabel* frmSplash::AddLabel(const QString& xName, const QString& xText, double xLeft, double xTop, double xWidth,
                            double xPointSize, bool xBold, bool xRightAligned) {
    auto* label = new QLabel(xText, Frame1);
    label->setObjectName(xName);
    QFont font(kFontName);
    font.setPointSizeF(xPointSize);
    font.setBold(xBold);
    label->setFont(font);
    label->setAlignment((xRightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    label->adjustSize();
    const int left = xRightAligned ? ToPixelsX(xLeft + xWidth) - label->width() : ToPixelsX(xLeft);
    label->move(left, ToPixelsY(xTop));
    return label;
}

void frmSplash::PlaceOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect box(QPoint(0, 0), size());
    box.moveCenter(screen->availableGeometry().center());
    move(box.topLeft());
}

// The closing routine, run by the timer and by any key: the close event does the work.
void frmSplash::tmrReloj_Timer() {
    close();
}

void frmSplash::closeEvent(QCloseEvent* xEvent) {
    // However the window closes, it closes once: the timer stops, and in the splash role the main
    // window opens, so the program never ends with no window at all.
    if (!unloaded_) {
        unloaded_ = true;
        tmrReloj->stop();
        if (!xAcercaDe_) {
            auto* mainWindow = new frmInicio;
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            mainWindow->show();
        }
    }
    QDialog::closeEvent(xEvent);
}

void frmSplash::keyPressEvent(QKeyEvent* xEvent) {
    // Every key closes the window, a modifier pressed alone included.
    xEvent->accept();
    tmrReloj_Timer();
}

void frmSplash::paintEvent(QPaintEvent* xEvent) {
    QDialog::paintEvent(xEvent);
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

bool frmSplash::eventFilter(QObject* xWatched, QEvent* xEvent) {
    if (xEvent->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(xEvent);
        auto* label = qobject_cast<QLabel*>(xWatched);
        if (mouse->button() == Qt::LeftButton && label && label->rect().contains(mouse->position().toPoint())) {
            if (label == lblWebSite)
                lblWebSite_Click();
            else if (label == lblMail)
                lblMail_Click();
            return true;
        }
    }
    return QDialog::eventFilter(xWatched, xEvent);
}

// The links go to the desktop's handler; whether it could open them is not looked at.
void frmSplash::lblWebSite_Click() {
    QDesktopServices::openUrl(HomePage());
}

void frmSplash::lblMail_Click() {
    QDesktopServices::openUrl(MailLink());
}
