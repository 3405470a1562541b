// Pictures rendered from the SVG resources, so they stay sharp at every size and need no plugin.
// A picture is drawn only when a size of it is first asked for, and only at the one size that
// serves the request: start-up draws no picture nobody shows. On a dark palette each picture
// gets a light rim, so its dark strokes stay legible on a dark toolbar.
#include "platform/widgets/Pictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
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
    // The icon of one drawing, at the size that serves a request of xSize, for the palette now.
    const QIcon& AtSize(const QSize& xSize) {
        const qint64 area = qint64(qMax(0, xSize.width())) * qMax(0, xSize.height());
        std::size_t at = kSizes.size() - 1;
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            if (qint64(kSizes[i]) * kSizes[i] >= area) {
                at = i;
                break;
            }
        const QPalette palette = QGuiApplication::palette();
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        QIcon& drawn = (dark ? onDark_ : onLight_)[at];
        if (drawn.isNull()) {
            const int side = kSizes[at];
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer_->render(&painter);
            painter.end();
            drawn.addPixmap(dark ? WithRim(pixmap, palette.color(QPalette::WindowText)) : pixmap);
        }
        return drawn;
    }

    // xInk over its own shape grown by a sixteenth of its side in every direction, in xRim.
    static QPixmap WithRim(const QPixmap& xInk, QColor xRim) {
        QPixmap shape = xInk;
        QPainter tint(&shape);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        xRim.setAlpha(210);
        tint.fillRect(shape.rect(), xRim);
        tint.end();
        QPixmap rimmed(xInk.size());
        rimmed.fill(Qt::transparent);
        QPainter painter(&rimmed);
        const int reach = qMax(1, xInk.width() / 16);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (dx != 0 || dy != 0)
                    painter.drawPixmap(dx, dy, shape);
        painter.drawPixmap(0, 0, xInk);
        painter.end();
        return rimmed;
    }

    // Shared by the copies Qt makes of an icon; the drawings are the copy's own.
    std::shared_ptr<QSvgRenderer> renderer_;
    std::array<QIcon, kSizes.size()> onLight_;
    std::array<QIcon, kSizes.size()> onDark_;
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
