// The report's shared helpers and error rules.
#include "printing/ReportSupport.h"

#include "platform/AppContext.h"
#include "platform/PrinterCanvas.h"
#include "platform/RuntimeError.h"
#include "printing/NumberRules.h"
#include "printing/modImpresionGRD.h"

#include <exception>
#include <new>

namespace modImpresionGRD {

namespace {

// Gives the report's procedures their printer and their way of passing errors on. CurrentError
// turns the exception being handled into a RuntimeError; the two Rethrow functions edit the source
// of that copy and throw it. An exception not derived from std::exception leaves CurrentError as
// it came.
constexpr int errInternal = 51;

// The exception being handled, as a runtime error.
platform::RuntimeError CurrentError() {
    try {
        // Rethrown so the handlers below can sort it by type; with no exception active this would
        // end the program, so callers must be inside a catch.
        throw;
    } catch (const platform::RuntimeError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return {printing::errOutOfMemory, platform::AppErrorSource(), QStringLiteral("Out of memory")};
    } catch (const std::exception& error) {
        return {errInternal, platform::AppErrorSource(), QString::fromLocal8Bit(error.what())};
    }
}

} // namespace

AlignmentGroup AlignmentGroupOf(int xAlignment) {
    // Codes come in blocks of three: 4 is Centre, while 9 or -1 is None.
    if (xAlignment >= 0 && xAlignment <= 2)
        return AlignmentGroup::Left;
    if (xAlignment >= 3 && xAlignment <= 5)
        return AlignmentGroup::Centre;
    if (xAlignment >= 6 && xAlignment <= 8)
        return AlignmentGroup::Right;
    return AlignmentGroup::None;
}

platform::IPrinterCanvas& Printer() {
    if (!platform::App().printer)
        throw platform::RuntimeError(platform::errPrinterUnavailable, platform::AppErrorSource(),
                                     QStringLiteral("Printer driver unavailable"));
    return *platform::App().printer;
}

void KillDocument(platform::IPrinterCanvas& xPrinter) noexcept {
    try {
        xPrinter.KillDoc();
    } catch (...) {
        // The error that ended the run is the one to report.
    }
}

void Rule(platform::IPrinterCanvas& xPrinter, const ReportLayout& xLayout) {
    const float y = xPrinter.CurrentY();
    xPrinter.Line(0, y, float(printing::AddInt32(xLayout.AnchoUtil, 100)), y);
}

void RethrowFrom(const QString& xProcedure) {
    platform::RuntimeError error = CurrentError();
    // Only a bare program name is extended, so the innermost procedure names itself and outer ones
    // leave the source alone.
    if (error.source == platform::AppErrorSource())
        error.source += QStringLiteral(".ImpresionLVW.") + xProcedure;
    throw error;
}

void RethrowWithLineBreak() {
    platform::RuntimeError error = CurrentError();
    error.source += QStringLiteral(".\r\n");
    throw error;
}

} // namespace modImpresionGRD
