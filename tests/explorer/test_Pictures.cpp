// The toolbar's pictures: drawn when asked for, they give the same pixels, sizes and disabled
// look as the picture drawn in advance at all its sizes, at every size a toolbar or a window
// title asks for, on the way in through pixmap() and through paint(); every picture legible on
// a light toolbar and on a dark one.
#include "platform/widgets/Pictures.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTest>

namespace {

// The picture drawn in advance at every size it is drawn at.
QIcon DrawnAtEverySize(const QString& xName) {
    QSvgRenderer renderer(QStringLiteral(":/pictures/") + xName + QStringLiteral(".svg"));
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QImage Painted(const QIcon& xIcon, const QSize& xCanvas, const QRect& xRect, QIcon::Mode xMode) {
    QImage image(xCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    xIcon.paint(&painter, xRect, Qt::AlignCenter, xMode);
    painter.end();
    return image;
}

// How many of the picture's pixels, laid on xBackground, stand out from it: their brightness
// differs from the background's by a third of the range at least.
int PixelsThatStandOut(const QPixmap& xPicture, const QColor& xBackground) {
    QImage laid(xPicture.size(), QImage::Format_RGB32);
    laid.fill(xBackground);
    QPainter painter(&laid);
    painter.drawPixmap(0, 0, xPicture);
    painter.end();
    int count = 0;
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            count += qAbs(qGray(laid.pixel(x, y)) - qGray(xBackground.rgb())) >= 85 ? 1 : 0;
    return count;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void sameAsDrawnInAdvance_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("toolbar 16") << QStringLiteral("Agregar") << QSize(16, 16);
        QTest::newRow("between sizes 18") << QStringLiteral("Eliminar") << QSize(18, 18);
        QTest::newRow("exact 24") << QStringLiteral("Imprimir") << QSize(24, 24);
        QTest::newRow("not square 16x40") << QStringLiteral("Buscar") << QSize(16, 40);
        QTest::newRow("below the least 8") << QStringLiteral("Aceptar") << QSize(8, 8);
        QTest::newRow("past the largest 300") << QStringLiteral("Quillmark") << QSize(300, 300);
    }
    void sameAsDrawnInAdvance() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QIcon onDemand = platform::Picture(name);
        QVERIFY(!onDemand.isNull());
        const QIcon inAdvance = DrawnAtEverySize(name);
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            QCOMPARE(onDemand.actualSize(size, mode), inAdvance.actualSize(size, mode));
            QCOMPARE(onDemand.pixmap(size, mode).toImage(), inAdvance.pixmap(size, mode).toImage());
            const QSize canvas = size + QSize(6, 10);
            const QRect rect(QPoint(3, 5), size);
            QCOMPARE(Painted(onDemand, canvas, rect, mode), Painted(inAdvance, canvas, rect, mode));
        }
        QCOMPARE(onDemand.availableSizes(), inAdvance.availableSizes());
    }

    // At the toolbar's size, on the toolbar's colour of a light palette and of a dark one.
    void legibleOnLightAndDark_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        for (const char* name :
             {"Aceptar", "AcercaDe", "Agregar", "Buscar", "Cancelar", "Convertir", "Eliminar", "EliminarTodos",
              "Explore", "Imprimir", "Mantenimiento", "Modificar", "Ordenar", "Salir", "Volver"})
            for (const bool dark : {false, true})
                QTest::newRow(QByteArray(name) + (dark ? ", dark" : ", light")) << QString::fromLatin1(name) << dark;
    }
    void legibleOnLightAndDark() {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
            palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
            palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
            QApplication::setPalette(palette);
        }
        const QColor toolbar = QApplication::palette().color(QPalette::Window);
        const int standOut = PixelsThatStandOut(platform::Picture(name).pixmap(16), toolbar);
        QApplication::setPalette(before);
        // A sixth of the picture's square: its strokes can be made out.
        QVERIFY2(standOut >= 16 * 16 / 6, qPrintable(QString::number(standOut)));
    }

    void unknownNameGivesNoPicture() {
        QVERIFY(platform::Picture(QStringLiteral("NoSuchPicture")).isNull());
        QVERIFY(platform::Picture(QStringLiteral("NoSuchPicture")).pixmap(16).isNull());
    }
};

QTEST_MAIN(TestPictures)
#include "test_Pictures.moc"
