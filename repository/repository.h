/*
 * Offers lookups over a set of definitions and themes that stays fixed between reloads.
 * Construction loads the set; reload() and addCustomSearchPath() rebuild it, bracketed by
 * aboutToReload() and reloaded(). Results are returned by value, and a failed lookup gives a
 * default-constructed object.
 */
#pragma once

#include <Velloram/definition.h>
#include <Velloram/theme.h>
#include <Velloram/velloram_export.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// These macros keep the forward declaration correct when Qt itself is built inside a namespace.
QT_BEGIN_NAMESPACE
class QPalette;
QT_END_NAMESPACE

namespace Velloram
{
class RepositoryPrivate;

// Finds every definition and theme it can reach and answers lookups.
class VELLORAM_EXPORT Repository : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Velloram::Definition> definitions READ definitions NOTIFY reloaded)
    Q_PROPERTY(QList<Velloram::Theme> themes READ themes NOTIFY reloaded)
public:
    enum DefaultTheme { LightTheme = 0, DarkTheme = 1 };
    Q_ENUM(DefaultTheme)

    Repository();
    ~Repository() override;

    Q_INVOKABLE Velloram::Definition definitionForName(const QString &defName) const;
    Q_INVOKABLE Velloram::Definition definitionForFileName(const QString &fileName) const;
    // Sorted by descending priority; empty when nothing matches.
    Q_INVOKABLE QList<Velloram::Definition> definitionsForFileName(const QString &fileName) const;
    Q_INVOKABLE Velloram::Definition definitionForMimeType(const QString &mimeType) const;
    Q_INVOKABLE QList<Velloram::Definition> definitionsForMimeType(const QString &mimeType) const;
    Q_INVOKABLE QList<Velloram::Definition> definitions() const;
    Q_INVOKABLE QList<Velloram::Theme> themes() const;
    Q_INVOKABLE Velloram::Theme theme(const QString &themeName) const;
    Q_INVOKABLE Velloram::Theme defaultTheme(DefaultTheme t = LightTheme) const;
    // Not invokable, so unlike the lookups above it is reachable from C++ only.
    Theme themeForPalette(const QPalette &palette) const;

    void reload();
    void addCustomSearchPath(const QString &path);
    QStringList customSearchPaths() const;

Q_SIGNALS:
    // At this point the old definitions are still loaded; by reloaded() the new ones are in place.
    void aboutToReload();
    void reloaded();

private:
    Q_DISABLE_COPY(Repository)
    friend class RepositoryPrivate;
    std::unique_ptr<RepositoryPrivate> d;
};
}
