// Paints the grid's text cells as Qt's item views do, keeping each text's laid-out line for the
// next paint: a repaint of the grid (the focus leaving it for a dialog and coming back, a
// scroll) then shapes no text it has shaped before.
#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace platform {

class GridCellPainter : public QStyledItemDelegate {
public:
    explicit GridCellPainter(QObject* xParent = nullptr);
    ~GridCellPainter() override;

    void paint(QPainter* xPainter, const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;

private:
    struct Lines;
    std::unique_ptr<Lines> lines_; // laid-out texts, the least recently painted dropped first
};

} // namespace platform
