#ifndef QUILLOMAR_BUNDLE_FORMAT_H
#define QUILLOMAR_BUNDLE_FORMAT_H
/* The bundle a package's launcher carries right behind its own ELF image, before the package's
 * images:
 *
 *   launcher ELF | header | member 0 (libraries) | member 1 (player) | 0 | image 1 | ...
 *
 * The header is kBundleMagic, the member count (uint32) and a reserved uint32, then per member
 * its offset from the header's start and its size (uint64 each) and the SHA-256 of its bytes.
 * All integers are little-endian. A member is one zstd stream of entries: a uint16 name length,
 * a uint16 mode, a uint64 size, the name (a relative path) and the file's bytes. Each member
 * unpacks into its own cache folder named after its hash, so the libraries, the same for every
 * package of one build, are unpacked once for all of them. */

#define QL_BUNDLE_MAGIC "QLBUNDL1"
#define QL_BUNDLE_MAGIC_SIZE 8
#define QL_BUNDLE_MEMBERS 2
#define QL_BUNDLE_MEMBER_LIBRARIES 0
#define QL_BUNDLE_MEMBER_PLAYER 1
#define QL_BUNDLE_MEMBER_SIZE (8 + 8 + 32)
#define QL_BUNDLE_HEADER_SIZE                                                                      \
    (QL_BUNDLE_MAGIC_SIZE + 4 + 4 + QL_BUNDLE_MEMBERS * QL_BUNDLE_MEMBER_SIZE)
#define QL_ENTRY_HEAD_SIZE (2 + 2 + 8)
/* The player's file name inside its member. */
#define QL_PLAYER_NAME "player"
/* The launcher names the carried folders to the player through descriptors the player
 * inherits: LD_LIBRARY_PATH and QT_PLUGIN_PATH start with such folders. */
#define QL_CARRIED_FOLDER_PREFIX "/proc/self/fd/"
/* What the launcher tells the player: the package it was started as. */
#define QL_PACKAGE_VARIABLE "QUILLOMAR_PACKAGE"

#endif
