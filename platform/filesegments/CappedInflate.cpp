#include "CappedInflate.h"

#include <zlib.h>

namespace cappedinflate {

QByteArray inflated(const QByteArray& compressed, qsizetype cap, qsizetype* produced) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray out;
    char buffer[64 << 10];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out.size() > cap || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (produced)
        *produced = out.size();
    return status == Z_STREAM_END ? out : QByteArray();
}

} // namespace cappedinflate
