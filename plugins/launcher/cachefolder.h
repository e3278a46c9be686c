#ifndef QUILLOMAR_CACHE_FOLDER_H
#define QUILLOMAR_CACHE_FOLDER_H
/* The launcher's cache, used only through descriptors of folders it checked.
 *
 * A folder is reached by walking its path from "/" one component at a time, each opened with
 * O_NOFOLLOW relative to the folder before it and checked before anything is looked up in it:
 * every folder on the way belongs to root or the user and nobody else may write to it, unless
 * it is sticky (as /tmp is), so nobody else can swap a folder or a link under it; a link in a
 * sticky folder others may write to is followed only when the user or root made it. The cache
 * itself belongs to the user and nobody else may write to it. What lies inside is then reached
 * with the *at calls through the held descriptor, never by name. */

#include <stddef.h>

/* Opens the user's package cache ($XDG_CACHE_HOME or ~/.cache, else a folder of the user's in
 * $TMPDIR, or /tmp when that is no folder), making what is missing with mode 0700. Returns its
 * descriptor, with its path in `path` for messages, or -1 when no folder passes the checks. The
 * folders refused and why are listed in `tried`. */
int openCacheFolder(char* path, size_t size, char* tried, size_t triedSize);

/* Opens the fallback alone, as above: the user's folder in $TMPDIR, or in /tmp. */
int openFallbackCacheFolder(char* path, size_t size, char* tried, size_t triedSize);

/* Whether the open folder belongs to the user and nobody else may write to it. */
int isPrivateFolderFd(int fd);

/* Whether the open folder and every folder inside it are private as above, every file inside
 * belongs to the user and nobody else may write to it, and nothing inside is a link or anything
 * but a folder or a plain file: nobody else can have changed what it holds or can change it. */
int isPrivateTreeFd(int fd);

/* Makes and opens a fresh folder to unpack into, locked for as long as `fd` stays open, and
 * leaves its name (a ".unpacking-" name in the cache) in `name`. Returns -1 with errno set. */
int makeUnpackingFolder(int cache, char* name, size_t size);

/* Removes what interrupted starts left: the unpacking folders of the user's that no live start
 * holds locked. */
void sweepUnpackingFolders(int cache);

/* Removes an entry of the folder `parent` and, for a folder, everything inside it, without
 * following links. */
void removeTreeAt(int parent, const char* name);

#endif
