// A cell's text as the records grid keeps it, read without a copy.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace platform {

// A cell's characters where the grid keeps them: Latin-1 bytes, or UTF-16 units for a row that
// holds a character past U+00FF.
class CellText {
public:
    CellText() = default;
    CellText(QStringView xText) : at_(xText.utf16()), size_(xText.size()), wide_(true) {}
    CellText(QLatin1StringView xText) : at_(xText.data()), size_(xText.size()) {}

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // Calls xVisit with the text as a QStringView or a QLatin1StringView.
    template <class Visit> decltype(auto) visit(Visit&& xVisit) const {
        if (wide_)
            return xVisit(QStringView(static_cast<const char16_t*>(at_), size_));
        return xVisit(QLatin1StringView(static_cast<const char*>(at_), size_));
    }
    void AppendTo(QString& xOut) const {
        visit([&](auto xView) { xOut += xView; });
    }
    QString toString() const {
        return visit([](auto xView) { return xView.toString(); });
    }

private:
    const void* at_ = nullptr;
    qsizetype size_ = 0;
    bool wide_ = false;
};

} // namespace platform
