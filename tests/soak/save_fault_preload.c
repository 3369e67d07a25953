/* A test-only shim, loaded into the game with LD_PRELOAD by the save fault tests
 * (tests/state/save_fault_injection_test.cpp). It watches the calls that decide whether a save
 * survives, on the three things that matter for it: the temporary files beside the save file
 * (any name in the save's directory that starts with ".quietroom-"), the save file itself and its directory. It writes a
 * trace of them, and it can make one of them fail.
 *
 *   QR_FAULT_SAVE   the save file's path; nothing is watched without it.
 *   QR_FAULT_TRACE  a directory (outside the data folder) for "trace", one line per call:
 *                     <op> <kind> <inode> ok|fail [<snapshot>]
 *                     open <kind> <inode> <flags> ok|fail
 *                     rename <from kind> <from inode> <to kind> ok|fail [<snapshot>]
 *                   op is write, fsync (fdatasync counts as one), close; kind is temp, save or dir
 *                   (fsync of the directory is "fsync dir 0"). Every open of a temporary file is
 *                   traced with its flags (hexadecimal), and every open of the save file that may
 *                   change it (for writing, or with O_TRUNC); a failed open has inode 0. A
 *                   rename of the save file to a name that is neither (setting it aside) is
 *                   "rename save <inode> other". A successful fsync of a file also
 *                   copies what the file holds at that moment to "snap-<n>", the bytes that would
 *                   be on the disk after a power cut from then on; a rename of a temporary
 *                   file copies what it puts in place, durable or not.
 *   QR_FAULT_FAIL   one of write, fsync, close, rename, dirsync, aside, fchmod: the first such call
 *                   fails (write, fsync, close, fchmod on a temporary file; rename of a temporary
 *                   file; fsync of the directory), or, for aside, every rename that would move the
 *                   save file away. A failed
 *                   write, fsync or rename is not carried out; a failed close still closes.
 *   QR_FAULT_AT     the failure strikes the Nth such call (default 1) ...
 *   QR_FAULT_TIMES  ... and the N-1 after it (default 1; 0: every such call from then on, as a
 *                   disk that has filled up).
 *   QR_FAULT_ERRNO  the error the failed call reports (default EIO).
 *   QR_FAULT_PLANT_LINK  a path: just before the game first opens a temporary file, a symbolic
 *                   link to that path is put at the very name it opens, as someone watching the
 *                   folder could.
 *   QR_FAULT_SHORT_WRITES=1  every write to a temporary file takes at most half of its bytes, as
 *                   a disk close to full or a signal can make it do.
 *
 * Files are told apart by what /proc/self/fd says an open descriptor is, so the shim needs no
 * knowledge of how the game opens them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum Kind { kOther, kTemp, kSave, kDir };
static const char* const kKindNames[] = {"other", "temp", "save", "dir"};

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*WritevFn)(int, const struct iovec*, int);
typedef int (*FdFn)(int);
typedef int (*RenameFn)(const char*, const char*);
typedef int (*RenameatFn)(int, const char*, int, const char*);
typedef int (*Renameat2Fn)(int, const char*, int, const char*, unsigned int);
typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenatFn)(int, const char*, int, ...);

static int gReady;  /* 1: watching, -1: nothing to watch */
static char gSave[PATH_MAX];
static char gDir[PATH_MAX];
static char gTempPrefix[PATH_MAX + 16];
static char gTrace[PATH_MAX];
static char gFail[16];
static int gFailErrno = EIO;
static long gFailAt = 1;
static long gFailTimes = 1;
static long gFailSeen;
static char gPlantLink[PATH_MAX];
static int gPlanted;
static int gShortWrites;
static int gTraceFd = -1;
static unsigned gSnapshots;
static __thread int gInside;

/* ISO C has no cast from an object pointer to a function pointer; copying the bits is what POSIX
 * promises works for dlsym. */
#define REAL(type, name)                                   \
    static type real = NULL;                               \
    if (real == NULL) {                                    \
        void* symbol = dlsym(RTLD_NEXT, name);             \
        memcpy(&real, &symbol, sizeof real);               \
    }

static ssize_t RealWrite(int fd, const void* data, size_t size) {
    REAL(WriteFn, "write");
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, data, size);
}

