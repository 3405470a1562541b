// Focus frames drawn by a child widget over a control's edge: on an item view, whose current
// item shows the focus faintly or not at all (none when empty, a selected cell looks the same
// with the focus or without), and on a toolbar button, which the style marks by a faint shade.
#include "platform/widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

namespace platform {

namespace {

// The frame itself, in the highlight colour, over the whole of its parent; it takes no clicks.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* xControl) : QWidget(xControl) {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    static constexpr int kWidth = 2; // of the frame, in device-independent pixels

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int width = kWidth;
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }

    // Over the control, shown while xShow. The ring covers only its edges, so showing or hiding
    // it repaints a strip of the control, not the whole of it (a grid of many cells).
    void Place(QWidget& xControl, bool xShow) {
        const QRect area = xControl.rect();
        setGeometry(area);
        const QRect inside = QRect(QPoint(0, 0), area.size()).adjusted(kWidth, kWidth, -kWidth, -kWidth);
        setMask(QRegion(0, 0, area.width(), area.height()).subtracted(QRegion(inside)));
        if (xShow) {
            raise();
            update();
        }
        setVisible(xShow);
    }
};

class FocusRing : public Ring {
public:
    explicit FocusRing(QAbstractItemView* xView) : Ring(xView), viewWidget_(xView) {
        xView->installEventFilter(this);
        Follow();
    }

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override {
        switch (xEvent->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            Follow();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(xWatched, xEvent);
    }

private:
    // The view while it is whole: its events come on while it is destroyed, when it is a view no more.
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(viewWidget_.data()); }

    void Follow() {
        QAbstractItemView* view = View();
        if (!view)
            return;
        Place(*view, view->hasFocus());
    }

    QPointer<QWidget> viewWidget_; // the view, reached through View() (null while it is destroyed)
};

class ButtonRing : public Ring {
public:
    explicit ButtonRing(QWidget* xButton) : Ring(xButton), button_(xButton) {
        xButton->installEventFilter(this);
        Place(*xButton, false);
    }

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override {
        switch (xEvent->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
            Place(*button_, button_->hasFocus());
            break;
        default:
            break;
        }
        return QWidget::eventFilter(xWatched, xEvent);
    }

private:
    QWidget* button_; // the parent, so it outlives the ring
};

} // namespace

void ShowFocusOnView(QAbstractItemView* xView) {
    new FocusRing(xView);
}

void ShowFocusOnButton(QWidget* xButton) {
    new ButtonRing(xButton);
}

} // namespace platform
