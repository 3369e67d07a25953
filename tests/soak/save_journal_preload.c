/* A test-only shim, loaded into the game with LD_PRELOAD by the kill test: every time the game
 * renames a finished temporary file (".quietroom-<random>.tmp", in the folder the game holds) over its save file, the shim first appends the temporary file's
 * bytes to the journal named by QR_SAVE_JOURNAL, then lets the rename happen. So the journal holds
 * every save the game ever put in place, and holds it before it is in place: whenever the process
 * is killed, the file on disk must be one of the journal's last two entries.
 *
 * An entry is "QRJOURNAL <size>\n", the bytes, and "\n". A kill in the middle of an append leaves a
 * short last entry, which the reader ignores; that save was not renamed yet either. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*RenameFn)(const char*, const char*);
typedef int (*RenameatFn)(int, const char*, int, const char*);

/* Whether the last component of `path` holds ".tmp" (the game's temporary files do, the save and
 * the files it keeps aside as ".corrupt" do not). */
static int IsTemporary(const char* path) {
    const char* slash = strrchr(path, '/');
    return strstr(slash != NULL ? slash + 1 : path, ".tmp") != NULL;
}

static int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        data += n;
        size -= (size_t)n;
    }
    return 0;
}

static void Journal(int fromDir, const char* from) {
    const char* journal = getenv("QR_SAVE_JOURNAL");
    if (journal == NULL || journal[0] == '\0') {
        return;
    }
    const int in = openat(fromDir, from, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return;
    }
    struct stat st;
    if (fstat(in, &st) != 0 || st.st_size < 0) {
        close(in);
        return;
    }
    const size_t size = (size_t)st.st_size;
    char header[64];
    const int headerLength = snprintf(header, sizeof header, "QRJOURNAL %zu\n", size);
    char* entry = malloc((size_t)headerLength + size + 1);
    if (entry == NULL) {
        close(in);
        return;
    }
    memcpy(entry, header, (size_t)headerLength);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(in, entry + headerLength + got, size - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        got += (size_t)n;
    }
    close(in);
    if (got == size) {
        entry[(size_t)headerLength + size] = '\n';
        const int out = open(journal, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (out >= 0) {
            /* One write for the whole entry: a reader never sees two entries interleaved. */
            (void)WriteAll(out, entry, (size_t)headerLength + size + 1);
            close(out);
        }
    }
    free(entry);
}

int rename(const char* from, const char* to) {
    static RenameFn real = NULL;
    if (real == NULL) {
        /* ISO C has no cast from an object pointer to a function pointer; copying the bits is
         * what POSIX promises works for dlsym. */
        void* symbol = dlsym(RTLD_NEXT, "rename");
        memcpy(&real, &symbol, sizeof real);
        if (real == NULL) {
            errno = ENOSYS;
            return -1;
        }
    }
    if (from != NULL && IsTemporary(from)) {
        Journal(AT_FDCWD, from);
    }
    return real(from, to);
}

/* The game renames relative to the folder it holds. */
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static RenameatFn real = NULL;
    if (real == NULL) {
        void* symbol = dlsym(RTLD_NEXT, "renameat");
        memcpy(&real, &symbol, sizeof real);
        if (real == NULL) {
            errno = ENOSYS;
            return -1;
        }
    }
    if (from != NULL && IsTemporary(from)) {
        Journal(fromDir, from);
    }
    return real(fromDir, from, toDir, to);
}