static int RealClose(int fd) {
    REAL(FdFn, "close");
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

static int RealOpen(const char* path, int flags, mode_t mode) {
    REAL(OpenFn, "open");
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return real(path, flags, mode);
}

static void CopyString(char* to, size_t size, const char* from) {
    const size_t n = strlen(from);
    if (n >= size) {
        to[0] = '\0';
        return;
    }
    memcpy(to, from, n + 1);
}

/* dir/name with the directory resolved (symbolic links, "..", a relative start); the name itself
 * is left alone, so a path that does not exist yet resolves too. */
static int Resolve(int dirfd, const char* path, char* out, size_t size) {
    char whole[PATH_MAX * 2];
    if (path[0] == '/') {
        CopyString(whole, sizeof whole, path);
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (getcwd(base, sizeof base) == NULL) {
                return -1;
            }
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t n = readlink(link, base, sizeof base - 1);
            if (n < 0) {
                return -1;
            }
            base[n] = '\0';
        }
        snprintf(whole, sizeof whole, "%s/%s", base, path);
    }
    char* slash = strrchr(whole, '/');
    if (slash == NULL) {
        return -1;
    }
    const char* name = slash + 1;
    char dir[PATH_MAX];
    if (slash == whole) {
        CopyString(dir, sizeof dir, "/");
    } else {
        *slash = '\0';
        if (realpath(whole, dir) == NULL) {
            return -1;
        }
    }
    if (snprintf(out, size, "%s/%s", strcmp(dir, "/") == 0 ? "" : dir, name) >= (int)size) {
        return -1;
    }
    return 0;
}

static int Ready(void) {
    if (gReady != 0) {
        return gReady > 0;
    }
    gReady = -1;
    const char* save = getenv("QR_FAULT_SAVE");
    const char* trace = getenv("QR_FAULT_TRACE");
    if (save == NULL || save[0] == '\0' || trace == NULL || trace[0] == '\0') {
        return 0;
    }
    if (Resolve(AT_FDCWD, save, gSave, sizeof gSave) != 0) {
        return 0;
    }
    CopyString(gDir, sizeof gDir, gSave);
    char* slash = strrchr(gDir, '/');
    if (slash == NULL) {
        return 0;
    }
    if (slash == gDir) {
        slash[1] = '\0';
    } else {
        *slash = '\0';
    }
    snprintf(gTempPrefix, sizeof gTempPrefix, "%s/.quietroom-", strcmp(gDir, "/") == 0 ? "" : gDir);
    CopyString(gTrace, sizeof gTrace, trace);
    const char* fail = getenv("QR_FAULT_FAIL");
    CopyString(gFail, sizeof gFail, fail != NULL ? fail : "");
    const char* error = getenv("QR_FAULT_ERRNO");
    if (error != NULL && atoi(error) > 0) {
        gFailErrno = atoi(error);
    }
    const char* at = getenv("QR_FAULT_AT");
    if (at != NULL && atol(at) > 0) {
        gFailAt = atol(at);
    }
    const char* times = getenv("QR_FAULT_TIMES");
    if (times != NULL && atol(times) >= 0) {
        gFailTimes = atol(times);
    }
    const char* plant = getenv("QR_FAULT_PLANT_LINK");
    CopyString(gPlantLink, sizeof gPlantLink, plant != NULL ? plant : "");
    const char* shortWrites = getenv("QR_FAULT_SHORT_WRITES");
    gShortWrites = shortWrites != NULL && strcmp(shortWrites, "1") == 0;
    char file[PATH_MAX + 16];
    snprintf(file, sizeof file, "%s/trace", gTrace);
    gTraceFd = RealOpen(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (gTraceFd < 0) {
        return 0;
    }
    gReady = 1;
    return 1;
}

static enum Kind KindOfPath(const char* path) {
    if (strcmp(path, gSave) == 0) {
        return kSave;
    }
    if (strcmp(path, gDir) == 0) {
        return kDir;
    }
    if (strncmp(path, gTempPrefix, strlen(gTempPrefix)) == 0) {
        return kTemp;
    }
    return kOther;
}

static enum Kind KindOfFd(int fd, unsigned long* inode) {
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) {
        return kOther;
    }
    path[n] = '\0';
    /* A file removed while open reads as "<path> (deleted)"; only a temporary file is. */
    const enum Kind kind = KindOfPath(path);
    if (kind != kOther && inode != NULL) {
        struct stat st;
        *inode = fstat(fd, &st) == 0 ? (unsigned long)st.st_ino : 0;
    }
    return kind;
}

