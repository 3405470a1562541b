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

// Shown over its control while the control has the focus, following its size.
class FocusRing : public Ring {
public:
    explicit FocusRing(QWidget* xControl) : Ring(xControl), control_(xControl) {
        xControl->installEventFilter(this);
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
    void Follow() {
        if (control_)
            Place(*control_, control_->hasFocus());
    }

    QPointer<QWidget> control_; // the parent: null once it is gone
};

} // namespace

void ShowFocusOnView(QAbstractItemView* xView) {
    new FocusRing(xView);
}

void ShowFocusOnButton(QWidget* xButton) {
    new FocusRing(xButton);
}

} // namespace platform
