#pragma once

#include <QMessageLogContext>
#include <QStringList>
#include "xmlreader_p.h"

namespace Velloram::TestHelpers
{
// Collects the library's log messages for as long as it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    Q_DISABLE_COPY(LogCapture)

    QStringList messages() const { return s_messages; }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "orvane.velloram") == 0)
            s_messages.append(message);
    }

    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Leaves the reader on the first start tag of that name.
inline bool advanceTo(XmlReader &reader, QStringView element)
{
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return true;
    }
    return false;
}
}
