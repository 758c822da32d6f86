#include "compressedresource_p.h"

#include <QResource>
#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace Velloram
{
namespace
{
// rcc stores a zlib-compressed file as its inflated size, four bytes big
// endian, and then the zlib stream.
constexpr qsizetype SizeBytes = 4;

struct CompressedData {
    const uchar *stream = nullptr;
    qsizetype streamSize = 0;
    qsizetype size = 0;
};

std::optional<CompressedData> compressedData(const QResource &resource)
{
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::ZlibCompression)
        return std::nullopt;
    const qsizetype stored = resource.size();
    if (stored < SizeBytes || !resource.data())
        return std::nullopt;
    return CompressedData{resource.data() + SizeBytes, stored - SizeBytes, qsizetype(qFromBigEndian<quint32>(resource.data()))};
}
}

std::optional<QByteArray> readCompressedResourceStart(const QString &path, qsizetype length)
{
    const QResource resource(path);
    const std::optional<CompressedData> data = compressedData(resource);
    if (!data || length < 0)
        return std::nullopt;

    QByteArray start(qMin(length, data->size), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    // One call with all the input and a bounded output: zlib stops when the
    // output is full, having inflated no more than that.
    stream.next_in = const_cast<Bytef *>(data->stream);
    stream.avail_in = uInt(qMin<qsizetype>(data->streamSize, std::numeric_limits<uInt>::max()));
    stream.next_out = reinterpret_cast<Bytef *>(start.data());
    stream.avail_out = uInt(start.size());
    const int status = start.isEmpty() ? Z_OK : inflate(&stream, Z_SYNC_FLUSH);
    const qsizetype produced = start.size() - qsizetype(stream.avail_out);
    inflateEnd(&stream);
    // Short of the length only where the stream itself ends.
    const bool whole = produced == start.size() ? status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR
                                                : status == Z_STREAM_END;
    if (!whole)
        return std::nullopt;
    start.truncate(produced);
    return start;
}

std::optional<QByteArray> readCompressedResource(const QString &path)
{
    const QResource resource(path);
    const std::optional<CompressedData> data = compressedData(resource);
    if (!data)
        return std::nullopt;
    QByteArray whole = resource.uncompressedData();
    if (whole.size() != data->size || (whole.isEmpty() && data->size != 0))
        return std::nullopt;
    return whole;
}
}
