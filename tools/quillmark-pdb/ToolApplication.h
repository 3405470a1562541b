// The application object of quillmark-pdb: QtCore only for every command but print, which lays
// out text with fonts and so needs a GUI application, on the offscreen platform (no display).
#pragma once

#include <QCoreApplication>

#include <memory>

namespace pdbtool {

std::unique_ptr<QCoreApplication> MakeApplication(int& xArgc, char** xArgv);

} // namespace pdbtool
