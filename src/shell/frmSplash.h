// The splash and About window: the product's name and lines about it, closed by its timer or a key.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QUrl;

namespace platform {
class ClockTimer;
}

class frmSplash : public QDialog {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* xParent = nullptr);

    // xAcercaDe true: the About role (closing opens nothing); false, the default: the splash role
    // (closing opens the main window).
    void Parametros(bool xAcercaDe);

    QFrame* Frame1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblWebSite = nullptr;
    QLabel* lblMail = nullptr;
    platform::ClockTimer* tmrReloj = nullptr; // on the application's clock

protected:
    void keyPressEvent(QKeyEvent* xEvent) override;
    void closeEvent(QCloseEvent* xEvent) override;
    void paintEvent(QPaintEvent* xEvent) override;
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

private:
    void BuildControls();
    QLabel* AddLabel(const QString& xName, const QString& xText, double xLeft, double xTop, double xWidth,
                     double xPointSize, bool xBold, bool xRightAligned);
    void PlaceOnScreen();
    void tmrReloj_Timer();
    void lblWebSite_Click();
    void lblMail_Click();

    bool xAcercaDe_ = false;
    bool unloaded_ = false;
};
