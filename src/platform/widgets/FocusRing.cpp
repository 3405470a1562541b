// The focus frame of an item view with nothing current: a child widget over the view's edge,
// shown and hidden as the focus and the current item come and go.
#include "platform/widgets/FocusRing.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace platform {

namespace {

class FocusRing : public QWidget {
public:
    explicit FocusRing(QAbstractItemView* xView) : QWidget(xView), viewWidget_(xView) {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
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
            // The view sets its current item as it takes the focus: decide after that.
            QMetaObject::invokeMethod(
                this, [this] { Follow(); }, Qt::QueuedConnection);
            Follow();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(xWatched, xEvent);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int width = 2;
        QPen pen(palette().color(QPalette::Active, QPalette::Highlight), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }

private:
    // The view while it is whole: its events come on while it is destroyed, when it is a view no more.
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(viewWidget_.data()); }

    void Follow() {
        QAbstractItemView* view = View();
        if (!view)
            return;
        WatchModel(*view);
        setGeometry(view->rect());
        const bool show = view->hasFocus() && !view->currentIndex().isValid();
        if (show) {
            raise();
            update();
        }
        setVisible(show);
    }

    // The current item changes with the model's rows and the user's moves.
    void WatchModel(QAbstractItemView& xView) {
        if (xView.selectionModel() == watched_)
            return;
        watched_ = xView.selectionModel();
        if (!watched_)
            return;
        const auto follow = [this] { Follow(); };
        connect(watched_, &QItemSelectionModel::currentChanged, this, follow);
        if (QAbstractItemModel* model = xView.model()) {
            connect(model, &QAbstractItemModel::modelReset, this, follow);
            connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
            connect(model, &QAbstractItemModel::rowsInserted, this, follow);
        }
    }

    QPointer<QWidget> viewWidget_; // the view, reached through View() (null while it is destroyed)
    QPointer<QItemSelectionModel> watched_;
};

} // namespace

void ShowFocusWhenEmpty(QAbstractItemView* xView) {
    new FocusRing(xView);
}

} // namespace platform
