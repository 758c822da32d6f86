#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <sys/types.h>

// Standard output through a pager: what is written is held back until it is
// taller than the terminal, then the pager is started and gets all of it.
// Output that fits, or a pager that cannot be started, goes straight to
// standard output. When the pager quits early the run ends there, quietly.
class Pager
{
public:
    enum Mode { Auto, Always };

    // The command is split like a shell would split it, without running one.
    Pager(const QStringList &command, Mode mode);
    ~Pager();
    Pager(const Pager &) = delete;
    Pager &operator=(const Pager &) = delete;

    // Where the output goes; the stream stays valid until finish().
    FILE *stream() const { return m_stream; }
    // Writes what is held back, closes the pager's input and waits for it.
    // False when writing failed.
    bool finish();

    // $VELLORAM_PAGER, else $PAGER, else less -RFX; a bare "less" gets -RFX,
    // which it needs to show colours and to quit when the text fits, and a
    // less given other options gets -R unless they (or $LESS) have it.
    static QStringList command();

private:
    static ssize_t writeCookie(void *cookie, const char *data, size_t size);
    ssize_t write(const char *data, size_t size);
    void count(const char *data, size_t size);
    bool start();
    static bool writeAll(int fd, const char *data, size_t size);

    QStringList m_command;
    FILE *m_stream = nullptr;
    QByteArray m_held;
    int m_rows = 24;
    int m_columns = 80;
    int m_lines = 0;
    int m_column = 0;
    bool m_inEscape = false;
    bool m_direct = false;
    int m_pipe = -1;
    pid_t m_pid = -1;
    bool m_failed = false;
};
