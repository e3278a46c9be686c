#pragma once
// An encode of jpegcompress::compress with its rows shared out among several threads, for a large
// picture while cores are idle: the same file, byte for byte.
//
// Most of an encode is turning rows of pixels into quantised blocks (colour conversion,
// subsampling, the DCT), which each band of rows can do alone; only the entropy coding that writes
// the file goes row after row. Here worker threads make the blocks of bands of rows, each through
// an encoder of its own set up as compress sets up its one, and the encoder that writes the file
// takes them as ready-made blocks (the library's transcoding road), band by band as they are done.
// A baseline file's blocks wait in a ring of a few bands, which the workers fill ahead of the
// writer; a progressive file's scans each go over the whole picture, so its blocks are kept whole,
// as a single encoder keeps them.
//
// The bands belong to the work of the thread that makes them (Cancellation.h): once that work is
// to stop, the workers end after the band they are on and the writer's next wait for a band fails.
#include "JpegCompress.h"

#include <memory>

struct jpeg_compress_struct;
struct jvirt_barray_control;

namespace jpegcompress {

// Pictures of fewer pixels are encoded on one thread, which costs them no more.
inline constexpr long long kSplitFromPixels = 4'000'000;

// The file compress makes, made with `workers` threads beside the calling one whatever the
// picture's size; with none, on the calling thread alone.
QByteArray compressSplit(const Input& input, const Settings& settings, int workers, QString* error);

class BlockBands {
  public:
    // The blocks of `input` encoded with `settings`, by `workers` threads (at least one).
    BlockBands(const Input& input, const Settings& settings, int workers);
    // Stops and joins the workers.
    ~BlockBands();
    BlockBands(const BlockBands&) = delete;
    BlockBands& operator=(const BlockBands&) = delete;

    // For the writer, an encoder created and set up with configure(): what it reads its blocks
    // through, one array a component, to hand to jpeg_write_coefficients. Call before it.
    jvirt_barray_control** install(jpeg_compress_struct* writer);
    // Starts the workers, once jpeg_write_coefficients has laid out the writer's components.
    // After it, jpeg_finish_compress writes the file; a failure of the workers (no memory, or the
    // work cancelled) fails it through the writer's error handling.
    void start(jpeg_compress_struct* writer);
    // Stops the workers after the band each is on and waits for them.
    void stop();

    struct State; // what the writer and the workers share

  private:
    std::unique_ptr<State> m;
};

} // namespace jpegcompress
