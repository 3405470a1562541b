// The one exception type for runtime errors: a number, a source and a description.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// Error numbers used across the program.
constexpr int errCancel = 32755;          // a common dialog was cancelled
constexpr int errPdbLibrary = 0x80040000; // base added to a PDB library status

class RuntimeError : public std::exception {
public:
    RuntimeError(int xNumber, QString xSource, QString xDescription)
        : number(xNumber), source(std::move(xSource)), description(std::move(xDescription)),
          what_(description.toStdString()) {}

    const char* what() const noexcept override { return what_.c_str(); }

    int number;
    QString source;
    QString description;

private:
    std::string what_;
};

// The source of errors the program's own code raises: the executable's name.
QString AppErrorSource();

} // namespace platform
