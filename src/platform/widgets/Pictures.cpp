// Pictures rendered from the SVG resources, so they stay sharp at every size and need no plugin.
#include "platform/widgets/Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void InitPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace platform {

QIcon Picture(const QString& xName) {
    static QHash<QString, QIcon> cache;
    if (const auto found = cache.constFind(xName); found != cache.cend())
        return *found;
    InitPictureResources();
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + xName + QStringLiteral(".svg"));
    if (renderer.isValid()) {
        for (int size : {16, 20, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    cache.insert(xName, icon);
    return icon;
}

QIcon AppIcon() {
    return Picture(QStringLiteral("Quillmark"));
}

} // namespace platform
