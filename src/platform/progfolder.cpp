#include "platform/progfolder.h"

#include "platform/filesave.h"
#include "vt_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vt {

QString xdgFolder(const char *variable, const QString &fallback)
{
    // A relative path in an XDG folder variable is ignored, as other desktop
    // programs ignore it.
    const QString base = qEnvironmentVariable(variable);
    if (!base.isEmpty() && QDir::isAbsolutePath(base))
        return base;
    return QDir::homePath() + u'/' + fallback;
}

QString programFolder()
{
    QString dir = qEnvironmentVariable("VANTRELL_HOME");
    if (dir.isEmpty())
        dir = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/vantrell");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The share folder of an installed program, beside its bin folder; empty when
// the program runs from a build tree.
static QString installedShare()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vantrell");
    return QFileInfo(beside).isDir() ? QDir(beside).absolutePath() : QString();
}

QString resourcesFolder()
{
    if (const QString share = installedShare(); !share.isEmpty())
        return share;
    if (QFileInfo(QStringLiteral(VT_RESOURCES_DIR)).isDir())
        return QStringLiteral(VT_RESOURCES_DIR);
    return QStringLiteral(VT_INSTALL_DATA_DIR);
}

static void seedFrom(const QString &src, const QString &dst)
{
    QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(src).relativeFilePath(file);
        const QString target = dst + u'/' + rel;
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            replaceRegenerableFile(target, in.readAll(), in.permissions() | QFileDevice::WriteOwner);
    }
}

void seedProgramFolder()
{
    const QString dst = programFolder();
    const QString resources = resourcesFolder();
    seedFrom(resources, dst);
    // Files the build generates (the workbook template) live in the build
    // tree; an installed program has them in its share folder.
    if (resources == QStringLiteral(VT_RESOURCES_DIR) && QFileInfo(QStringLiteral(VT_GENERATED_DIR)).isDir())
        seedFrom(QStringLiteral(VT_GENERATED_DIR), dst);
}

} // namespace vt
