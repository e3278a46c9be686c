#ifndef QUILLOMAR_SHA256_H
#define QUILLOMAR_SHA256_H
/* SHA-256, for the launcher that links nothing but the C library. */
#include <stddef.h>
#include <stdint.h>

typedef struct {
    uint32_t state[8];
    uint64_t length;
    unsigned char block[64];
    size_t used;
} Sha256;

void sha256Init(Sha256* h);
void sha256Update(Sha256* h, const void* data, size_t size);
void sha256Final(Sha256* h, unsigned char digest[32]);

#endif
