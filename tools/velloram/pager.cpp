#include "pager.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
int sizeFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}
}

Pager::Pager(const QStringList &command, Mode mode)
    : m_command(command)
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
        m_rows = size.ws_row;
        m_columns = size.ws_col > 0 ? size.ws_col : 80;
    } else {
        m_rows = sizeFromEnvironment("LINES", 24);
        m_columns = sizeFromEnvironment("COLUMNS", 80);
    }
    cookie_io_functions_t functions{};
    functions.write = &Pager::writeCookie;
    m_stream = fopencookie(this, "w", functions);
    if (mode == Always && !start())
        m_direct = true;
}

Pager::~Pager()
{
    if (m_stream)
        finish();
}

QStringList Pager::command()
{
    QString text = qEnvironmentVariable("VELLORAM_PAGER");
    if (text.trimmed().isEmpty())
        text = qEnvironmentVariable("PAGER");
    QStringList words = QProcess::splitCommand(text);
    if (words.isEmpty())
        words = QStringList{QStringLiteral("less")};
    if (QFileInfo(words.first()).fileName() != QLatin1String("less"))
        return words;
    if (words.size() == 1) {
        words.append(QStringLiteral("-RFX"));
        return words;
    }
    // Without -R less shows the colours as escape sequences.
    const auto showsColour = [](const QString &word) {
        return (word.startsWith(u'-') && !word.startsWith(QLatin1String("--")) && word.contains(u'R'))
            || word.compare(QLatin1String("--RAW-CONTROL-CHARS"), Qt::CaseInsensitive) == 0;
    };
    if (std::none_of(words.cbegin() + 1, words.cend(), showsColour) && !qEnvironmentVariable("LESS").contains(u'R'))
        words.append(QStringLiteral("-R"));
    return words;
}

bool Pager::writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

ssize_t Pager::writeCookie(void *cookie, const char *data, size_t size)
{
    return static_cast<Pager *>(cookie)->write(data, size);
}

ssize_t Pager::write(const char *data, size_t size)
{
    if (m_pid > 0) {
        if (writeAll(m_pipe, data, size))
            return ssize_t(size);
        if (errno == EPIPE) {
            // The reader has quit: nothing more is wanted.
            ::close(m_pipe);
            waitpid(m_pid, nullptr, 0);
            ::_exit(0);
        }
        m_failed = true;
        return -1;
    }
    if (m_direct) {
        if (writeAll(STDOUT_FILENO, data, size))
            return ssize_t(size);
        m_failed = true;
        return -1;
    }
    m_held.append(data, qsizetype(size));
    count(data, size);
    if (m_lines >= m_rows) {
        if (!start())
            m_direct = true;
        const QByteArray held = std::exchange(m_held, QByteArray());
        return write(held.constData(), size_t(held.size())) < 0 ? -1 : ssize_t(size);
    }
    return ssize_t(size);
}

// Terminal lines the text takes: line feeds, and lines wrapped at the
// terminal's width; escape sequences and UTF-8 continuation bytes take no
// column.
void Pager::count(const char *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (m_inEscape) {
            if (c >= 0x40 && c <= 0x7e && c != '[')
                m_inEscape = false;
            continue;
        }
        if (c == 0x1b) {
            m_inEscape = true;
        } else if (c == '\n') {
            ++m_lines;
            m_column = 0;
        } else if (c >= 0x20 && (c & 0xc0) != 0x80) {
            if (++m_column > m_columns) {
                ++m_lines;
                m_column = 1;
            }
        }
    }
}

bool Pager::start()
{
    if (m_command.isEmpty())
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<QByteArray> storage;
    for (const QString &word : std::as_const(m_command))
        storage.push_back(word.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : storage)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (error != 0) {
        ::close(fds[1]);
        const QString message = QStringLiteral("velloram: cannot start the pager '%1': %2; writing directly\n")
                                    .arg(m_command.first(), QString::fromLocal8Bit(std::strerror(error)));
        const QByteArray bytes = message.toUtf8();
        writeAll(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
        return false;
    }
    m_pid = pid;
    m_pipe = fds[1];
    // The pager owns the terminal now: a broken pipe means it quit, and
    // interrupting is its business (less stops reading, then the user quits).
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    return true;
}

bool Pager::finish()
{
    if (!m_stream)
        return !m_failed;
    std::fflush(m_stream);
    if (m_pid <= 0 && !m_held.isEmpty()) {
        if (!writeAll(STDOUT_FILENO, m_held.constData(), size_t(m_held.size())))
            m_failed = true;
        m_held.clear();
    }
    std::fclose(m_stream);
    m_stream = nullptr;
    if (m_pid > 0) {
        ::close(m_pipe);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    return !m_failed;
}
