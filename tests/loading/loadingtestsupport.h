/*
 * Shared helpers for the loading tests: they shut out installed definitions, create repositories
 * on the test fixtures, reach the private data behind a handle and capture log messages.
 * isolateDataLocations() has to run before the first makeRepository().
 */
#pragma once

#include "definitiondata_p.h"
#include "repository.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace LoadingSupport
{
// Collects the library's log messages while it lives.
class LogCapture
{
public:
    // Use one capture at a time: the handler finds its object through a single static pointer,
    // which the destructor clears.
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    Q_DISABLE_COPY(LogCapture)

    QStringList take() { return std::exchange(m_messages, {}); }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages of other categories are dropped, not passed on, while a capture is alive.
        if (s_current && qstrcmp(context.category, "orvane.velloram") == 0) {
            s_current->m_messages.push_back(message);
        }
    }

    inline static LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

// Keeps definitions installed on the machine out of every repository.
inline void isolateDataLocations(const QTemporaryDir &emptyDir)
{
    // On failure this returns from the helper only, not from the calling test.
    QVERIFY(emptyDir.isValid());
    qputenv("XDG_DATA_DIRS", emptyDir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", emptyDir.path().toLocal8Bit());
}

// A repository that sees the fixtures of this folder.
inline std::unique_ptr<Velloram::Repository> makeRepository()
{
    auto repository = std::make_unique<Velloram::Repository>();
    repository->addCustomSearchPath(QStringLiteral(VELLORAM_TEST_DATA));
    return repository;
}

inline Velloram::DefinitionData *data(const Velloram::Definition &definition)
{
    return Velloram::DefinitionData::get(definition);
}
}
