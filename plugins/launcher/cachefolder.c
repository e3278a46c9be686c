#define _GNU_SOURCE
#include "cachefolder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define UNPACKING_PREFIX ".unpacking-"

enum { kMaxLinks = 40, kMaxDepth = 32 };

/* A folder on the way to the cache: only root or the user can change what it holds. In a sticky
 * folder nobody else can rename or remove what is the user's. */
static int isTrustedFolder(const struct stat* st) {
    return S_ISDIR(st->st_mode) && (st->st_uid == 0 || st->st_uid == getuid()) &&
           ((st->st_mode & 022) == 0 || (st->st_mode & S_ISVTX));
}

int isPrivateFolderFd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 022) == 0;
}

static int openFolderAt(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

static int isPrivateTreeBelow(int folder, int depth) {
    if (!isPrivateFolderFd(folder) || depth >= kMaxDepth)
        return 0;
    const int listing = openFolderAt(folder, ".");
    DIR* entries = listing >= 0 ? fdopendir(listing) : NULL;
    if (!entries) {
        if (listing >= 0)
            close(listing);
        return 0;
    }
    int trusted = 1;
    for (struct dirent* entry; trusted && (entry = readdir(entries));) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW)) {
            trusted = 0;
        } else if (S_ISDIR(st.st_mode)) {
            const int inner = openFolderAt(folder, entry->d_name);
            trusted = inner >= 0 && isPrivateTreeBelow(inner, depth + 1);
            if (inner >= 0)
                close(inner);
        } else {
            trusted = S_ISREG(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
        }
    }
    closedir(entries);
    return trusted;
}

int isPrivateTreeFd(int fd) {
    return isPrivateTreeBelow(fd, 0);
}

/* Why a folder could not be used, for the message: a fixed text, or the system's reason. */
typedef struct {
    const char* text;
    int error;
} Refusal;

static int refuse(Refusal* why, const char* text, int error) {
    why->text = text;
    why->error = error;
    return -1;
}

static int isOtherUsers(const struct stat* st) {
    return st->st_uid != 0 && st->st_uid != getuid();
}

/* Refuses a folder that is another user's or that others may write to, saying which, and whether
 * it is the folder asked for (`last`) or one on the way to it. */
static int refuseUntrusted(Refusal* why, const struct stat* st, int last) {
    if (isOtherUsers(st))
        return refuse(why, last ? "another user made it" : "a folder on its way is another user's",
                      0);
    return refuse(
        why, last ? "other users may write to it" : "other users may write to a folder on its way",
        0);
}

/* Opens a folder inside `parent` (made when missing) and keeps it only when it is trusted. */
static int openTrustedAt(int parent, const char* name, int last, Refusal* why) {
    int fd = openFolderAt(parent, name);
    if (fd < 0 && errno == ENOENT && (mkdirat(parent, name, 0700) == 0 || errno == EEXIST))
        fd = openFolderAt(parent, name);
    struct stat st;
    if (fd < 0) {
        const int error = errno;
        /* Another user's folder the user may not read is told as theirs, not as a denial. */
        if (error == EACCES && fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode) && isOtherUsers(&st))
            return refuseUntrusted(why, &st, last);
        return refuse(why, NULL, error);
    }
    if (fstat(fd, &st)) {
        const int error = errno;
        close(fd);
        return refuse(why, NULL, error);
    }
    if (!isTrustedFolder(&st)) {
        close(fd);
        return refuseUntrusted(why, &st, last);
    }
    return fd;
}

/* Whether a link in the checked folder `parent` may be followed. In a sticky folder that others
 * may write to (as /tmp), anybody may have made it: only one of the user's or root's is. */
static int isTrustedLinkAt(int parent, const char* name) {
    struct stat folder, link;
    if (fstat(parent, &folder) || fstatat(parent, name, &link, AT_SYMLINK_NOFOLLOW))
        return 0;
    return (folder.st_mode & 022) == 0 || link.st_uid == getuid() || link.st_uid == 0;
}

/* Walks an absolute path from "/", making missing folders; a link is followed only from a
 * folder already checked, and only when nobody else can have made it there; what it names is
 * checked in turn. A component that is no usable folder refuses the whole path: the walk never
 * settles for the folder above it. */
static int openTrustedPath(const char* path, Refusal* why) {
    char rest[2 * PATH_MAX];
    if (path[0] != '/' || strlen(path) >= PATH_MAX)
        return refuse(why, NULL, ENAMETOOLONG);
    strcpy(rest, path);
    int fd = -1, links = 0;
    const char* p = rest;
    for (;;) {
        if (*p == '/') {
            if (fd >= 0)
                close(fd);
            fd = openTrustedAt(AT_FDCWD, "/", 0, why);
            if (fd < 0)
                return -1;
            while (*p == '/')
                ++p;
        }
        if (!*p)
            break;
        const char* slash = strchr(p, '/');
        const size_t length = slash ? (size_t)(slash - p) : strlen(p);
        char name[NAME_MAX + 1];
        if (length > NAME_MAX) {
            refuse(why, NULL, ENAMETOOLONG);
            goto refused;
        }
        memcpy(name, p, length);
        name[length] = 0;
        p += length;
        while (*p == '/')
            ++p;
        if (strcmp(name, ".") == 0)
            continue;
        const int next = openTrustedAt(fd, name, !*p, why);
        if (next >= 0) {
            close(fd);
            fd = next;
            continue;
        }
        char target[PATH_MAX];
        const ssize_t size = readlinkat(fd, name, target, sizeof target - 1);
        if (size <= 0)
            goto refused;
        if (++links > kMaxLinks) {
            refuse(why, NULL, ELOOP);
            goto refused;
        }
        if (!isTrustedLinkAt(fd, name)) {
            refuse(why, "it is a link that another user made", 0);
            goto refused;
        }
        target[size] = 0;
        char joined[2 * PATH_MAX];
        if (snprintf(joined, sizeof joined, "%s/%s", target, p) >= (int)sizeof joined) {
            refuse(why, NULL, ENAMETOOLONG);
            goto refused;
        }
        strcpy(rest, joined);
        p = rest;
    }
    if (isPrivateFolderFd(fd))
        return fd;
    refuse(why, "it is not the user's alone", 0);
refused:
    close(fd);
    return -1;
}

