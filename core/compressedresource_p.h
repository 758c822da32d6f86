#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Velloram
{
// The first `length` bytes of a zlib-compressed resource (all of it when it is
// shorter), inflated no further than that: reading the header of a theme
// needs only its start, while QFile inflates the whole file.
// Returns nothing when the path is no compressed resource or its data does not
// inflate; the caller then reads the file as usual.
std::optional<QByteArray> readCompressedResourceStart(const QString &path, qsizetype length);

// The whole of a zlib-compressed resource, inflated once into the buffer that
// is returned, rather than by QFile, which goes through a second buffer.
// Nothing when the path is no compressed resource or its data does not
// inflate to the size the resource gives: the caller then reads the file as
// usual.
std::optional<QByteArray> readCompressedResource(const QString &path);
}
