// The grid's cell painter: a text cell's background, text and focus frame drawn in the order
// and with the colours, margins, alignment and elision of Qt's own item painting, from a line
// laid out once for that text and cell size. A cell Qt paints differently (an icon, a check box,
// wrapped or several lines), and every cell under a style that paints items its own way, is
// left to Qt.
#include "platform/widgets/GridCellPainter.h"

#include <QApplication>
#include <QCache>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

namespace platform {

namespace {

// What a cell's laid-out line depends on besides the font.
struct LineKey {
    QString text;
    int width = 0;
    int height = 0;
    int alignment = 0;
    int direction = 0;
    int elide = 0;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& xKey, size_t xSeed = 0) {
    return qHashMulti(xSeed, xKey.text, xKey.width, xKey.height, xKey.alignment, xKey.direction, xKey.elide);
}

// A text laid out in a cell's text area, drawn at that area's left and `top` below its top;
// none when Qt's own painting is needed.
struct Line {
    std::unique_ptr<QTextLayout> layout;
    int top = 0;
};

// Lays out xLayout's text in lines of xWidth, as Qt's item views do; the height used.
qreal LayOutLines(QTextLayout& xLayout, int xWidth) {
    qreal height = 0;
    xLayout.beginLayout();
    for (QTextLine line = xLayout.createLine(); line.isValid(); line = xLayout.createLine()) {
        line.setLineWidth(xWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    xLayout.endLayout();
    return height;
}

// The text of a one-line cell as Qt's item views lay it out in xArea (cut with an ellipsis when
// wider), or no layout when the text takes more than one line or does not show.
Line LayOut(const QString& xText, const QFont& xFont, const QTextOption& xOption, const QRect& xArea,
            Qt::Alignment xAlignment, Qt::TextElideMode xElide) {
    QTextLayout whole(xText, xFont);
    whole.setTextOption(xOption);
    LayOutLines(whole, xArea.width());
    if (whole.lineCount() != 1)
        return {};
    const QTextLine line = whole.lineAt(0);
    const QRect placed =
        QStyle::alignedRect(Qt::LayoutDirectionAuto, xAlignment, whole.boundingRect().size().toSize(), xArea);
    if (line.height() + placed.top() <= xArea.top())
        return {}; // above the cell: Qt shows nothing of it
    QString shown = xText;
    if (line.naturalTextWidth() > xArea.width())
        shown = QFontMetrics(xFont).elidedText(xText, xElide, xArea.width());
    Line result{std::make_unique<QTextLayout>(shown, xFont), placed.top() - xArea.top()};
    result.layout->setTextOption(xOption);
    result.layout->setCacheEnabled(true); // keeps the shaped glyphs for every later paint
    LayOutLines(*result.layout, xArea.width());
    return result;
}

// Styles that paint a text cell with Qt's common item painting (others, such as the Windows
// Vista style or a style sheet, draw their own way and are left to paint every cell).
bool CommonItemPainting(const QStyle* xStyle) {
    if (!qApp->styleSheet().isEmpty())
        return false;
    const QString name = xStyle->name();
    return name.compare(u"fusion", Qt::CaseInsensitive) == 0 || name.compare(u"windows", Qt::CaseInsensitive) == 0;
}

// Characters that Qt's painting treats apart: line breaks, and the separator of a text's
// variants, which only Qt's own elision reads.
bool PlainLine(const QString& xText) {
    for (const QChar c : xText)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x9C))
            return false;
    return true;
}

} // namespace

constexpr qsizetype kLongestKept = 512; // characters of a cell's text laid out and kept

struct GridCellPainter::Lines {
    static constexpr int kKept = 1024; // about the cells of two full screens
    QFont font;
    QCache<LineKey, Line> cache{kKept};
};

GridCellPainter::GridCellPainter(QObject* xParent) : QStyledItemDelegate(xParent), lines_(std::make_unique<Lines>()) {}

GridCellPainter::~GridCellPainter() = default;

void GridCellPainter::paint(QPainter* xPainter, const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const {
    QStyleOptionViewItem opt = xOption;
    initStyleOption(&opt, xIndex);
    const auto others =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    const bool beside =
        opt.decorationPosition == QStyleOptionViewItem::Left || opt.decorationPosition == QStyleOptionViewItem::Right;
    // A long text is left to Qt too: kept as a key, a thousand of them would hold megabytes.
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (opt.text.isEmpty() || opt.text.size() > kLongestKept || (opt.features & others) ||
        (opt.state & QStyle::State_Editing) || !opt.showDecorationSelected || !beside || !PlainLine(opt.text) ||
        (widget && !widget->styleSheet().isEmpty()) || !CommonItemPainting(style)) {
        QStyledItemDelegate::paint(xPainter, xOption, xIndex);
        return;
    }

    // The cell without its text, which the style lays out and paints as a cell of text but for
    // measuring the text, which it would do on every paint.
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QString& text = opt.text;
    const QRect cell = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget);
    const QRect area = cell.adjusted(margin, 0, -margin, 0);

    if (opt.font != lines_->font) {
        lines_->cache.clear();
        lines_->font = opt.font;
    }
    const LineKey key{
        text, area.width(), area.height(), int(opt.displayAlignment), int(opt.direction), int(opt.textElideMode)};
    Line* line = lines_->cache.object(key);
    if (!line) {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        line = new Line(LayOut(text, opt.font, textOption, area, opt.displayAlignment, opt.textElideMode));
        lines_->cache.insert(key, line);
    }
    if (!line->layout) {
        QStyledItemDelegate::paint(xPainter, xOption, xIndex);
        return;
    }

    xPainter->save();
    xPainter->setClipRect(opt.rect, xPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The background (alternate rows, the selection) as the style draws it under no text.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bare, xPainter, widget);

    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    xPainter->setPen(
        opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    line->layout->draw(xPainter, QPointF(area.left(), area.top() + line->top));

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = cell; // the style's focus rectangle of a text cell is its text area
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(focusGroup, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, xPainter, widget);
    }
    xPainter->restore();
}

} // namespace platform
