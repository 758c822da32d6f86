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

/// Finds every definition and theme it can reach and answers lookups.
///
/// The constructor reads the metadata of the built-in definitions and themes,
/// those in the platform's data directories ("vellodata/syntax",
/// "vellodata/themes") and those in custom search paths. One definition and one
/// theme is kept per name, the highest version or revision winning. The
/// repository owns the definitions and themes; handles held elsewhere share them
/// and become invalid when the repository reloads or is destroyed.
///
/// A repository, its definitions and themes, and every highlighter that uses them
/// must be used from one thread at a time.
class VELLORAM_EXPORT Repository : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Velloram::Definition> definitions READ definitions NOTIFY reloaded)
    Q_PROPERTY(QList<Velloram::Theme> themes READ themes NOTIFY reloaded)
public:
    /// The built-in themes defaultTheme() gives.
    enum DefaultTheme { LightTheme = 0, DarkTheme = 1 };
    Q_ENUM(DefaultTheme)

    /// Constructs a repository and reads the metadata of every definition and theme it can reach. Files that cannot be read are reported to the "orvane.velloram" logging category and left out.
    Repository();
    /// Destroys the repository. Definitions held elsewhere become invalid but still answer their metadata; themes held elsewhere keep working.
    ~Repository() override;

    /// The definition named \a defName, or with it among its alternative names, compared without regard to case; an invalid Definition when there is none.
    Q_INVOKABLE Velloram::Definition definitionForName(const QString &defName) const;
    /// The best definition for \a fileName: the one of highest priority among those whose extensions() match the name without its directory. An invalid Definition when none matches.
    Q_INVOKABLE Velloram::Definition definitionForFileName(const QString &fileName) const;
    /// Every definition whose extensions() match \a fileName, highest priority first; empty when none does.
    Q_INVOKABLE QList<Velloram::Definition> definitionsForFileName(const QString &fileName) const;
    /// The highest-priority definition that lists exactly \a mimeType; an invalid Definition when none does.
    Q_INVOKABLE Velloram::Definition definitionForMimeType(const QString &mimeType) const;
    /// Every definition that lists exactly \a mimeType, highest priority first; empty when none does.
    Q_INVOKABLE QList<Velloram::Definition> definitionsForMimeType(const QString &mimeType) const;
    /// Every definition, hidden ones included, sorted for menus: by translated section, then translated name, ignoring case.
    Q_INVOKABLE QList<Velloram::Definition> definitions() const;
    /// Every theme, sorted by name (case-sensitive).
    Q_INVOKABLE QList<Velloram::Theme> themes() const;
    /// The theme named \a themeName, compared exactly; an invalid Theme when there is none.
    Q_INVOKABLE Velloram::Theme theme(const QString &themeName) const;
    /// The default theme for \a t: "Solvene Dark" for DarkTheme, otherwise "Solvene Light".
    Q_INVOKABLE Velloram::Theme defaultTheme(DefaultTheme t = LightTheme) const;
    /// A theme that suits \a palette: the first whose background is the palette's base colour, preferring one whose selection colour is also the palette's highlight; failing that, the dark default theme for a dark base colour and the light one otherwise. Reads the theme files it walks past.
    Theme themeForPalette(const QPalette &palette) const;

    /// Forgets every definition and theme and reads them all again. Emits aboutToReload() before and reloaded() after; definitions and themes held elsewhere become invalid, and highlighters look their definitions up again by name.
    void reload();
    /// Also reads definitions from \a path/syntax and themes from \a path/themes, and reloads.
    void addCustomSearchPath(const QString &path);
    /// The paths given to addCustomSearchPath(), in that order.
    QStringList customSearchPaths() const;

Q_SIGNALS:
    /// Emitted by reload() before anything is forgotten.
    void aboutToReload();
    /// Emitted by reload() when the definitions and themes have been read again.
    void reloaded();

private:
    Q_DISABLE_COPY(Repository)
    friend class RepositoryPrivate;
    std::unique_ptr<RepositoryPrivate> d;
};
}
