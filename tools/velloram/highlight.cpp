/*
 * Reads one input and writes it highlighted, numbered or unchanged, for a single file or for many
 * at once. highlightOne opens the input, checks its start for binary content, writes the header,
 * and then either copies the text or finds a definition and runs the HTML or ANSI highlighter.
 * What it learns about the content beforehand comes from peeks, so the text is still complete when
 * it is finally read. highlightInParallel runs the same function on worker threads, each into a
 * memory stream, and shares the finished results with the calling thread under one mutex.
 */
#include "highlight.h"

#include "console.h"

#include <Velloram/definition.h>
#include <Velloram/definitiondetector.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Velloram;

namespace
{
// Plain text is the fall-back anyway, so the generic types never pick a definition.
Definition definitionForMime(const Repository &repository, const QMimeType &mime)
{
    // From the most specific name to the most general: the first one with a valid definition wins,
    // so an ancestor counts only when the type itself and its aliases have none.
    QStringList names{mime.name()};
    names += mime.aliases();
    names += mime.allAncestors();
    for (const QString &name : std::as_const(names)) {
        if (name == QLatin1String("text/plain") || name == QLatin1String("application/octet-stream"))
            continue;
        const Definition definition = repository.definitionForMimeType(name);
        if (definition.isValid())
            return definition;
    }
    return {};
}

bool copyUnchanged(QIODevice &input, FILE *output)
{
    // read() gives 0 at the end and -1 on an error, so the count left after the loop tells the two
    // apart.
    char buffer[64 * 1024];
    qint64 count;
    while ((count = input.read(buffer, sizeof buffer)) > 0) {
        if (std::fwrite(buffer, 1, size_t(count), output) != size_t(count))
            return false;
    }
    return count == 0;
}

// Modelines and first lines decide the definition: what detection reads of
// the start (without consuming it) and of the end of a regular file.
constexpr int detectionLines = 5;
constexpr qint64 tailSize = 4096;

// A final line end leaves an empty last entry: "a\r\nb\n" gives "a", "b" and "". The list has at
// least one entry, even for empty input.
QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// The first lines come from a peek, so the input can still be read from its start. lastLines stays
// empty for standard input and for anything that cannot be seeked.
void readEnds(QIODevice &input, const QString &fileName, QStringList *firstLines, QStringList *lastLines)
{
    const QByteArray head = input.peek(8192);
    const QStringList headLines = splitLines(head);
    *firstLines = headLines.mid(0, detectionLines);
    // Drops the empty entry after a final line end, which would otherwise take the place of one of
    // the five lines. The list may be empty when it gets here.
    auto lastOf = [](QStringList lines) {
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines.mid(std::max<qsizetype>(0, lines.size() - detectionLines));
    };
    if (fileName.isEmpty())
        return;
    // A second handle on the file: seeking in input itself would lose the place the highlighter
    // reads from.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return;
    if (file.size() <= head.size()) {
        *lastLines = lastOf(headLines);
        return;
    }
    // Of a file of 10000 bytes this reads from byte 5904 on; the lower bound of 0 keeps the offset
    // from going negative.
    file.seek(file.size() - tailSize > 0 ? file.size() - tailSize : 0);
    QStringList tail = splitLines(file.read(tailSize));
    // The block starts at an arbitrary byte, so its first piece is probably part of a line,
    // perhaps even of a character. When the block holds no line end, nothing remains.
    tail.removeFirst();
    *lastLines = lastOf(tail);
}

bool copyNumbered(QIODevice &input, FILE *output)
{
    int number = 0;
    // readLine() keeps the line end, so a blank line is "\n" and does not stop the loop; an empty
    // array does.
    for (QByteArray line; !(line = input.readLine()).isEmpty();) {
        // Numbers are right-aligned to four places; from 10000 on the gutter grows instead of
        // cutting digits.
        const QByteArray gutter = QByteArray::number(++number).rightJustified(4, ' ') + " \xe2\x94\x82 ";
        if (std::fwrite(gutter.constData(), 1, size_t(gutter.size()), output) != size_t(gutter.size())
            || std::fwrite(line.constData(), 1, size_t(line.size()), output) != size_t(line.size()))
            return false;
    }
    return true;
}

// Caret notation for C0 controls and DEL, "<U+0085>" for C1 controls; tabs
// and line ends stay. What the terminal would act on becomes text.
QByteArray withVisibleControls(const QByteArray &bytes)
{
    QByteArray visible;
    visible.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A carriage return stays only as part of a CR LF pair. Alone it would send the cursor
        // back over text already shown, so it becomes ^M.
        if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            visible += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            visible += '^';
            // Flipping this bit gives the caret letter: 0x1b becomes '[' and 0x7f becomes '?'.
            visible += char(c ^ 0x40);
        } else if (c == 0xc2 && i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xe0) == 0x80) {
            visible += QStringLiteral("<U+%1>").arg(static_cast<unsigned char>(bytes[i + 1]), 4, 16, QLatin1Char('0')).toUpper().toLatin1();
            ++i;
        } else {
            visible += char(c);
        }
    }
    return visible;
}

