// quillmark-pdb as the user runs it: a small starter, linked to no library of Qt's, that becomes
// the program its command needs. print goes to the print program (Qt's GUI library and the
// fonts), every other command to the tool program (Qt Core only), so neither pays for loading the
// other's libraries first. Both are found beside this program in a build, and in their installed
// folder otherwise. The process stays the same one throughout (exec), with the same arguments.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

constexpr char kTool[] = "quillmark-pdb-tool";
constexpr char kPrint[] = "quillmark-pdb-print";

// This program's own file, as the system tells it, or else as it was started (a path, or a name
// found in PATH), where the system does not tell (no /proc).
bool OwnPath(const char* xStarted, char (&xPath)[PATH_MAX]) {
    const ssize_t length = ::readlink("/proc/self/exe", xPath, sizeof xPath - 1);
    if (length > 0) {
        xPath[length] = '\0';
        return true;
    }
    if (std::strchr(xStarted, '/'))
        return ::realpath(xStarted, xPath) != nullptr;
    for (const char* at = std::getenv("PATH"); at && *at;) {
        const char* const end = std::strchr(at, ':');
        const size_t folder = end ? size_t(end - at) : std::strlen(at);
        char candidate[PATH_MAX];
        // An empty entry is the current folder.
        const int written = folder == 0
                                ? std::snprintf(candidate, sizeof candidate, "./%s", xStarted)
                                : std::snprintf(candidate, sizeof candidate, "%.*s/%s", int(folder), at, xStarted);
        if (written > 0 && size_t(written) < sizeof candidate && ::access(candidate, X_OK) == 0 &&
            ::realpath(candidate, xPath))
            return true;
        if (!end)
            break;
        at = end + 1;
    }
    return false;
}

// Becomes xName, beside this program (whose folder xFolder is) or in the installed folder;
// returns the errno of the failure that says most (anything but "no such file" when there is
// one) when neither starts.
int Become(const char* xFolder, const char* xName, char** xArgv) {
    char path[PATH_MAX];
    char* const first = xArgv[0];
    int failure = ENOENT;
    for (const char* folder : {"", QM_LIBEXEC_FROM_BIN "/"}) {
        const int written = std::snprintf(path, sizeof path, "%s/%s%s", xFolder, folder, xName);
        if (written <= 0 || size_t(written) >= sizeof path)
            continue;
        xArgv[0] = path;
        ::execv(path, xArgv);
        if (errno != ENOENT)
            failure = errno;
    }
    xArgv[0] = first;
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    // The programs are found from this one's folder, worked out once. Without a name to start
    // from (no arguments at all) there is none to find.
    char folder[PATH_MAX];
    char* slash = nullptr;
    if (argc >= 1 && OwnPath(argv[0], folder))
        slash = std::strrchr(folder, '/');
    int failure = ENOENT;
    if (slash) {
        *slash = '\0';
        // Without the print program, the tool program runs print and says why it cannot print.
        if (argc >= 2 && std::strcmp(argv[1], "print") == 0)
            Become(folder, kPrint, argv);
        failure = Become(folder, kTool, argv);
    }
    std::fprintf(stderr, "quillmark-pdb: cannot start %s: %s\n", kTool, std::strerror(failure));
    return 1;
}
