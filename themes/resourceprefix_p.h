#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Velloram
{
// The first `length` bytes of a zlib-compressed resource (all of it when it is
// shorter), inflated no further than that: reading the header of a theme
// needs only its start, while QFile inflates and checksums the whole file.
// Returns nothing when the path is no compressed resource or its data does not
// inflate; the caller then reads the file as usual.
std::optional<QByteArray> readCompressedResourceStart(const QString &path, qsizetype length);

// The raw deflate stream at `data` inflated until `length` bytes are out or
// the stream ends. Nothing when the stream is malformed or ends before its
// last block.
std::optional<QByteArray> inflateStart(const uchar *data, qsizetype size, qsizetype length);

// The whole of a zlib-compressed resource, inflated here rather than by
// QFile, which goes through a second buffer. Nothing when the path is no
// compressed resource or its data is not exactly what it should be: the
// caller then reads the file as usual.
std::optional<QByteArray> readCompressedResource(const QString &path);

// The zlib stream at `data` (header, deflate stream, checksum) inflated to
// exactly `length` bytes. Nothing when the stream is malformed, gives another
// length or fails its checksum.
std::optional<QByteArray> inflateZlib(const uchar *data, qsizetype size, qsizetype length);
}
