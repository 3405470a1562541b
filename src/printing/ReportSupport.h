// What the report's procedures share: the canvas they print on, the alignment groups, the rule,
// and the error rules of the module (sources rewritten on the way out).
#pragma once

#include <QString>

namespace platform {
class IPrinterCanvas;
}

namespace modImpresionGRD {

struct ReportLayout;

// The grid's alignment codes by where they put a text across its column.
enum class AlignmentGroup { Left, Centre, Right, None };
AlignmentGroup AlignmentGroupOf(int xAlignment);

// The application's printer canvas; raises errPrinterUnavailable when there is none.
platform::IPrinterCanvas& Printer();
// Throws the document away, whatever that raises.
void KillDocument(platform::IPrinterCanvas& xPrinter) noexcept;
// The longest start of xText, whole characters with their marks, that is no wider than xRoom
// (twips) at the canvas's font. xWidth, when given, is set to the width of what is returned
// when that was measured on the way, and to -1 when it was not.
QString CutToWidth(platform::IPrinterCanvas& xPrinter, const QString& xText, double xRoom, float* xWidth = nullptr);
// A rule from (0, y) to (AnchoUtil + 100, y) at the pen's y.
void Rule(platform::IPrinterCanvas& xPrinter, const ReportLayout& xLayout);

// Inside a catch: raises the error again; when its source is the program's name, the source
// becomes that name + ".ImpresionLVW." + xProcedure. Any other exception becomes an error.
[[noreturn]] void RethrowFrom(const QString& xProcedure);
// Inside a catch: raises the error again with "." and a line break added to its source.
[[noreturn]] void RethrowWithLineBreak();

} // namespace modImpresionGRD
