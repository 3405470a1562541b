// Shared pieces of the printing tests: the recording canvas, a scripted print dialog and a fixed
// clock put in the application context, grids made to measure, and reading a recorded report.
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