void writeHeader(const Job &job, const QString &name, bool first, FILE *output)
{
    QByteArray line = "==> " + withVisibleControls(name.toUtf8()) + " <==";
    if (job.kind != OutputKind::Unchanged)
        line = "\x1b[1m" + line + "\x1b[0m";
    // Added after the colouring, so the separating blank line lies outside the bold sequence.
    if (!first)
        line.prepend('\n');
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), output);
}
}

bool highlightOne(Repository &repository, const Definition &chosenDefinition, const Theme &theme, QMimeDatabase &mimeDatabase,
                  const Job &job, const QString &fileName, bool first, FILE *output, QString *error, bool *headerWritten)
{
    const bool isStdin = fileName == QLatin1String("-");
    QFile input;
    bool opened;
    if (isStdin) {
        opened = input.open(stdin, QIODevice::ReadOnly);
    } else {
        input.setFileName(fileName);
        opened = !QFileInfo(fileName).isDir() && input.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        // A directory is never passed to open(), so input has no error text for it and the reason
        // is given here.
        const QString reason = !isStdin && QFileInfo(fileName).isDir() ? QStringLiteral("Is a directory") : input.errorString();
        *error = QStringLiteral("cannot read %1: %2").arg(quoted(isStdin ? QStringLiteral("standard input") : fileName), reason);
        return false;
    }

    const QString shownName = isStdin ? QStringLiteral("standard input") : fileName;
    QBuffer visibleText;
    // Only the first 8192 bytes are examined; a NUL further on does not make the file binary.
    if (job.binary != Job::CopyBinary && input.peek(8192).contains('\0')) {
        if (job.binary == Job::SkipBinary) {
            *error = QStringLiteral("%1 is a binary file, not shown (--binary show prints it)").arg(quoted(shownName));
            // A notice, not a failure: error is set although the result is true, so callers have
            // to look at both. No header has been written yet, and headerWritten stays as it was.
            return true;
        }
        visibleText.setData(withVisibleControls(input.readAll()));
        visibleText.open(QIODevice::ReadOnly);
    }
    // From here on everything reads text, which is the converted copy if one was made. That copy
    // holds the whole file in memory, unlike the direct path.
    QIODevice &text = visibleText.isOpen() ? static_cast<QIODevice &>(visibleText) : input;

    if (job.header) {
        writeHeader(job, shownName, first, output);
        if (headerWritten)
            *headerWritten = true;
    }
    if (job.kind == OutputKind::Unchanged) {
        if (job.options.testFlag(AnsiHighlighter::LineNumbers))
            return copyNumbered(text, output);
        return copyUnchanged(text, output);
    }

    // A definition the user chose skips detection altogether. Otherwise name and lines are tried
    // first, then the MIME type; the result may still be invalid and is handed to the highlighter
    // as it is.
    Definition definition = chosenDefinition;
    if (!definition.isValid()) {
        QStringList firstLines, lastLines;
        readEnds(text, isStdin ? QString() : fileName, &firstLines, &lastLines);
        definition = DefinitionDetector::definitionForFile(repository, isStdin ? QString() : fileName, firstLines, lastLines);
    }
    if (!definition.isValid()) {
        // Content too, so a shebang or an XML declaration is enough.
        const QMimeType mime = isStdin ? mimeDatabase.mimeTypeForData(&text) : mimeDatabase.mimeTypeForFileNameAndData(fileName, &text);
        definition = definitionForMime(repository, mime);
    }

    if (job.kind == OutputKind::Html) {
        HtmlHighlighter highlighter;
        highlighter.setDefinition(definition);
        highlighter.setTheme(theme);
        highlighter.setOptions(job.htmlOptions);
        highlighter.setOutputFile(output);
        QString title = job.title;
        if (title.isEmpty() && !isStdin)
            title = QFileInfo(fileName).fileName();
        highlighter.highlightData(&text, title);
    } else {
        AnsiHighlighter highlighter;
        highlighter.setDefinition(definition);
        highlighter.setTheme(theme);
        highlighter.setOutputFile(output);
        highlighter.highlightData(&text, job.kind == OutputKind::Ansi256 ? AnsiHighlighter::Palette256 : AnsiHighlighter::Rgb24,
                                  job.options);
    }
    // Says that the file was read and handed to the highlighter, not that its output arrived: that
    // shows when the caller flushes or closes output.
    return true;
}

