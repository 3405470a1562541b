// The recording canvas of the tests.
#include "support/RecordingCanvas.h"

namespace platform {

void RecordingCanvas::Notify(const QString& xOperation) {
    if (onOperation)
        onOperation(xOperation, pages);
}

void RecordingCanvas::BeginDocument() {
    pages = 1;
    Notify(QStringLiteral("Begin"));
    ++begun;
}

void RecordingCanvas::DrawText(const FontFace& xFace, double xX, double xY, const QString& xText) {
    Notify(QStringLiteral("Print"));
    texts.append({begun, pages, float(xX), float(xY), xText, FontName(), xFace.FamilyName(), xFace.Points(),
                  xFace.Bold(), float(xFace.Width(xText))});
}

void RecordingCanvas::DrawLine(double xX1, double xY1, double xX2, double xY2) {
    Notify(QStringLiteral("Line"));
    rules.append({begun, pages, float(xX1), float(xY1), float(xX2), float(xY2)});
}

void RecordingCanvas::EndPage() {
    Notify(QStringLiteral("NewPage"));
    ++pages;
}

void RecordingCanvas::EndDocument() {
    Notify(QStringLiteral("EndDoc"));
    ++ended;
}

void RecordingCanvas::AbortDocument() {
    Notify(QStringLiteral("KillDoc"));
    ++killed;
}

QList<RecordingCanvas::Text> RecordingCanvas::TextsOnPage(int xPage) const {
    QList<Text> found;
    for (const Text& text : texts) {
        if (text.document == begun && text.page == xPage)
            found.append(text);
    }
    return found;
}

QList<RecordingCanvas::Rule> RecordingCanvas::RulesOnPage(int xPage) const {
    QList<Rule> found;
    for (const Rule& rule : rules) {
        if (rule.document == begun && rule.page == xPage)
            found.append(rule);
    }
    return found;
}

} // namespace platform
