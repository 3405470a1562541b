// The floor of quillmark-pdb export as a whole process: maps the file and checks it in place,
// forms the same comma- or tab-delimited text in the system's locale and writes it in blocks of
// 256 KB, flushes it and renames it over the target. No message, no progress.
// Usage: floor_export tab|comma SOURCE TARGET; floor_export check SOURCE maps and checks only.
#include "fixtures/FloorText.h"

#include <QLocale>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
        FloorText table;
        return table.MapFile(argv[2]) ? 0 : 1;
    }
    if (argc != 4 || (std::strcmp(argv[1], "tab") != 0 && std::strcmp(argv[1], "comma") != 0)) {
        std::fprintf(stderr, "usage: floor_export tab|comma SOURCE TARGET, or floor_export check SOURCE\n");
        return 2;
    }
    const char delimiter = argv[1][0] == 't' ? '\t' : ',';
    FloorText table;
    if (!table.MapFile(argv[2])) {
        std::fprintf(stderr, "floor_export: %s does not read as a table\n", argv[2]);
        return 1;
    }
    const FloorText::Forms forms = FloorText::FormsOf(QLocale::system());
    if (!table.WriteExport(argv[3], delimiter, forms)) {
        std::fprintf(stderr, "floor_export: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
