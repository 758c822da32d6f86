// velloram-demo [--syntax-path DIR] FILE
// Highlights FILE with the definition that fits its name and prints one line
// per run: "line offset length format-name" (lines count from 1, offsets and
// lengths in UTF-16 code units, "-" for text without a format).

#include <Velloram/abstracthighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/format.h>
#include <Velloram/repository.h>
#include <Velloram/state.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace
{
// Prints the runs of a text as a highlighter reports them. highlightText() feeds the lines in one
// by one, and applyFormat() writes one output line for each call it gets, so results go straight
// to the stream and nothing is stored.
class RunPrinter : public Velloram::AbstractHighlighter
{
public:
    explicit RunPrinter(QTextStream &out)
        : m_out(out)
    {
    }

    // "a\nb\n" gives the lines "a" and "b", while "a\n\nb" keeps its empty middle line, which
    // still counts and is still highlighted. An empty text, or a lone line break, prints nothing.
    void highlightText(QStringView text)
    {
        // A final line break ends the last line; it does not start a new one.
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (text.isEmpty())
            return;
        // A fresh state for each call, so no context left open by an earlier text leaks into this
        // one.
        Velloram::State state;
        m_line = 0;
        for (QStringView line : text.tokenize(u'\n')) {
            ++m_line;
            // With CRLF line ends the split at the line feed leaves the carriage return on the
            // line; it must go before the rules see the line.
            if (line.endsWith(u'\r'))
                line.chop(1);
            // The state after one line is the start of the next. Without handing it on, a comment
            // or string that spans lines would be lost at each line end.
            state = highlightLine(line, state);
        }
    }

protected:
    // The arguments carry no line number, so this relies on highlightText() having set m_line
    // before it calls highlightLine().
    void applyFormat(int offset, int length, const Velloram::Format &format) override
    {
        m_out << m_line << ' ' << offset << ' ' << length << ' '
              << (format.isValid() ? format.name() : QStringLiteral("-")) << '\n';
    }

private:
    // Held by reference: the stream must outlive the printer, and flushing it is left to the
    // caller.
    QTextStream &m_out;
    int m_line = 0;
};

int usageError(const QString &message)
{
    QTextStream err(stderr);
    // An empty message prints the usage line alone, as when no FILE was given.
    if (!message.isEmpty())
        err << "velloram-demo: " << message << '\n';
    err << "usage: velloram-demo [--syntax-path DIR] FILE\n";
    return 2;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velloram-demo"));

    QCommandLineParser parser;
    const QCommandLineOption syntaxPath(
        QStringLiteral("syntax-path"),
        QStringLiteral("Also read definitions from DIR/syntax (and themes from DIR/themes)."),
        QStringLiteral("DIR"));
    parser.addOption(syntaxPath);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to highlight."));
    // parse() leaves the error handling to this code, where process() would print its own message
    // and exit. This way a bad command line returns 2, apart from the 1 used for failures on the
    // file.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return usageError(files.isEmpty() ? QString() : QStringLiteral("expected exactly one FILE"));
    const QString fileName = files.constFirst();

    QTextStream err(stderr);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "velloram-demo: cannot open " << fileName << ": " << file.errorString() << '\n';
        return 1;
    }
    const QString text = QString::fromUtf8(file.readAll());

    Velloram::Repository repository;
    for (const QString &path : parser.values(syntaxPath))
        repository.addCustomSearchPath(path);
    const Velloram::Definition definition = repository.definitionForFileName(fileName);
    if (!definition.isValid()) {
        err << "velloram-demo: no syntax definition matches " << fileName << '\n';
        return 1;
    }

    QTextStream out(stdout);
    RunPrinter printer(out);
    printer.setDefinition(definition);
    printer.highlightText(text);
    // The stream buffers its output, so a failed write may show up only here. The status is
    // therefore read after the flush.
    out.flush();
    return out.status() == QTextStream::Ok ? 0 : 1;
}
