// A printer canvas for tests: it measures texts with the real fonts and records every text and
// every rule with its page and position, so that a test reads a layout as numbers.
#pragma once

#include "platform/paint/CanvasBase.h"

#include <QList>
#include <QSizeF>

#include <functional>

namespace platform {

class RecordingCanvas : public CanvasBase {
public:
    struct Text {
        int document; // counted from 1
        int page;
        float x;
        float y;
        QString text;
        QString fontName; // as asked for
        QString family;   // of the font used
        float size;       // points, as printed
        bool bold;
        float width; // TextWidth of the text
    };
    struct Rule {
        int document;
        int page;
        float x1, y1, x2, y2;
    };

    // Letter paper unless told otherwise (twips, portrait).
    explicit RecordingCanvas(QSizeF xPaper = QSizeF(12240, 15840)) : paper(xPaper) {}

    QSizeF paper;
    QList<Text> texts;
    QList<Rule> rules;
    int begun = 0;  // documents begun
    int ended = 0;  // documents ended with EndDoc
    int killed = 0; // documents thrown away with KillDoc
    int pages = 0;  // pages of the document being drawn, or of the last one
    // Runs before each drawing operation ("Begin", "Print", "Line", "NewPage", "EndDoc",
    // "KillDoc") with the page it acts on; a test throws from it to make the device fail.
    std::function<void(const QString& xOperation, int xPage)> onOperation;

    QList<Text> TextsOnPage(int xPage) const;
    QList<Rule> RulesOnPage(int xPage) const;

protected:
    QSizeF PaperTwips() const override { return paper; }
    void BeginDocument() override;
    void DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) override;
    void DrawLine(double xX1, double xY1, double xX2, double xY2) override;
    void EndPage() override;
    void EndDocument() override;
    void AbortDocument() override;

private:
    void Notify(const QString& xOperation);
};

} // namespace platform
