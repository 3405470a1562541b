// The print preview window, drawing only the page shown.
#include "platform/widgets/PrintPreview.h"

#include "platform/RuntimeError.h"
#include "platform/paint/CanvasBase.h"
#include "platform/paint/GlyphPainter.h"
#include "platform/paint/PainterCanvas.h"
#include "platform/widgets/QtPrinting.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPageLayout>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace platform {

namespace {

// Shows a report one page at a time in a modal dialog: the report is laid out to learn its page
// count, and a page is then painted into a fresh image when it is asked for. Measuring and drawing
// use the same canvas class, which drops the drawing while it has no image. The window's page
// layout is the shared state: new canvases are built from it, so after the paper is turned the
// report has to be laid out again before a page is drawn. Errors thrown by the report appear as
// text in place of the page.
constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kScreenDpi = 96.0;

// A canvas that paints one page of a paper into an image.
class PageImageCanvas : public CanvasBase {
public:
    explicit PageImageCanvas(const QPageLayout& xLayout) : layout_(xLayout) {
        // Hands the layout's own orientation to the base class, so both agree before the report
        // measures.
        SetOrientation(layout_.orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait);
    }

    // Paints into xImage (the whole paper) at xScale pixels a twip.
    void Target(QImage* xImage, double xScale) {
        // The image is borrowed and has to live until the painting ends. Set it before anything is
        // drawn, since BeginDocument reads both values.
        image_ = xImage;
        scale_ = xScale;
    }

protected:
    QSizeF PaperTwips() const override { return PainterCanvas::PageTwips(layout_.pageSize()); }
    double PrintableTwips() const override { return layout_.paintRect(QPageLayout::Point).width() * kTwipsPerPoint; }
    void ApplyOrientation(int xOrientation) override {
        layout_.setOrientation(xOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    void BeginDocument() override {
        // While the report is only being measured there is no image, and the painter is not begun.
        if (!image_)
            return;
        // The printable area's top left corner in pixels: points times 20 are twips, times the
        // scale pixels. At zoom 1 the scale is 96 / 1440, so a margin of 36 points is 720 twips or
        // 48 pixels.
        const QPointF origin = layout_.paintRect(QPageLayout::Point).topLeft() * kTwipsPerPoint * scale_;
        if (!painter_.Begin(image_, scale_, origin))
            RaisePrinterError(QStringLiteral("the page could not be drawn"));
    }
    void DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) override {
        if (image_)
            painter_.Text(xFace, xX, xY, xText);
    }
    void DrawLine(double xX1, double xY1, double xX2, double xY2) override {
        if (image_)
            painter_.Line(xX1, xY1, xX2, xY2);
    }
    // An image holds a single page, so there is no next page to begin.
    void EndPage() override {}
    void EndDocument() override { painter_.End(); }
    void AbortDocument() override { painter_.End(); }

private:
    QPageLayout layout_;
    QImage* image_ = nullptr;
    double scale_ = 1;
    GlyphPainter painter_;
};

class PreviewWindow : public QDialog {
public:
    PreviewWindow(QWidget* xParent, IPagedReport& xReport, const std::function<void()>& xPrint)
        : QDialog(xParent), report_(xReport), print_(xPrint) {
        setWindowTitle(QStringLiteral("Print Preview"));
        setObjectName(QStringLiteral("PrintPreview"));
        // This printer lives only for the constructor: its layout is copied after PreparePrinter
        // has set the margins, so the preview has the same printable area as a printer prepared
        // that way.
        QPrinter printer(QPrinter::HighResolution);
        QtPrinting::PreparePrinter(printer);
        layout_ = printer.pageLayout();

        auto* tools = new QToolBar(this);
        first_ = Add(tools, QStringLiteral("First"), QKeySequence(), [this] { ShowPage(1); });
        // The paging buttons may ask for a page out of range, because ShowPage brings the number
        // back into it.
        previous_ = Add(tools, QStringLiteral("Previous"), QKeySequence(), [this] { ShowPage(page_ - 1); });
        pageLabel_ = new QLabel(tools);
        pageLabel_->setObjectName(QStringLiteral("PageNumber"));
        pageLabel_->setContentsMargins(8, 0, 8, 0);
        tools->addWidget(pageLabel_);
        next_ = Add(tools, QStringLiteral("Next"), QKeySequence(), [this] { ShowPage(page_ + 1); });
        last_ = Add(tools, QStringLiteral("Last"), QKeySequence(), [this] { ShowPage(pages_); });
        tools->addSeparator();
        Add(tools, QStringLiteral("Zoom In"), QKeySequence(QKeySequence::ZoomIn), [this] { Zoom(1.25); });
        Add(tools, QStringLiteral("Zoom Out"), QKeySequence(QKeySequence::ZoomOut), [this] { Zoom(0.8); });
        tools->addSeparator();
        landscape_ = Add(tools, QStringLiteral("Landscape"), QKeySequence(), [this] { TurnPaper(); });
        landscape_->setCheckable(true);
        // setChecked does not emit triggered, so this starts no layout; a click does, after the
        // check mark has changed, which is why TurnPaper can read the new state.
        landscape_->setChecked(layout_.orientation() == QPageLayout::Landscape);
        Add(tools, QStringLiteral("Print"), QKeySequence(QKeySequence::Print), [this] { print_(); });

        pageView_ = new QLabel;
        pageView_->setObjectName(QStringLiteral("Page"));
        pageView_->setAlignment(Qt::AlignCenter);
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(pageView_);
        scroll->setWidgetResizable(true);
        scroll->setBackgroundRole(QPalette::Dark);
        scroll->setFocusPolicy(Qt::NoFocus); // the paging keys are the window's
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(tools);
        column->addWidget(scroll, 1);
        resize(900, 1000);
        // Comes last because it draws page 1, which needs the buttons, both labels and the paper
        // layout.
        Relayout();
    }

protected:
    // Home, Page Up, Page Down and End page through the report.
    void keyPressEvent(QKeyEvent* xEvent) override {
        switch (xEvent->key()) {
        case Qt::Key_Home:
            ShowPage(1);
            return;
        case Qt::Key_PageUp:
            ShowPage(page_ - 1);
            return;
        case Qt::Key_PageDown:
            ShowPage(page_ + 1);
            return;
        case Qt::Key_End:
            ShowPage(pages_);
            return;
        default:
            // Other keys keep the dialog's own behaviour, such as Escape closing it.
            QDialog::keyPressEvent(xEvent);
        }
    }

private:
    template <class Slot> QAction* Add(QToolBar* xTools, const QString& xText, const QKeySequence& xKey, Slot xSlot) {
        QAction* action = xTools->addAction(xText);
        if (!xKey.isEmpty())
            action->setShortcut(xKey);
        connect(action, &QAction::triggered, this, xSlot);
        return action;
    }

