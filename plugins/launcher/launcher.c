/* The program at the front of every package. It carries the player and the libraries the player
 * needs (see BundleFormat.h), unpacks them once into the user's cache and starts the player on
 * the package, so a package runs where none of those libraries is installed.
 *
 * It links only the C library (zstd is linked in statically). The cache is used only through
 * folders it checked and holds open (see cachefolder.h). Each member is unpacked by one start at a
 * time into a locked temporary folder, checked against its hash, given a list of the files it
 * holds and then renamed into place; a start that waited meanwhile, or a later start, that finds
 * every listed file there, in folders nobody else can have changed, starts the player at once, and
 * unpacks anew a folder that fails either check. A complete folder in place is never removed. What
 * an interrupted start left is swept. */
#define _GNU_SOURCE
#include "BundleFormat.h"
#include "cachefolder.h"
#include "sha256.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#include <zstd.h>

typedef struct {
    uint64_t offset; /* from the start of the file */
    uint64_t size;
    unsigned char hash[32];
} Member;

/* Tells why the package cannot start: what went wrong, about what, and the system's reason. */
static int fail(const char* what, const char* detail, const char* reason) {
    fprintf(stderr, "This package cannot start: %s%s%s%s%s\n", what, detail ? " " : "",
            detail ? detail : "", reason ? ": " : "", reason ? reason : "");
    return 127;
}

static uint64_t readLittle(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

static int readAt(int fd, void* buffer, size_t size, uint64_t offset) {
    unsigned char* p = buffer;
    while (size) {
        const ssize_t got = pread(fd, p, size, (off_t)offset);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return -1;
        }
        p += got;
        size -= (size_t)got;
        offset += (uint64_t)got;
    }
    return 0;
}

/* Where this program's own ELF image ends: the furthest of its segments, sections and section
 * table. The bundle starts there. */
static int elfEnd(int fd, uint64_t fileSize, uint64_t* end) {
    Elf64_Ehdr eh;
    if (readAt(fd, &eh, sizeof eh, 0) || memcmp(eh.e_ident, ELFMAG, SELFMAG) ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_phentsize != sizeof(Elf64_Phdr) ||
        (eh.e_shnum && eh.e_shentsize != sizeof(Elf64_Shdr)))
        return -1;
    uint64_t furthest = eh.e_shoff + (uint64_t)eh.e_shnum * eh.e_shentsize;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        if (readAt(fd, &ph, sizeof ph, eh.e_phoff + (uint64_t)i * sizeof ph))
            return -1;
        if (ph.p_offset + ph.p_filesz > furthest)
            furthest = ph.p_offset + ph.p_filesz;
    }
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        if (readAt(fd, &sh, sizeof sh, eh.e_shoff + (uint64_t)i * sizeof sh))
            return -1;
        if (sh.sh_type != SHT_NOBITS && sh.sh_offset + sh.sh_size > furthest)
            furthest = sh.sh_offset + sh.sh_size;
    }
    if (furthest > fileSize)
        return -1;
    *end = furthest;
    return 0;
}

static int readBundle(int fd, Member members[QL_BUNDLE_MEMBERS]) {
    struct stat st;
    uint64_t start;
    unsigned char header[QL_BUNDLE_HEADER_SIZE];
    if (fstat(fd, &st) || elfEnd(fd, (uint64_t)st.st_size, &start) ||
        start + QL_BUNDLE_HEADER_SIZE > (uint64_t)st.st_size ||
        readAt(fd, header, sizeof header, start) ||
        memcmp(header, QL_BUNDLE_MAGIC, QL_BUNDLE_MAGIC_SIZE) ||
        readLittle(header + QL_BUNDLE_MAGIC_SIZE, 4) != QL_BUNDLE_MEMBERS)
        return -1;
    for (int i = 0; i < QL_BUNDLE_MEMBERS; ++i) {
        const unsigned char* p = header + QL_BUNDLE_MAGIC_SIZE + 8 + i * QL_BUNDLE_MEMBER_SIZE;
        const uint64_t offset = readLittle(p, 8), size = readLittle(p + 8, 8);
        if (offset < QL_BUNDLE_HEADER_SIZE || offset > (uint64_t)st.st_size - start ||
            size > (uint64_t)st.st_size - start - offset)
            return -1;
        members[i].offset = start + offset;
        members[i].size = size;
        memcpy(members[i].hash, p + 16, 32);
    }
    return 0;
}