static void Trace(const char* line) {
    if (gTraceFd >= 0) {
        (void)RealWrite(gTraceFd, line, strlen(line));
    }
}

static int ShouldFail(const char* what) {
    if (strcmp(gFail, what) != 0) {
        return 0;
    }
    /* A save file that cannot be moved aside stays so for the whole run, as in a folder that
     * refuses it; the other faults strike the calls QR_FAULT_AT and QR_FAULT_TIMES name. */
    if (strcmp(what, "aside") == 0) {
        return 1;
    }
    ++gFailSeen;
    return gFailSeen >= gFailAt && (gFailTimes == 0 || gFailSeen < gFailAt + gFailTimes);
}

/* What the file at `path` holds now, copied to snap-<n> in the trace directory; its name, or ""
 * if it could not be copied. */
static void Snapshot(const char* path, char* name, size_t size) {
    name[0] = '\0';
    const int in = RealOpen(path, O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) {
        return;
    }
    char file[PATH_MAX + 32];
    snprintf(name, size, "snap-%u", ++gSnapshots);
    snprintf(file, sizeof file, "%s/%s", gTrace, name);
    const int out = RealOpen(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        RealClose(in);
        name[0] = '\0';
        return;
    }
    char buffer[16384];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
        const char* at = buffer;
        while (n > 0) {
            const ssize_t w = RealWrite(out, at, (size_t)n);
            if (w <= 0) {
                break;
            }
            at += w;
            n -= w;
        }
    }
    RealClose(in);
    RealClose(out);
}

/* The same for an open descriptor (even a write-only one: /proc opens the file afresh). */
static void SnapshotFd(int fd, char* name, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    Snapshot(link, name, size);
}

/* ---- write and its relatives */

static size_t Shorten(enum Kind kind, size_t size) {
    return gShortWrites && kind == kTemp && size > 1 ? size / 2 : size;
}

static int BeforeWrite(int fd, enum Kind* kind, unsigned long* inode) {
    *kind = kOther;
    if (gInside || !Ready()) {
        return 0;
    }
    *kind = KindOfFd(fd, inode);
    if (*kind == kTemp && ShouldFail("write")) {
        char line[128];
        snprintf(line, sizeof line, "write temp %lu fail\n", *inode);
        Trace(line);
        errno = gFailErrno;
        return -1;
    }
    return 0;
}

static void AfterWrite(enum Kind kind, unsigned long inode, ssize_t result) {
    if (kind == kOther) {
        return;
    }
    char line[128];
    snprintf(line, sizeof line, "write %s %lu %s\n", kKindNames[kind], inode, result >= 0 ? "ok" : "fail");
    Trace(line);
}

ssize_t write(int fd, const void* data, size_t size) {
    enum Kind kind;
    unsigned long inode = 0;
    if (BeforeWrite(fd, &kind, &inode) != 0) {
        return -1;
    }
    const ssize_t result = RealWrite(fd, data, Shorten(kind, size));
    const int saved = errno;
    AfterWrite(kind, inode, result);
    errno = saved;
    return result;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    REAL(PwriteFn, "pwrite");
    enum Kind kind;
    unsigned long inode = 0;
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    if (BeforeWrite(fd, &kind, &inode) != 0) {
        return -1;
    }
    const ssize_t result = real(fd, data, Shorten(kind, size), offset);
    const int saved = errno;
    AfterWrite(kind, inode, result);
    errno = saved;
    return result;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) { return pwrite(fd, data, size, offset); }

ssize_t writev(int fd, const struct iovec* parts, int count) {
    REAL(WritevFn, "writev");
    enum Kind kind;
    unsigned long inode = 0;
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    if (BeforeWrite(fd, &kind, &inode) != 0) {
        return -1;
    }
    /* A short writev takes the first part only (or half of it). */
    ssize_t result;
    if (gShortWrites && kind == kTemp && count > 0) {
        result = RealWrite(fd, parts[0].iov_base, Shorten(kind, parts[0].iov_len));
    } else {
        result = real(fd, parts, count);
    }
    const int saved = errno;
    AfterWrite(kind, inode, result);
    errno = saved;
    return result;
}

/* ---- fsync, fdatasync */