    // Lays the report out afresh (at the start and after the paper is turned); shows page 1.
    void Relayout() {
        try {
            // Without a target image this canvas only answers measurements.
            PageImageCanvas measure(layout_);
            pages_ = report_.Prepare(measure);
        } catch (const std::exception& error) {
            // With no pages ShowPage returns early, so the paging keys leave the error text alone.
            pages_ = 0;
            Fail(error);
            return;
        }
        // Page 0 stands for none shown. Without this, turning the paper while on page 1 would make
        // ShowPage(1) return early and leave the old picture up.
        page_ = 0;
        ShowPage(1);
    }

    void TurnPaper() {
        layout_.setOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
        Relayout();
    }

    void Zoom(double xFactor) {
        // The two steps undo each other (1.25 * 0.8 = 1) except at the limits: from 1.0 the
        // seventh step in would give about 4.77 and is held at 4.0, and one step out then gives
        // 3.2.
        zoom_ = qBound(0.25, zoom_ * xFactor, 4.0);
        Draw();
    }

    void ShowPage(int xPage) {
        // The upper bound is at least 1, so the range stays valid with no pages. On page 5 of 5,
        // Next asks for 6, gets 5 and returns without drawing again.
        xPage = qBound(1, xPage, qMax(1, pages_));
        if (xPage == page_ || pages_ == 0)
            return;
        page_ = xPage;
        Draw();
    }

    // Draws the page shown, and only that page.
    void Draw() {
        pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page_).arg(pages_));
        first_->setEnabled(page_ > 1);
        previous_->setEnabled(page_ > 1);
        next_->setEnabled(page_ < pages_);
        last_->setEnabled(page_ < pages_);
        PageImageCanvas canvas(layout_);
        const double scale = kScreenDpi * zoom_ / kTwipsPerInch;
        const QSizeF paper(canvas.Width(), canvas.Height());
        // A paper 12240 twips wide becomes 816 pixels at zoom 1 and 1020 at zoom 1.25.
        QImage image((paper * scale).toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(Qt::white);
        canvas.Target(&image, scale);
        try {
            report_.DrawPage(canvas, page_);
            canvas.EndDoc();
        } catch (const std::exception& error) {
            // The document is dropped and the half-drawn image is not shown; the label gets the
            // message instead.
            canvas.KillDoc();
            Fail(error);
            return;
        }
        pageView_->setPixmap(QPixmap::fromImage(image));
    }

    void Fail(const std::exception& xError) {
        // A RuntimeError brings its text as a QString; other exceptions have only the bytes of
        // what(), read in the local encoding.
        const auto* runtime = dynamic_cast<const RuntimeError*>(&xError);
        pageView_->setText(runtime ? runtime->description : QString::fromLocal8Bit(xError.what()));
    }

    IPagedReport& report_;
    std::function<void()> print_;
    QPageLayout layout_;
    QAction* first_;
    QAction* previous_;
    QAction* next_;
    QAction* last_;
    QAction* landscape_;
    QLabel* pageLabel_;
    QLabel* pageView_;
    int page_ = 0;
    int pages_ = 0;
    double zoom_ = 1.0;
};

} // namespace

void ShowPrintPreview(QWidget* xParent, IPagedReport& xReport, const std::function<void()>& xPrint) {
    PreviewWindow window(xParent, xReport, xPrint);
    window.exec();
}

} // namespace platform
