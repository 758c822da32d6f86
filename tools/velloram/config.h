#pragma once

#include <QString>
#include <QStringList>

// $VELLORAM_CONFIG_PATH, else $XDG_CONFIG_HOME/velloram/config (with
// ~/.config for an unset XDG_CONFIG_HOME).
QString configFilePath();

// The options of the configuration file, one a line: "--theme GitHub Dark",
// "-f ansi", "--paging=never"; the rest of a line after the option is its
// value, quotes around it dropped. Blank lines and lines starting with "#"
// are skipped. A missing file holds no options; lines that are not options
// are left out and described in warnings.
QStringList configArguments(const QString &path, QStringList *warnings);
