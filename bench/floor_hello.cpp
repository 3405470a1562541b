// The floor of quillmark-pdb --version: a Qt Core program that prints the same line.
#include "BuildInfo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::fputs("quillmark-pdb " QM_VERSION "\n", stdout);
    return 0;
}