// Definition and theme are passed by name because each worker loads its own. Files are handed out
// by a shared counter, so a slow file holds up only the worker that has it.
bool highlightInParallel(qsizetype workers, const QStringList &searchPaths, const QString &definitionName, bool definitionChosen,
                         const QString &themeName, const Job &job, const QStringList &files, FILE *output)
{
    struct Result {
        // What open_memstream collected, written out from where it lies.
        std::unique_ptr<char, decltype(&std::free)> bytes{nullptr, &std::free};
        size_t size = 0;
        QString error;
        bool ok = false;
        // Set for failed files too, unlike ok, since the writing thread waits for it. Read and
        // written under the mutex.
        bool done = false;
    };
    // Sized once and never grown, so references to its entries stay valid while workers fill them;
    // entry i belongs to file i.
    std::vector<Result> results(std::size_t(files.size()));
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<qsizetype> next{0};
    Job workerJob = job;
    // Whole files are written at once, so flushing per line buys nothing.
    workerJob.options &= ~AnsiHighlighter::Options(AnsiHighlighter::FlushLines);

    auto work = [&]() {
        Repository repository;
        for (const QString &path : searchPaths)
            repository.addCustomSearchPath(path);
        const Definition chosen = definitionChosen ? repository.definitionForName(definitionName) : Definition();
        const Theme theme = repository.theme(themeName);
        QMimeDatabase mimeDatabase;
        for (qsizetype i; (i = next.fetch_add(1)) < files.size();) {
            Result result;
            char *buffer = nullptr;
            size_t size = 0;
            FILE *memory = open_memstream(&buffer, &size);
            if (memory) {
                // A worker cannot know which other files wrote a header, so the position in the
                // list decides about the blank line.
                result.ok = highlightOne(repository, chosen, theme, mimeDatabase, workerJob, files[i], i == 0, memory,
                                         &result.error);
                // buffer and size are dependable only after the stream is flushed or closed, so
                // closing comes before both are taken over.
                if (std::fclose(memory) != 0)
                    result.ok = false;
                result.bytes.reset(buffer);
                result.size = size;
            } else {
                result.error = QStringLiteral("cannot buffer %1: %2").arg(quoted(files[i]), QString::fromLocal8Bit(std::strerror(errno)));
            }
            // Result and done flag become visible together; the slot is not touched by a worker
            // again.
            std::lock_guard lock(mutex);
            result.done = true;
            results[std::size_t(i)] = std::move(result);
            finished.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < workers; ++t)
        threads.emplace_back(work);

    bool allOk = true;
    for (Result &result : results) {
        {
            std::unique_lock lock(mutex);
            // The predicate also covers a file finished before the wait began. Later files that
            // are done early stay in memory until their turn.
            finished.wait(lock, [&result] { return result.done; });
        }
        // Needs no lock: once done is set, the entry belongs to this thread.
        if (result.size > 0 && std::fwrite(result.bytes.get(), 1, result.size, output) != result.size)
            allOk = false;
        if (!result.error.isEmpty())
            fail(result.error);
        if (!result.ok)
            allOk = false;
        result.bytes.reset();
    }
    // The workers use this function's locals by reference, so they must have ended before it
    // returns.
    for (std::thread &thread : threads)
        thread.join();
    return allOk;
}