static int Sync(int fd, const char* name) {
    REAL(FdFn, name);
    FdFn sync = real;
    if (sync == NULL) {
        errno = ENOSYS;
        return -1;
    }
    if (gInside || !Ready()) {
        return sync(fd);
    }
    unsigned long inode = 0;
    const enum Kind kind = KindOfFd(fd, &inode);
    if (kind == kOther) {
        return sync(fd);
    }
    char line[256];
    if ((kind == kTemp && ShouldFail("fsync")) || (kind == kDir && ShouldFail("dirsync"))) {
        snprintf(line, sizeof line, "fsync %s %lu fail\n", kKindNames[kind], kind == kDir ? 0UL : inode);
        Trace(line);
        errno = gFailErrno;
        return -1;
    }
    const int result = sync(fd);
    const int saved = errno;
    gInside = 1;
    if (kind == kDir) {
        snprintf(line, sizeof line, "fsync dir 0 %s\n", result == 0 ? "ok" : "fail");
    } else {
        char snap[64] = "";
        if (result == 0) {
            SnapshotFd(fd, snap, sizeof snap);
        }
        snprintf(line, sizeof line, "fsync %s %lu %s %s\n", kKindNames[kind], inode, result == 0 ? "ok" : "fail", snap);
    }
    Trace(line);
    gInside = 0;
    errno = saved;
    return result;
}

int fsync(int fd) { return Sync(fd, "fsync"); }
int fdatasync(int fd) { return Sync(fd, "fdatasync"); }

/* ---- fchmod: a folder that refuses modes (vfat, exFAT, CIFS, some FUSE folders) refuses them
 * on the temporary file. Not traced. */

typedef int (*FchmodFn)(int, mode_t);

int fchmod(int fd, mode_t mode) {
    REAL(FchmodFn, "fchmod");
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    if (!gInside && Ready() && KindOfFd(fd, NULL) == kTemp && ShouldFail("fchmod")) {
        errno = gFailErrno;
        return -1;
    }
    return real(fd, mode);
}

/* ---- close */

int close(int fd) {
    if (gInside || !Ready()) {
        return RealClose(fd);
    }
    unsigned long inode = 0;
    const enum Kind kind = KindOfFd(fd, &inode);
    /* Reads of the save file open and close it too; only the temporary file's close is traced. */
    if (kind != kTemp) {
        return RealClose(fd);
    }
    int result = RealClose(fd);
    int saved = errno;
    if (result == 0 && ShouldFail("close")) {
        result = -1;
        saved = gFailErrno;
    }
    char line[128];
    snprintf(line, sizeof line, "close temp %lu %s\n", inode, result == 0 ? "ok" : "fail");
    Trace(line);
    errno = saved;
    return result;
}

/* ---- open and its relatives */

/* The flags a file was opened with are what keeps a planted link from being followed: every open
 * of a temporary file is traced with them, and so is every open that may change the save file in
 * place. */
static int Opened(int dirfd, const char* path, int flags, mode_t mode, int (*doOpen)(void*), void* call) {
    if (gInside || !Ready() || path == NULL) {
        return doOpen(call);
    }
    char whole[PATH_MAX * 2];
    if (Resolve(dirfd, path, whole, sizeof whole) != 0) {
        return doOpen(call);
    }
    const enum Kind kind = KindOfPath(whole);
    const int changesSave = kind == kSave && ((flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) != 0);
    if (kind != kTemp && !changesSave) {
        return doOpen(call);
    }
    if (kind == kTemp && gPlantLink[0] != '\0' && !gPlanted) {
        gPlanted = 1;
        (void)symlink(gPlantLink, whole);
    }
    const int fd = doOpen(call);
    const int saved = errno;
    unsigned long inode = 0;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0) {
        inode = (unsigned long)st.st_ino;
    }
    char line[128];
    snprintf(line, sizeof line, "open %s %lu %x %s\n", kKindNames[kind], inode, (unsigned)flags, fd >= 0 ? "ok" : "fail");
    Trace(line);
    (void)mode;
    errno = saved;
    return fd;
}

struct OpenCall {
    int dirfd;
    const char* path;
    int flags;
    mode_t mode;
    const char* name; /* the real function: open, open64, openat, openat64 */
};

