/* Build-time tool: packs files into one member of a launcher's bundle (see BundleFormat.h).
 *   bundlepack OUTPUT LEVEL NAME=PATH...
 * Each file is stored under NAME with its executable bit; the stream is compressed with zstd at
 * LEVEL on every core, and written to OUTPUT through a temporary file. */
#include "BundleFormat.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

static ZSTD_CCtx* context;
static FILE* output;
static unsigned char* outBuffer;
static size_t outSize;

static void die(const char* what, const char* detail) {
    fprintf(stderr, "bundlepack: %s %s\n", what, detail ? detail : "");
    exit(1);
}

static void push(const void* data, size_t size, ZSTD_EndDirective end) {
    ZSTD_inBuffer input = {data, size, 0};
    for (;;) {
        ZSTD_outBuffer out = {outBuffer, outSize, 0};
        const size_t left = ZSTD_compressStream2(context, &out, &input, end);
        if (ZSTD_isError(left))
            die("compression failed:", ZSTD_getErrorName(left));
        if (fwrite(outBuffer, 1, out.pos, output) != out.pos)
            die("cannot write the output", NULL);
        if (end == ZSTD_e_end ? left == 0 : input.pos == input.size)
            return;
    }
}

static void putLittle(unsigned char* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = (unsigned char)(value >> (8 * i));
}

int main(int argc, char** argv) {
    if (argc < 4)
        die("usage: bundlepack OUTPUT LEVEL NAME=PATH...", NULL);
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.partial", argv[1]);
    output = fopen(temporary, "wb");
    if (!output)
        die("cannot create", temporary);
    context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, atoi(argv[2]));
    ZSTD_CCtx_setParameter(context, ZSTD_c_nbWorkers, (int)sysconf(_SC_NPROCESSORS_ONLN));
    outSize = ZSTD_CStreamOutSize();
    outBuffer = malloc(outSize);
    const size_t chunk = 1 << 20;
    unsigned char* buffer = malloc(chunk);
    for (int i = 3; i < argc; ++i) {
        char* separator = strchr(argv[i], '=');
        if (!separator)
            die("not NAME=PATH:", argv[i]);
        *separator = 0;
        const char* name = argv[i];
        const char* path = separator + 1;
        struct stat st;
        FILE* in = fopen(path, "rb");
        if (!in || fstat(fileno(in), &st))
            die("cannot read", path);
        unsigned char head[QL_ENTRY_HEAD_SIZE];
        putLittle(head, strlen(name), 2);
        putLittle(head + 2, (st.st_mode & 0111) ? 0755 : 0644, 2);
        putLittle(head + 4, (uint64_t)st.st_size, 8);
        push(head, sizeof head, ZSTD_e_continue);
        push(name, strlen(name), ZSTD_e_continue);
        uint64_t total = 0;
        for (size_t got; (got = fread(buffer, 1, chunk, in)) > 0; total += got)
            push(buffer, got, ZSTD_e_continue);
        if (ferror(in) || total != (uint64_t)st.st_size)
            die("changed while reading:", path);
        fclose(in);
    }
    push(NULL, 0, ZSTD_e_end);
    if (fclose(output) || rename(temporary, argv[1]))
        die("cannot write", argv[1]);
    return 0;
}
