// clsColImpresionGrd: an ordered collection of print lines (clsItemImpresionGrd), counted from
// 1, without keys; a report takes one for its page header and one for its footer.
#pragma once

#include "printing/clsItemImpresionGrd.h"

#include <deque>

class clsColImpresionGrd {
public:
    clsColImpresionGrd();

    // Permite agregar un renglón con datos para imprimir y alinearlo de diferentes maneras.
    // A new line with the alignment set first and the text second, appended at the end.
    void Add(const QString& xDetalle, const qint32& xAlineacion);
    // The line at xIndex, 1 to Count; another position raises "Subscript out of range".
    clsItemImpresionGrd& Item(qint32 xIndex);
    const clsItemImpresionGrd& Item(qint32 xIndex) const;
    qint32 Count() const;

    // The enumerator: the lines in order, for range iteration.
    using const_iterator = std::deque<clsItemImpresionGrd>::const_iterator;
    struct Enumerator {
        const_iterator first;
        const_iterator last;
        const_iterator begin() const { return first; }
        const_iterator end() const { return last; }
    };
    Enumerator NewEnum() const;
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }

private:
    std::deque<clsItemImpresionGrd> lines_; // a deque keeps every line where it is as lines are added
};
