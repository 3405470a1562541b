// Shared pieces of the printing tests: the recording canvas, a scripted print dialog and a fixed
// clock put in the application context, grids made to measure, reading a recorded report, and
// reading PDF files with the poppler tools.
#pragma once

#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialogs.h"
#include "platform/TableGrid.h"
#include "support/FixedClock.h"
#include "support/RecordingCanvas.h"
#include "support/ScriptedMessageBox.h"
#include "support/ScriptedPrintDialogs.h"

#include <QDateTime>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <memory>

// Installs the doubles for one test and removes them with it.
struct PrintBench {
    platform::RecordingCanvas canvas;
    platform::ScriptedPrintDialogs dialogs;
    platform::ScriptedMessageBox boxes;
    platform::FixedClock clock{QDateTime(QDate(2024, 3, 9), QTime(17, 45, 30))};

    explicit PrintBench(QSizeF xPaper = QSizeF(12240, 15840)) : canvas(xPaper) {
        platform::App().printer = &canvas;
        platform::App().printDialogs = &dialogs;
        platform::App().messageBox = &boxes;
        platform::App().clock = &clock;
        dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed()};
    }
    ~PrintBench() {
        platform::App().printer = nullptr;
        platform::App().printDialogs = nullptr;
        platform::App().messageBox = nullptr;
        platform::App().clock = nullptr;
    }

    // Texts of the last document, in the order printed.
    QStringList Texts(int xPage = 0) const {
        QStringList texts;
        for (const auto& t : canvas.texts) {
            if (t.document == canvas.begun && (xPage == 0 || t.page == xPage))
                texts.append(t.text);
        }
        return texts;
    }
    // The first text of the last document equal to xText (nullptr when none).
    const platform::RecordingCanvas::Text* Find(const QString& xText, int xPage = 0) const {
        for (const auto& t : canvas.texts) {
            if (t.document == canvas.begun && t.text == xText && (xPage == 0 || t.page == xPage))
                return &t;
        }
        return nullptr;
    }
};

// A grid of xCols columns of xWidth twips with one alignment, headings "H0".."Hn" and rows
// of cells "r<row>c<col>".
inline std::unique_ptr<platform::TableGrid> MakeGrid(int xCols, int xRows, int xWidth = 1300, int xAlignment = 1) {
    auto grid = std::make_unique<platform::TableGrid>();
    grid->SetCols(xCols);
    QStringList headings;
    for (int c = 0; c < xCols; ++c) {
        grid->SetColWidth(c, xWidth);
        grid->SetColAlignment(c, xAlignment);
        headings << QStringLiteral("H%1").arg(c);
    }
    grid->AddItem(headings.join(QLatin1Char('\t')));
    for (int r = 1; r <= xRows; ++r) {
        QStringList cells;
        for (int c = 0; c < xCols; ++c)
            cells << QStringLiteral("r%1c%2").arg(r).arg(c);
        grid->AddItem(cells.join(QLatin1Char('\t')));
    }
    return grid;
}

inline bool Near(double xA, double xB, double xTolerance = 0.01) {
    return std::abs(xA - xB) <= xTolerance;
}

// The output of a poppler tool on xFile, or a failure message in xError.
inline QString Poppler(const QString& xTool, const QStringList& xArgs, QString& xError) {
    const QString program = QStandardPaths::findExecutable(xTool);
    if (program.isEmpty()) {
        xError = xTool + QStringLiteral(" is missing (poppler-utils, scripts/install-deps.sh)");
        return {};
    }
    QProcess process;
    process.start(program, xArgs);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        xError = xTool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PDF file as its text, every run of blanks made one space.
inline QString PdfText(const QString& xFile, QString& xError) {
    return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), xFile, QStringLiteral("-")}, xError)
        .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// A word of a PDF page as pdftotext -bbox places it, in points from the page's top-left.
struct Word {
    int page;
    QRectF box;
    QString text;
};

// The words of xFile, and the size of its pages.
inline QList<Word> PdfWords(const QString& xFile, QSizeF& xPage, QString& xError) {
    const QString html =
        Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), xFile, QStringLiteral("-")}, xError);
    static const QRegularExpression pageTag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    // One tag a line.
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch tag = pageTag.match(line); tag.hasMatch()) {
            ++page;
            xPage = QSizeF(tag.captured(1).toDouble(), tag.captured(2).toDouble());
        } else if (const QRegularExpressionMatch word = wordTag.match(line); word.hasMatch()) {
            const QPointF topLeft(word.captured(1).toDouble(), word.captured(2).toDouble());
            const QPointF bottomRight(word.captured(3).toDouble(), word.captured(4).toDouble());
            words.append({page, QRectF(topLeft, bottomRight), word.captured(5)});
        }
    }
    return words;
}

// A grid of xCols columns of 1300 twips with xRows rows, alternating left, right and centred
// columns, and values of every length.
inline std::unique_ptr<platform::TableGrid> WideGrid(int xCols, int xRows) {
    auto grid = std::make_unique<platform::TableGrid>();
    grid->SetCols(xCols);
    QStringList headings;
    for (int c = 0; c < xCols; ++c) {
        grid->SetColWidth(c, 1300);
        grid->SetColAlignment(c, (c % 3) * 3 + 1);
        headings << QStringLiteral("Heading%1Long").arg(c);
    }
    grid->AddItem(headings.join(QLatin1Char('\t')));
    for (int r = 1; r <= xRows; ++r) {
        QStringList cells;
        for (int c = 0; c < xCols; ++c)
            cells << QStringLiteral("v%1x%2").arg(r).arg(c) + QString((r + c) % 12, QLatin1Char('W'));
        grid->AddItem(cells.join(QLatin1Char('\t')));
    }
    return grid;
}
