// Pictures rendered from the SVG resources, so they stay sharp at every size and need no plugin.
// A picture is drawn only when a size of it is first asked for, and only at the one size that
// serves the request: start-up draws no picture nobody shows.
#include "platform/widgets/Pictures.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>
#include <memory>
#include <utility>

static void InitPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace platform {

namespace {

// The square sizes a picture is drawn at. A request is served by the smallest of them that
// covers its area (the largest when none does), scaled down to the request when larger, as an
// icon holding all of them drawn would serve it.
constexpr std::array<int, 8> kSizes{16, 20, 24, 32, 48, 64, 128, 256};

class SvgPictureEngine final : public QIconEngine {
public:
    explicit SvgPictureEngine(std::shared_ptr<QSvgRenderer> xRenderer) : renderer_(std::move(xRenderer)) {}

    QIconEngine* clone() const override { return new SvgPictureEngine(*this); }
    QString key() const override { return QStringLiteral("QmSvgPicture"); }
    bool isNull() override { return false; }

    QSize actualSize(const QSize& xSize, QIcon::Mode xMode, QIcon::State xState) override {
        return AtSize(xSize).actualSize(xSize, xMode, xState);
    }
    QPixmap pixmap(const QSize& xSize, QIcon::Mode xMode, QIcon::State xState) override {
        return AtSize(xSize).pixmap(xSize, xMode, xState);
    }
    void paint(QPainter* xPainter, const QRect& xRect, QIcon::Mode xMode, QIcon::State xState) override {
        const qreal ratio = xPainter->device() ? xPainter->device()->devicePixelRatio() : 1.0;
        const QSize want = xRect.size() * ratio;
        xPainter->drawPixmap(xRect, AtSize(want).pixmap(want, xMode, xState));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

private:
    // The icon of one drawing, at the size that serves a request of xSize.
    const QIcon& AtSize(const QSize& xSize) {
        const qint64 area = qint64(qMax(0, xSize.width())) * qMax(0, xSize.height());
        std::size_t at = kSizes.size() - 1;
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            if (qint64(kSizes[i]) * kSizes[i] >= area) {
                at = i;
                break;
            }
        if (drawn_[at].isNull()) {
            const int side = kSizes[at];
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer_->render(&painter);
            painter.end();
            drawn_[at].addPixmap(pixmap);
        }
        return drawn_[at];
    }

    // Shared by the copies Qt makes of an icon; the drawings are the copy's own.
    std::shared_ptr<QSvgRenderer> renderer_;
    std::array<QIcon, kSizes.size()> drawn_;
};

} // namespace

QIcon Picture(const QString& xName) {
    static QHash<QString, QIcon> cache;
    if (const auto found = cache.constFind(xName); found != cache.cend())
        return *found;
    InitPictureResources();
    auto renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/pictures/") + xName + QStringLiteral(".svg"));
    QIcon icon;
    if (renderer->isValid())
        icon = QIcon(new SvgPictureEngine(std::move(renderer)));
    cache.insert(xName, icon);
    return icon;
}

QIcon AppIcon() {
    return Picture(QStringLiteral("Quillmark"));
}

} // namespace platform
