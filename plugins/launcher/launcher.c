/* The program at the front of every package. It carries the player and the libraries the player
 * needs (see BundleFormat.h), unpacks them once into the user's cache and starts the player on
 * the package, so a package runs where none of those libraries is installed.
 *
 * It links only the C library (zstd is linked in statically). Each member is unpacked into a
 * private temporary folder, checked against its hash and then renamed into place, so a cache
 * folder that exists is complete; a later start finds it and starts the player at once. */
#define _GNU_SOURCE
#include "BundleFormat.h"
#include "sha256.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

typedef struct {
    uint64_t offset; /* from the start of the file */
    uint64_t size;
    unsigned char hash[32];
} Member;

static int fail(const char* what, const char* detail) {
    fprintf(stderr, "This package cannot start: %s%s%s\n", what, detail ? ": " : "",
            detail ? detail : "");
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

/* A folder of ours that nobody else may write to. */
static int isPrivateFolder(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 022) == 0;
}

/* Creates every missing folder of `path` with mode 0700. */
static void makeFolders(const char* path) {
    char partial[PATH_MAX];
    const size_t length = strlen(path);
    if (length >= sizeof partial)
        return;
    memcpy(partial, path, length + 1);
    for (char* p = partial + 1; *p; ++p) {
        if (*p == '/') {
            *p = 0;
            mkdir(partial, 0700);
            *p = '/';
        }
    }
    mkdir(partial, 0700);
}

static int cacheFolder(char* out, size_t size) {
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    int n = -1;
    if (cache && cache[0] == '/')
        n = snprintf(out, size, "%s/quillomar-packages", cache);
    else if (home && home[0] == '/')
        n = snprintf(out, size, "%s/.cache/quillomar-packages", home);
    if (n > 0 && (size_t)n < size) {
        makeFolders(out);
        if (isPrivateFolder(out))
            return 0;
    }
    n = snprintf(out, size, "/tmp/quillomar-packages-%lu", (unsigned long)getuid());
    mkdir(out, 0700);
    return n > 0 && (size_t)n < size && isPrivateFolder(out) ? 0 : -1;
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

/* Writes the entries of a member's unpacked stream into a folder, as the bytes arrive. */
typedef struct {
    const char* folder;
    unsigned char head[QL_ENTRY_HEAD_SIZE];
    size_t headUsed;
    char name[256];
    size_t nameLength, nameUsed;
    unsigned mode;
    uint64_t left;
    int fd;
    int state; /* 0 head, 1 name, 2 data */
    int failed;
} Unpacker;

static int openEntry(Unpacker* u) {
    u->name[u->nameLength] = 0;
    if (!isSafeName(u->name))
        return -1;
    char path[PATH_MAX];
    if (snprintf(path, sizeof path, "%s/%s", u->folder, u->name) >= (int)sizeof path)
        return -1;
    char* slash = strrchr(path, '/');
    *slash = 0;
    makeFolders(path);
    *slash = '/';
    u->fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, u->mode & 0755);
    return u->fd < 0 ? -1 : 0;
}

static int closeEntry(Unpacker* u) {
    const int status = close(u->fd);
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
            size_t done = 0;
            while (done < take) {
                const ssize_t n = write(u->fd, p + done, take - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    u->failed = 1;
                    return;
                }
                done += (size_t)n;
            }
            p += take;
            size -= take;
            u->left -= take;
            if (u->left == 0 && closeEntry(u))
                u->failed = 1;
        }
    }
}

static int removeOne(const char* path, const struct stat* st, int type, struct FTW* ftw) {
    (void)st;
    (void)type;
    (void)ftw;
    return remove(path);
}

static void removeTree(const char* path) {
    nftw(path, removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

/* Reads, checks and unpacks one member into `folder`, through a temporary folder beside it. */
static int unpackMember(int fd, const Member* member, const char* cache, const char* folder) {
    char temporary[PATH_MAX];
    if (snprintf(temporary, sizeof temporary, "%s/.unpacking-XXXXXX", cache) >=
            (int)sizeof temporary ||
        !mkdtemp(temporary))
        return fail("no temporary folder can be made in", cache);

    Unpacker u = {.folder = temporary, .fd = -1};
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
    if (status || u.failed || u.state != 0 || u.headUsed != 0 || memcmp(digest, member->hash, 32)) {
        removeTree(temporary);
        return fail("the program it carries is damaged", NULL);
    }
    if (rename(temporary, folder) != 0) {
        const int why = errno;
        removeTree(temporary);
        /* Another start of a package unpacked the same member meanwhile. */
        if ((why == EEXIST || why == ENOTEMPTY) && isPrivateFolder(folder))
            return 0;
        return fail("the program cannot be unpacked into", folder);
    }
    return 0;
}

static int memberFolder(int fd, const Member* member, const char* cache, char* folder,
                        size_t size) {
    static const char digits[] = "0123456789abcdef";
    char hex[65];
    for (int i = 0; i < 32; ++i) {
        hex[2 * i] = digits[member->hash[i] >> 4];
        hex[2 * i + 1] = digits[member->hash[i] & 15];
    }
    hex[64] = 0;
    if (snprintf(folder, size, "%s/%s", cache, hex) >= (int)size)
        return fail("the cache folder's name is too long", cache);
    if (isPrivateFolder(folder))
        return 0;
    return unpackMember(fd, member, cache, folder);
}

static int prependVariable(const char* name, const char* folder, const char* sub) {
    const char* old = getenv(name);
    const size_t size = strlen(folder) + strlen(sub) + (old ? strlen(old) : 0) + 3;
    char* value = malloc(size);
    if (!value)
        return -1;
    snprintf(value, size, "%s%s%s%s", folder, sub, old && *old ? ":" : "", old && *old ? old : "");
    const int status = setenv(name, value, 1);
    free(value);
    return status;
}

int main(int argc, char** argv) {
    (void)argc;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return fail("its own file cannot be found", NULL);
    self[length] = 0;
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    Member members[QL_BUNDLE_MEMBERS];
    if (fd < 0 || readBundle(fd, members))
        return fail("it carries no program", self);

    char cache[PATH_MAX - 80], libraries[PATH_MAX], player[PATH_MAX];
    if (cacheFolder(cache, sizeof cache))
        return fail("no private cache folder can be made", NULL);
    int status =
        memberFolder(fd, &members[QL_BUNDLE_MEMBER_LIBRARIES], cache, libraries, sizeof libraries);
    if (!status)
        status = memberFolder(fd, &members[QL_BUNDLE_MEMBER_PLAYER], cache, player, sizeof player);
    close(fd);
    if (status)
        return status;

    if (prependVariable("LD_LIBRARY_PATH", libraries, "/lib") ||
        prependVariable("QT_PLUGIN_PATH", libraries, "/plugins") ||
        setenv(QL_PACKAGE_VARIABLE, self, 1))
        return fail("out of memory", NULL);
    char program[PATH_MAX];
    if (snprintf(program, sizeof program, "%s/" QL_PLAYER_NAME, player) >= (int)sizeof program)
        return fail("the cache folder's name is too long", player);
    execv(program, argv);
    return fail("the player cannot be started", strerror(errno));
}