static int DoOpen(void* p) {
    const struct OpenCall* c = p;
    if (c->dirfd == AT_FDCWD && strncmp(c->name, "openat", 6) != 0) {
        OpenFn real = NULL;
        void* symbol = dlsym(RTLD_NEXT, c->name);
        memcpy(&real, &symbol, sizeof real);
        if (real == NULL) {
            errno = ENOSYS;
            return -1;
        }
        return real(c->path, c->flags, c->mode);
    }
    OpenatFn real = NULL;
    void* symbol = dlsym(RTLD_NEXT, c->name);
    memcpy(&real, &symbol, sizeof real);
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return real(c->dirfd, c->path, c->flags, c->mode);
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    struct OpenCall c = {AT_FDCWD, path, flags, mode, "open"};
    return Opened(AT_FDCWD, path, flags, mode, DoOpen, &c);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    struct OpenCall c = {AT_FDCWD, path, flags, mode, "open64"};
    return Opened(AT_FDCWD, path, flags, mode, DoOpen, &c);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    struct OpenCall c = {dirfd, path, flags, mode, "openat"};
    return Opened(dirfd, path, flags, mode, DoOpen, &c);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    struct OpenCall c = {dirfd, path, flags, mode, "openat64"};
    return Opened(dirfd, path, flags, mode, DoOpen, &c);
}

/* The fortified forms (-D_FORTIFY_SOURCE) the compiler may call instead, without a mode. */
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int dirfd, const char* path, int flags) { return openat(dirfd, path, flags); }

/* ---- rename and its relatives */

static int Renamed(int fromDir, const char* from, int toDir, const char* to, int (*doRename)(void*), void* call) {
    if (gInside || !Ready() || from == NULL || to == NULL) {
        return doRename(call);
    }
    char fromPath[PATH_MAX * 2];
    char toPath[PATH_MAX * 2];
    enum Kind fromKind = kOther;
    enum Kind toKind = kOther;
    if (Resolve(fromDir, from, fromPath, sizeof fromPath) == 0) {
        fromKind = KindOfPath(fromPath);
    }
    if (Resolve(toDir, to, toPath, sizeof toPath) == 0) {
        toKind = KindOfPath(toPath);
    }
    if (fromKind == kOther && toKind == kOther) {
        return doRename(call);
    }
    unsigned long inode = 0;
    struct stat st;
    if (fromKind != kOther && lstat(fromPath, &st) == 0) {
        inode = (unsigned long)st.st_ino;
    }
    int result;
    int saved;
    char snap[64] = "";
    if ((fromKind == kTemp && ShouldFail("rename")) || (fromKind == kSave && ShouldFail("aside"))) {
        result = -1;
        saved = gFailErrno;
    } else {
        /* What the game meant to put in place, durable or not: the power-cut model compares the
         * durable bytes with it. */
        if (fromKind == kTemp) {
            gInside = 1;
            Snapshot(fromPath, snap, sizeof snap);
            gInside = 0;
        }
        result = doRename(call);
        saved = errno;
    }
    char line[256];
    snprintf(line, sizeof line, "rename %s %lu %s %s %s\n", kKindNames[fromKind], inode, kKindNames[toKind],
             result == 0 ? "ok" : "fail", result == 0 ? snap : "");
    Trace(line);
    errno = saved;
    return result;
}

struct RenameCall {
    int fromDir;
    const char* from;
    int toDir;
    const char* to;
    unsigned int flags;
    int which; /* 0 rename, 1 renameat, 2 renameat2 */
};

static int DoRename(void* p) {
    const struct RenameCall* c = p;
    if (c->which == 0) {
        REAL(RenameFn, "rename");
        if (real == NULL) {
            errno = ENOSYS;
            return -1;
        }
        return real(c->from, c->to);
    }
    if (c->which == 1) {
        REAL(RenameatFn, "renameat");
        if (real == NULL) {
            errno = ENOSYS;
            return -1;
        }
        return real(c->fromDir, c->from, c->toDir, c->to);
    }
    REAL(Renameat2Fn, "renameat2");
    if (real == NULL) {
        errno = ENOSYS;
        return -1;
    }
    return real(c->fromDir, c->from, c->toDir, c->to, c->flags);
}

int rename(const char* from, const char* to) {
    struct RenameCall c = {AT_FDCWD, from, AT_FDCWD, to, 0, 0};
    return Renamed(AT_FDCWD, from, AT_FDCWD, to, DoRename, &c);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    struct RenameCall c = {fromDir, from, toDir, to, 0, 1};
    return Renamed(fromDir, from, toDir, to, DoRename, &c);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    struct RenameCall c = {fromDir, from, toDir, to, flags, 2};
    return Renamed(fromDir, from, toDir, to, DoRename, &c);
}
