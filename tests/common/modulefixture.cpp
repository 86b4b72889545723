/*
 * Builds the bytes of a damaged copy of the built workbook module: the module file is read whole,
 * then cut short, replaced by text or changed in one byte of its build-id, as the ModuleCopy asks.
 * An empty result is a failure, with its reason put in why.
 */
#include "common/modulefixture.h"

#include "sheet/spreadsheet_modulefile.h"
#include "vt_paths.h"

#include <QFile>

namespace vttest {

QString builtModulePath() { return QStringLiteral(VT_BINARY_DIR "/vantrell-xlsx.so"); }

QByteArray moduleCopyBytes(const ModuleCopy &how, QString *why)
{
    if (how.kind == ModuleCopy::Text)
        return QByteArrayLiteral("not a library\n");
    QFile f(builtModulePath());
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return {};
    }
    QByteArray bytes = f.readAll();
    switch (how.kind) {
    case ModuleCopy::Cut:
        // A negative keep counts back from the size: a 1000-byte module with keep -10 keeps its
        // first 990 bytes.
        bytes.truncate(how.keep < 0 ? bytes.size() + how.keep : how.keep);
        break;
    case ModuleCopy::OtherBuild: {
        // Another build differs in its build-id above all: the same module
        // with one byte of that id changed.
        const std::string id = vt::xl::inspectModuleFile(QFile::encodeName(builtModulePath()).toStdString()).buildId;
        // The build-id comes as hex text; its raw bytes are looked for in the file, and the first
        // place they occur is the byte changed.
        const qsizetype at = bytes.indexOf(QByteArray::fromHex(QByteArray::fromStdString(id)));
        if (id.empty() || at < 0) {
            *why = QStringLiteral("the built module carries no build-id");
            return {};
        }
        bytes[at] = char(bytes[at] ^ 0x5a);
        break;
    }
    case ModuleCopy::Whole:
    case ModuleCopy::Text:
        break;
    }
    return bytes;
}

} // namespace vttest
