// The print line collection.
#include "printing/clsColImpresionGrd.h"

#include "printing/ClassErrors.h"

#include <utility>

namespace {
// Stores the print lines in order and runs its operations inside WithClassTag, so a RuntimeError
// leaves with this tag added to its source.
const char* const kTag = "clsColeccionImpresionGRD";
}

// The collection's own storage is made with it, so a failed allocation is caught here too.
clsColImpresionGrd::clsColImpresionGrd() try : lines_() {
} catch (const std::bad_alloc&) {
    throw printing::OutOfMemory(kTag);
}

void clsColImpresionGrd::Add(const QString& xDetalle, const qint32& xAlineacion) {
    printing::WithClassTag(kTag, [&] {
        clsItemImpresionGrd line;
        line.SetAlineacion(xAlineacion);
        line.SetDetalle(xDetalle);
        // Added only once complete, so an error in the setters leaves the collection unchanged.
        lines_.push_back(std::move(line));
    });
}

const clsItemImpresionGrd& clsColImpresionGrd::Item(qint32 xIndex) const {
    // The explicit return type keeps a reference to the stored line; a deduced one would make a
    // temporary copy.
    return printing::WithClassTag(kTag, [&]() -> const clsItemImpresionGrd& {
        // Indexes start at 1: with three lines, 0 and 4 raise errSubscript.
        if (xIndex < 1 || xIndex > qint32(lines_.size()))
            printing::Raise(printing::errSubscript);
        return lines_[size_t(xIndex - 1)];
    });
}

clsItemImpresionGrd& clsColImpresionGrd::Item(qint32 xIndex) {
    // Reuses the const overload's range check; the cast is valid because this object is not const
    // here.
    return const_cast<clsItemImpresionGrd&>(std::as_const(*this).Item(xIndex));
}

qint32 clsColImpresionGrd::Count() const {
    return printing::WithClassTag(kTag, [this] { return qint32(lines_.size()); });
}

clsColImpresionGrd::Enumerator clsColImpresionGrd::NewEnum() const {
    return printing::WithClassTag(kTag, [this] { return Enumerator{lines_.begin(), lines_.end()}; });
}