/* A name inside a member: a relative path of plain components. */
static int isSafeName(const char* name) {
    if (!name[0] || name[0] == '/')
        return 0;
    for (const char* p = name; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
              strchr("._+-/", *p)))
            return 0;
    const char* component = name;
    for (;;) {
        const char* slash = strchr(component, '/');
        const size_t length = slash ? (size_t)(slash - component) : strlen(component);
        if (length == 0 ||
            (component[0] == '.' && (length == 1 || (length == 2 && component[1] == '.'))))
            return 0;
        if (!slash)
            return 1;
        component = slash + 1;
    }
}

/* Writes the entries of a member's unpacked stream into a folder, as the bytes arrive, and
 * notes each entry's size and name for the folder's list of what it holds. */
typedef struct {
    int folder;
    unsigned char head[QL_ENTRY_HEAD_SIZE];
    size_t headUsed;
    char name[256];
    size_t nameLength, nameUsed;
    unsigned mode;
    uint64_t left;
    int fd;
    int state; /* 0 head, 1 name, 2 data */
    int failed;
    int error; /* the system's reason when a write into the folder failed */
    char* list;
    size_t listSize;
} Unpacker;

/* Returns 0, or the system's reason why the bytes could not all be written. */
static int writeAll(int fd, const void* bytes, size_t size) {
    const char* p = bytes;
    while (size) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

static void failWith(Unpacker* u, int error) {
    u->failed = 1;
    if (!u->error)
        u->error = error;
}

static int noteEntry(Unpacker* u) {
    const size_t need = u->nameLength + 24;
    char* grown = realloc(u->list, u->listSize + need);
    if (!grown)
        return -1;
    u->list = grown;
    u->listSize += (size_t)snprintf(u->list + u->listSize, need, "%llu %s\n",
                                    (unsigned long long)u->left, u->name);
    return 0;
}

/* Opens the entry's file for writing, making its folders inside the member's folder. */
static int openEntry(Unpacker* u) {
    u->name[u->nameLength] = 0;
    if (!isSafeName(u->name) || noteEntry(u))
        return -1;
    int parent = dup(u->folder);
    char* component = u->name;
    for (char* slash; parent >= 0 && (slash = strchr(component, '/'));) {
        *slash = 0;
        if (mkdirat(parent, component, 0700) && errno != EEXIST)
            failWith(u, errno);
        const int next = openat(parent, component, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        *slash = '/';
        close(parent);
        parent = next;
        component = slash + 1;
    }
    if (parent < 0)
        return -1;
    u->fd = openat(parent, component, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   u->mode & 0755);
    if (u->fd < 0 && errno != EEXIST)
        failWith(u, errno);
    close(parent);
    return u->fd < 0 ? -1 : 0;
}

static int closeEntry(Unpacker* u) {
    const int status = close(u->fd);
    if (status)
        failWith(u, errno);
    u->fd = -1;
    u->state = 0;
    u->headUsed = 0;
    return status;
}

static void feed(Unpacker* u, const unsigned char* p, size_t size) {
    while (size && !u->failed) {
        if (u->state == 0) {
            const size_t take =
                size < QL_ENTRY_HEAD_SIZE - u->headUsed ? size : QL_ENTRY_HEAD_SIZE - u->headUsed;
            memcpy(u->head + u->headUsed, p, take);
            u->headUsed += take;
            p += take;
            size -= take;
            if (u->headUsed == QL_ENTRY_HEAD_SIZE) {
                u->nameLength = (size_t)readLittle(u->head, 2);
                u->mode = (unsigned)readLittle(u->head + 2, 2);
                u->left = readLittle(u->head + 4, 8);
                u->nameUsed = 0;
                u->state = 1;
                if (u->nameLength == 0 || u->nameLength >= sizeof u->name)
                    u->failed = 1;
            }
        } else if (u->state == 1) {
            const size_t take =
                size < u->nameLength - u->nameUsed ? size : u->nameLength - u->nameUsed;
            memcpy(u->name + u->nameUsed, p, take);
            u->nameUsed += take;
            p += take;
            size -= take;
            if (u->nameUsed == u->nameLength) {
                u->state = 2;
                if (openEntry(u))
                    u->failed = 1;
                else if (u->left == 0 && closeEntry(u))
                    u->failed = 1;
            }
        } else {
            const size_t take = size < u->left ? size : (size_t)u->left;
            const int error = writeAll(u->fd, p, take);
            if (error) {
                failWith(u, error);
                return;
            }
            p += take;
            size -= take;
            u->left -= take;
            if (u->left == 0 && closeEntry(u))
                u->failed = 1;
        }
    }
}

/* The list of what a member's folder holds, written last into the folder being unpacked: one
 * line of size and name per file. A folder whose files do not match it is unpacked anew. */
#define QL_CONTENTS_NAME ".contents"
enum { kMaxContentsSize = 1 << 20 };

static int writeContents(int folder, const char* list, size_t size) {
    const int fd = openat(folder, QL_CONTENTS_NAME,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const int error = writeAll(fd, list, size);
    if (close(fd) && !error)
        return -1;
    errno = error;
    return error ? -1 : 0;
}

static int holdsItsContents(int folder) {
    const int fd = openat(folder, QL_CONTENTS_NAME, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return 0;
    char* list = NULL;
    int complete = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                   st.st_size < kMaxContentsSize && (list = malloc((size_t)st.st_size + 1)) &&
                   readAt(fd, list, (size_t)st.st_size, 0) == 0 && list[st.st_size - 1] == '\n';
    close(fd);
    if (complete) {
        list[st.st_size] = 0;
        for (char *line = list, *end; complete && *line; line = end + 1) {
            end = strchr(line, '\n');
            *end = 0;
            char* name = strchr(line, ' ');
            struct stat entry;
            complete = name && (*name++ = 0, isSafeName(name)) &&
                       fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(entry.st_mode) &&
                       (unsigned long long)entry.st_size == strtoull(line, NULL, 10);
        }
    }
    free(list);
    return complete;
}

/* The member's folder in the cache when it is there, private throughout and complete. */
static int openCompleteFolder(int cache, const char* name) {
    const int fd = openat(cache, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (isPrivateTreeFd(fd) && holdsItsContents(fd))
        return fd;
    close(fd);
    return -1;
}

/* Reads, checks and unpacks one member into the open folder `folder`. */
static int unpackMember(int fd, const Member* member, int folder, const char* cache) {
    Unpacker u = {.folder = folder, .fd = -1};
    Sha256 hash;
    sha256Init(&hash);
    ZSTD_DStream* stream = ZSTD_createDStream();
    const size_t inSize = ZSTD_DStreamInSize(), outSize = ZSTD_DStreamOutSize();
    unsigned char* in = malloc(inSize);
    unsigned char* out = malloc(outSize);
    int status = stream && in && out ? 0 : -1;
    size_t last = 0;
    for (uint64_t done = 0; status == 0 && done < member->size;) {
        const size_t take = member->size - done < inSize ? (size_t)(member->size - done) : inSize;
        if (readAt(fd, in, take, member->offset + done)) {
            status = -1;
            break;
        }
        done += take;
        sha256Update(&hash, in, take);
        ZSTD_inBuffer input = {in, take, 0};
        while (input.pos < input.size && !u.failed) {
            ZSTD_outBuffer output = {out, outSize, 0};
            last = ZSTD_decompressStream(stream, &output, &input);
            if (ZSTD_isError(last)) {
                status = -1;
                break;
            }
            feed(&u, out, output.pos);
        }
        if (u.failed)
            status = -1;
    }
    /* Whatever is still buffered inside the decoder. */
    while (status == 0 && last != 0) {
        ZSTD_inBuffer input = {in, 0, 0};
        ZSTD_outBuffer output = {out, outSize, 0};
        last = ZSTD_decompressStream(stream, &output, &input);
        if (ZSTD_isError(last) || output.pos == 0)
            status = -1;
        else
            feed(&u, out, output.pos);
    }
    unsigned char digest[32];
    sha256Final(&hash, digest);
    if (u.fd >= 0)
        close(u.fd);
    ZSTD_freeDStream(stream);
    free(in);
    free(out);
    if (u.error) {
        free(u.list);
        return fail("the program it carries cannot be unpacked into", cache, strerror(u.error));
    }
    if (status || u.failed || u.state != 0 || u.headUsed != 0 || !u.list ||
        memcmp(digest, member->hash, 32)) {
        free(u.list);
        return fail("the program it carries is damaged", NULL, NULL);
    }
    status = writeContents(folder, u.list, u.listSize);
    free(u.list);
    if (status)
        return fail("the program it carries cannot be unpacked into", cache, strerror(errno));
    return 0;
}

/* Removes an unpacked folder that is not put in place and tells why. Returns -1. */
static int dropUnpacked(int cache, const char* temporary, int folder, const char* cachePath,
                        int why) {
    removeTreeAt(cache, temporary);
    close(folder);
    fail("the program cannot be unpacked into", cachePath, strerror(why));
    return -1;
}

/* How long a start waits for the placing lock at most, and after how long it says why it waits:
 * a start that holds it unpacks in a second or two, and one that is stopped or hung, or another
 * program holding the folder locked, must not keep this one waiting without a word. */
enum { kPlacingWaitSeconds = 5, kPlacingTellSeconds = 1 };

static void wakeWaiter(int signal) {
    (void)signal;
}

static double secondsSince(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)(now.tv_sec - start->tv_sec) + (double)(now.tv_nsec - start->tv_nsec) / 1e9;
}

/* Holds the cache's placing lock, which a start takes to look at a member's folder a last time,
 * unpack it when it is still missing or incomplete, and put it in place. Starts that find the
 * folder missing together thus unpack it one at a time: the others wait and use what the first
 * placed, so a disk with room for one unpacked copy serves them all. The wait is bounded: the
 * start says why it waits, and after kPlacingWaitSeconds gives up with EWOULDBLOCK. A timer
 * breaks the blocking wait now and then to look at the clock, so the waiter stays queued on the
 * lock as any waiter does. */
static int lockPlacing(int cache, const char* cachePath) {
    if (flock(cache, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return -1;
    struct sigaction wake, previous;
    memset(&wake, 0, sizeof wake);
    wake.sa_handler = wakeWaiter; /* no SA_RESTART: the wait returns EINTR */
    sigemptyset(&wake.sa_mask);
    const struct itimerval tick = {{0, 200000}, {0, 200000}}, stop = {{0, 0}, {0, 0}};
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (sigaction(SIGALRM, &wake, &previous) || setitimer(ITIMER_REAL, &tick, NULL))
        return -1;
    int status, told = 0;
    for (;;) {
        status = flock(cache, LOCK_EX);
        if (status == 0 || errno != EINTR)
            break;
        const double waited = secondsSince(&start);
        if (!told && waited >= kPlacingTellSeconds) {
            fprintf(stderr,
                    "This package waits for %s: another start is unpacking into it, or another "
                    "program holds it locked. It waits %d seconds at most.\n",
                    cachePath, kPlacingWaitSeconds);
            told = 1;
        }
        if (waited >= kPlacingWaitSeconds) {
            errno = EWOULDBLOCK;
            break;
        }
    }
    const int error = errno;
    /* A timer left running would outlive the start of the player. */
    setitimer(ITIMER_REAL, &stop, NULL);
    sigaction(SIGALRM, &previous, NULL);
    errno = error;
    return status;
}

#ifdef QL_LAUNCHER_TEST_HOOKS
/* Tests stop a start once, after it unpacked a member and before it places the folder, to let
 * another start run meanwhile: the start makes the file "arrived" in the folder that
 * QL_TEST_PAUSE_BEFORE_PLACING names and waits until the file "go" appears there. */
static void pauseBeforePlacing(void) {
    static int paused;
    const char* folder = getenv("QL_TEST_PAUSE_BEFORE_PLACING");
    if (paused || !folder)
        return;
    paused = 1;
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%s/arrived", folder);
    close(open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    snprintf(path, sizeof path, "%s/go", folder);
    while (access(path, F_OK) != 0)
        usleep(2000);
}
#else
static void pauseBeforePlacing(void) {}
#endif

/* Unpacks a member into a fresh folder and puts it in place under `name`, with the placing lock
 * held. Returns the folder's descriptor, or -1 after telling why. */
static int unpackAndPlace(int package, const Member* member, int cache, const char* cachePath,
                          const char* name) {
    char temporary[64];
    const int folder = makeUnpackingFolder(cache, temporary, sizeof temporary);
    if (folder < 0) {
        fail("no temporary folder can be made in", cachePath, strerror(errno));
        return -1;
    }
    if (unpackMember(package, member, folder, cachePath)) {
        removeTreeAt(cache, temporary);
        close(folder);
        return -1;
    }
    pauseBeforePlacing();
    /* An incomplete folder under the name trades places with the new one and goes as a
     * leftover; where folders cannot trade places it goes first. */
    int placed = renameat2(cache, temporary, cache, name, RENAME_EXCHANGE);
    const int exchanged = placed == 0;
    if (!exchanged) {
        if (errno != ENOENT)
            removeTreeAt(cache, name);
        placed = renameat(cache, temporary, cache, name);
    }
    if (placed != 0)
        return dropUnpacked(cache, temporary, folder, cachePath, errno);
    if (exchanged)
        removeTreeAt(cache, temporary);
    return folder;
}

/* The cache a start unpacks into: the folder it holds open and its path for messages. */
typedef struct {
    int fd;
    char path[PATH_MAX];
    int fallback; /* whether it is the fallback in the temporary folder already */
} Cache;

/* Moves a start whose cache stayed locked to the user's fallback folder in the temporary folder,
 * when that is another folder. Returns 0, or -1 after telling why: the lock, and why the fallback
 * could not be used when that is what stopped the start. */
static int moveToFallback(Cache* cache) {
    char path[PATH_MAX], tried[3 * PATH_MAX] = "";
    const int fd =
        cache->fallback ? -1 : openFallbackCacheFolder(path, sizeof path, tried, sizeof tried);
    struct stat held, other;
    if (fd >= 0 && fstat(cache->fd, &held) == 0 && fstat(fd, &other) == 0 &&
        (held.st_dev != other.st_dev || held.st_ino != other.st_ino)) {
        fprintf(stderr, "This package unpacks into %s instead.\n", path);
        close(cache->fd);
        cache->fd = fd;
        snprintf(cache->path, sizeof cache->path, "%s", path);
        cache->fallback = 1;
        sweepUnpackingFolders(cache->fd);
        return 0;
    }
    if (fd >= 0)
        close(fd);
    static const char locked[] = "another start or program has held it locked for too long";
    if (!tried[0]) {
        fail("the program cannot be unpacked into", cache->path, locked);
        return -1;
    }
    char reason[sizeof locked + sizeof tried + 64];
    snprintf(reason, sizeof reason, "%s, and its fallback cannot be used: %s", locked, tried);
    fail("the program cannot be unpacked into", cache->path, reason);
    return -1;
}

/* Opens the folder of a member in the cache, unpacking it first when it is missing or
 * incomplete. Returns its descriptor, or -1 after telling why. */
static int memberFolder(int package, const Member* member, Cache* cache) {
    static const char digits[] = "0123456789abcdef";
    char name[65];
    for (int i = 0; i < 32; ++i) {
        name[2 * i] = digits[member->hash[i] >> 4];
        name[2 * i + 1] = digits[member->hash[i] & 15];
    }
    name[64] = 0;
    int folder = openCompleteFolder(cache->fd, name);
    if (folder >= 0)
        return folder;
    while (lockPlacing(cache->fd, cache->path)) {
        if (errno != EWOULDBLOCK) {
            fail("the program cannot be unpacked into", cache->path, strerror(errno));
            return -1;
        }
        if (moveToFallback(cache))
            return -1;
        folder = openCompleteFolder(cache->fd, name);
        if (folder >= 0)
            return folder;
    }
    /* Another start may have placed it while this one waited: a complete folder, perhaps already
     * running its player, is used rather than unpacked again. A start that ended while it held
     * the lock left its unpacking folder behind, taking room this one needs. */
    folder = openCompleteFolder(cache->fd, name);
    if (folder < 0) {
        sweepUnpackingFolders(cache->fd);
        folder = unpackAndPlace(package, member, cache->fd, cache->path, name);
    }
    flock(cache->fd, LOCK_UN);
    return folder;
}

static int prependVariable(const char* name, int folder, const char* sub) {
    const char* old = getenv(name);
    const size_t size = 32 + strlen(sub) + (old ? strlen(old) : 0);
    char* value = malloc(size);
    if (!value)
        return -1;
    snprintf(value, size, QL_CARRIED_FOLDER_PREFIX "%d%s%s%s", folder, sub, old && *old ? ":" : "",
             old && *old ? old : "");
    const int status = setenv(name, value, 1);
    free(value);
    return status;
}

/* The player and its libraries are named through descriptors the player inherits, so what it
 * loads is what was checked here, whatever happens to the names meanwhile. */
static int keepAcrossStart(int fd) {
    const int flags = fcntl(fd, F_GETFD);
    return flags < 0 ? -1 : fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
}

int main(int argc, char** argv) {
    (void)argc;
    /* Past a file-size limit a write fails with EFBIG and is told like a full disk; the
     * signal's default would end the start without a word. */
    signal(SIGXFSZ, SIG_IGN);
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return fail("its own file cannot be found", NULL, NULL);
    self[length] = 0;
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    Member members[QL_BUNDLE_MEMBERS];
    if (fd < 0 || readBundle(fd, members))
        return fail("it carries no program:", self, NULL);

    Cache cache = {.fallback = 0};
    char tried[3 * PATH_MAX];
    cache.fd = openCacheFolder(cache.path, sizeof cache.path, tried, sizeof tried);
    if (cache.fd < 0)
        return fail("no private cache folder can be made:", tried, NULL);
    sweepUnpackingFolders(cache.fd);
    const int libraries = memberFolder(fd, &members[QL_BUNDLE_MEMBER_LIBRARIES], &cache);
    const int player =
        libraries < 0 ? -1 : memberFolder(fd, &members[QL_BUNDLE_MEMBER_PLAYER], &cache);
    close(fd);
    close(cache.fd);
    if (player < 0)
        return 127;

    if (keepAcrossStart(libraries) || keepAcrossStart(player) ||
        prependVariable("LD_LIBRARY_PATH", libraries, "/lib") ||
        prependVariable("QT_PLUGIN_PATH", libraries, "/plugins") ||
        setenv(QL_PACKAGE_VARIABLE, self, 1))
        return fail("out of memory", NULL, NULL);
    char program[64];
    snprintf(program, sizeof program, QL_CARRIED_FOLDER_PREFIX "%d/" QL_PLAYER_NAME, player);
    execv(program, argv);
    return fail("the player cannot be started", NULL, strerror(errno));
}