/* Tries one folder; on refusal adds it and the reason to the `size` bytes of `tried`, of which
 * `*used` hold what earlier refusals wrote (cut to fit, always ended by a zero when size > 0). */
static int tryCacheFolder(const char* path, char* tried, size_t size, size_t* used) {
    Refusal why = {NULL, 0};
    const int fd = openTrustedPath(path, &why);
    if (fd < 0 && *used + 1 < size) {
        const int n = snprintf(tried + *used, size - *used, "%s%s (%s)", *used ? "; " : "", path,
                               why.text ? why.text : strerror(why.error));
        if (n > 0)
            *used = *used + (size_t)n < size ? *used + (size_t)n : size - 1;
    }
    return fd;
}

/* The folder temporary files go into: $TMPDIR when it names a folder, else /tmp. */
static const char* temporaryFolder(void) {
    const char* temporary = getenv("TMPDIR");
    struct stat st;
    return temporary && temporary[0] == '/' && stat(temporary, &st) == 0 && S_ISDIR(st.st_mode)
               ? temporary
               : "/tmp";
}

static int openFallbackFolder(char* path, size_t size, char* tried, size_t triedSize,
                              size_t* used) {
    const int n = snprintf(path, size, "%s/quillomar-packages-%lu", temporaryFolder(),
                           (unsigned long)getuid());
    return n > 0 && (size_t)n < size ? tryCacheFolder(path, tried, triedSize, used) : -1;
}

int openCacheFolder(char* path, size_t size, char* tried, size_t triedSize) {
    const char* cache = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    int n = -1;
    size_t used = 0;
    if (triedSize)
        tried[0] = 0;
    if (cache && cache[0] == '/')
        n = snprintf(path, size, "%s/quillomar-packages", cache);
    else if (home && home[0] == '/')
        n = snprintf(path, size, "%s/.cache/quillomar-packages", home);
    if (n > 0 && (size_t)n < size) {
        const int fd = tryCacheFolder(path, tried, triedSize, &used);
        if (fd >= 0)
            return fd;
    }
    return openFallbackFolder(path, size, tried, triedSize, &used);
}

int openFallbackCacheFolder(char* path, size_t size, char* tried, size_t triedSize) {
    size_t used = 0;
    if (triedSize)
        tried[0] = 0;
    return openFallbackFolder(path, size, tried, triedSize, &used);
}

int makeUnpackingFolder(int cache, char* name, size_t size) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        unsigned suffix;
        if (getrandom(&suffix, sizeof suffix, GRND_NONBLOCK) != (ssize_t)sizeof suffix)
            suffix = (unsigned)time(NULL) ^ attempt * 2654435761u;
        if (snprintf(name, size, UNPACKING_PREFIX "%ld-%08x", (long)getpid(), suffix) >=
            (int)size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (mkdirat(cache, name, 0700)) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        /* A sweep may remove the folder before it is locked; then it is made anew. */
        const int fd = openFolderAt(cache, name);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 &&
            fstatat(cache, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino && isPrivateFolderFd(fd))
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

void sweepUnpackingFolders(int cache) {
    const int listing = openFolderAt(cache, ".");
    DIR* folder = listing >= 0 ? fdopendir(listing) : NULL;
    if (!folder) {
        if (listing >= 0)
            close(listing);
        return;
    }
    for (struct dirent* entry; (entry = readdir(folder));) {
        if (strncmp(entry->d_name, UNPACKING_PREFIX, strlen(UNPACKING_PREFIX)) != 0)
            continue;
        const int fd = openFolderAt(cache, entry->d_name);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_uid == getuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeTreeAt(cache, entry->d_name);
        close(fd);
    }
    closedir(folder);
}

/* Returns whether the entry is gone. */
static int removeTreeBelow(int parent, const char* name, int depth) {
    struct stat st;
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW))
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    const int fd = depth < kMaxDepth ? openFolderAt(parent, name) : -1;
    DIR* folder = fd >= 0 ? fdopendir(fd) : NULL;
    if (folder) {
        /* Removing entries while listing may hide others from the listing: list again until a
         * pass removes nothing. */
        for (int removed = 1; removed;) {
            removed = 0;
            rewinddir(folder);
            for (struct dirent* entry; (entry = readdir(folder));) {
                if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..") &&
                    removeTreeBelow(dirfd(folder), entry->d_name, depth + 1))
                    removed = 1;
            }
        }
        closedir(folder);
    } else if (fd >= 0) {
        close(fd);
    }
    return unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

void removeTreeAt(int parent, const char* name) {
    (void)removeTreeBelow(parent, name, 0);
}
