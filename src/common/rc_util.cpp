/*
 * Small process helpers for the runtime: the process id and clock, unique temporary files,
 * changing directory through the command-line expander, three priority settings, leaving a
 * real-time scheduling class, writing to the console device and opening log files. The priority
 * settings are the only shared state, a file-local array of three values. Every function that can
 * fail reports it by a null result, 1, or a pushed error record, never by throwing.
 */
#include "rc_util.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "rc_text.h"

static const char* const zem_unit = "rc_util";

namespace {

int g_priority[3] = {0, 0, 0};

} // namespace

int rc_GetMyPid() {
    return int(getpid());
}

long rc_GetTimeOfDay() {
    return long(time(nullptr));
}

// The template handed to mkostemp ends in six X characters, which it replaces with a unique
// suffix. With a null directory, TMPDIR unset and prefix "zr", the template is "/tmp/zrXXXXXX".
// The descriptor is closed at once, so the caller gets only the name of an existing empty file.
char* rc_MakeTempFile(const char* directory, const char* prefix) {
    std::string dir = directory && *directory ? directory : "";
    if (dir.empty()) {
        const char* t = getenv("TMPDIR");
        dir = t && *t ? t : "/tmp";
    }
    std::string p = prefix ? prefix : "";
    if (p.find('/') != std::string::npos) return nullptr; // the prefix names a file, not a path
    std::string name = dir + "/" + p + "XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    close(fd);
    return strdup(name.c_str());
}

int rc_ChangeDirectory(const char* path, zemError* err) {
    zem_clearError(err);
    if (!path || !*path) return 0;
    char* expanded = rc_expandCmdLine(path);
    std::string target = expanded ? expanded : path;
    free(expanded);
    // rc_StripWhiteSpace edits in place, so the string is copied into a writable, terminated
    // buffer first. A path that is only blanks becomes empty and is treated like no path.
    std::vector<char> buf(target.begin(), target.end());
    buf.push_back('\0');
    rc_StripWhiteSpace(buf.data());
    if (!buf[0]) return 0;
    if (chdir(buf.data()) != 0) {
        int e = errno;
        fprintf(stderr, "chdir(%s):%s\n", buf.data(), strerror(e));
        // errno is saved before fprintf, which may change it, and that saved value is what gets
        // recorded in err.
        ZEM_PUSH_OS(err, e);
        return 1;
    }
    return 0;
}

// Slot which-1 holds each setting. Any which outside 1 to 3 (for example 0) writes the value into
// all three slots.
void rc_SetPriority(int which, int value) {
    if (which >= 1 && which <= 3) {
        g_priority[which - 1] = value;
    } else {
        for (int& p : g_priority)
            p = value;
    }
}

int rc_GetPriority(int which) {
    return which >= 1 && which <= 3 ? g_priority[which - 1] : g_priority[0];
}

int rc_LowerPriority() {
    // The argument 0 means the calling process. An error leaves the policy negative and gives 1. A
    // process already in a non-real-time class is left as it is and gives 0.
    int policy = sched_getscheduler(0);
    if (policy < 0) return 1;
    if (policy != SCHED_FIFO && policy != SCHED_RR) return 0;
    sched_param param{};
    // SCHED_OTHER accepts only static priority 0.
    param.sched_priority = 0;
    return sched_setscheduler(0, SCHED_OTHER, &param) == 0 ? 0 : 1;
}

int rc_PostUXEvent(const char* text) {
    if (!text) return 1;
    int fd = open("/dev/console", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    size_t len = strlen(text), done = 0;
    // Partial writes are resumed from where they stopped, and EINTR retries. With O_NONBLOCK, a
    // console that cannot take more data fails the write, which ends the loop and gives 1. Empty
    // text opens the device, writes nothing and gives 0.
    while (done < len) {
        ssize_t n = write(fd, text + done, len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
    return done == len ? 0 : 1;
}

const char* rc_GetNTSystemAccount() {
    return "SYSTEM";
}

int rc_CheckOSVer(zemError* err) {
    zem_clearError(err);
    return 0;
}

FILE* rc_OpenLogFile(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return nullptr;
    }
    // O_NOFOLLOW refuses a link; O_NONBLOCK keeps a planted FIFO from blocking the open. The file
    // is emptied only once it is known to be a regular file.
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    // O_NONBLOCK is cleared before truncating, so the stream's later writes block normally. errno
    // is saved across close so the caller sees the failing call's error.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    FILE* f = fdopen(fd, "w");
    if (!f) {
        int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}
