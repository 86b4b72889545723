// Reading and writing the rich-text box's whole text: RTF and plain-text
// files, RTF strings of the text or the selection, and the large file read
// in steps that keep the windows going.
#include "platform/richtext.h"
#include "platform/richtext_parts.h"

#include "platform/errors.h"
#include "platform/filesave.h"
#include "platform/longwork.h"
#include "platform/rtfmodel.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"
#include "platform/timers.h"
#include "platform/waiting.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace vt {

namespace {

constexpr qint64 kMaxFileBytes = qint64(512) << 20;
// From this size on a load given a progress report goes in steps.
constexpr qint64 kSteppedLoadBytes = qint64(1) << 20;

using Encoding = RichTextBox::PlainForm::Encoding;

QString lineEndName(const QString &end)
{
    return end == QStringLiteral("\r\n") ? QStringLiteral("CR LF") : end == QStringLiteral("\n") ? QStringLiteral("LF")
                                                                                               : QStringLiteral("CR");
}

// How the text `s` read from a plain-text file ends its lines (`form`
// receives its first line end: the one a save writes everywhere), and what a
// plain-text save cannot give back of it, in the box's terms: every line end
// becomes that one, and the characters the box does not keep are changed or
// left out (see plainModel). One sentence per kind, for the user.
void notePlainForm(const QString &s, RichTextBox::PlainForm *form)
{
    bool crlf = false, lf = false, cr = false, nul = false, breaks = false, dropped = false;
    QString first;
    const QChar *c = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (c[i].unicode()) {
        case u'\r':
            if (i + 1 < n && c[i + 1] == u'\n') {
                crlf = true;
                ++i;
                if (first.isEmpty())
                    first = QStringLiteral("\r\n");
            } else {
                cr = true;
                if (first.isEmpty())
                    first = QStringLiteral("\r");
            }
            break;
        case u'\n':
            lf = true;
            if (first.isEmpty())
                first = QStringLiteral("\n");
            break;
        case 0: nul = true; break;
        // A line break within a line, and the marks the text box sets where a
        // frame begins and ends, which it gives back as paragraph ends.
        case u'\v':
        case 0x2028:
        case 0xFDD0:
        case 0xFDD1: breaks = true; break;
        case 0x2029:
        case 0xFFFC: dropped = true; break;
        default: break;
        }
    }
    form->lineEnd = first.isEmpty() ? RichTextBox::PlainForm().lineEnd : first;
    QStringList &lines = form->unkept;
    lines.clear();
    if (int(crlf) + int(lf) + int(cr) > 1) {
        QStringList kinds;
        for (const auto &[seen, end] : {std::pair{crlf, "\r\n"}, std::pair{lf, "\n"}, std::pair{cr, "\r"}})
            if (seen)
                kinds << lineEndName(QString::fromLatin1(end));
        lines << QStringLiteral("Its lines ended in more than one way (") + kinds.join(QStringLiteral(", "))
                + QStringLiteral("); every line now ends in ") + lineEndName(form->lineEnd) + u'.';
    }
    if (nul)
        lines << QStringLiteral("It held NUL characters (zero bytes); they were left out.");
    if (breaks)
        lines << QStringLiteral("It held line breaks within a line (a vertical tab, U+2028, U+FDD0 or U+FDD1); they "
                                "were saved as line ends.");
    if (dropped)
        lines << QStringLiteral("It held paragraph separators (U+2029) or object marks (U+FFFC); they were left out.");
}

// Plain files: UTF-16 when they begin with its byte order mark (what Windows
// editors save as "Unicode"), UTF-8 when they are valid UTF-8, else code
// page 1252. `form` receives how the file is written, so that a save can write
// it the same way.
QString decodePlain(const QByteArray &bytes, RichTextBox::PlainForm *form)
{
    QString s;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool le = bytes.startsWith("\xFF\xFE");
        form->encoding = le ? Encoding::Utf16LE : Encoding::Utf16BE;
        form->bom = true;
        // The mark is taken off here; a second one is text, kept as such.
        QStringDecoder utf16(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        s = utf16(bytes.mid(2));
    } else {
        // As in UTF-16, a second mark after the first is text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        s = utf8(bom ? bytes.mid(3) : bytes);
        form->encoding = utf8.hasError() ? Encoding::Cp1252 : Encoding::Utf8;
        form->bom = bom && form->encoding == Encoding::Utf8;
        if (form->encoding == Encoding::Cp1252)
            s = rtf::cp1252Text(bytes);
    }
    notePlainForm(s, form);
    // The decoder stands U+FFFD in for an odd last byte.
    if ((form->encoding == Encoding::Utf16LE || form->encoding == Encoding::Utf16BE) && bytes.size() % 2 != 0)
        form->unkept << QStringLiteral("Its last byte was half of a UTF-16 character; the replacement character U+FFFD "
                                       "stands in its place.");
    return s;
}

// The text in the form it was read in; UTF-8 in place of code page 1252 when
// the text holds a character that has no byte there (`form` then says so).
QByteArray encodePlain(const QString &text, RichTextBox::PlainForm *form)
{
    switch (form->encoding) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool le = form->encoding == Encoding::Utf16LE;
        QStringEncoder utf16(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return (le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(utf16(text));
    }
    case Encoding::Cp1252:
        if (std::optional<QByteArray> bytes = rtf::cp1252Bytes(text))
            return *bytes;
        form->encoding = Encoding::Utf8;
        form->bom = false;
        break;
    case Encoding::Utf8:
        break;
    }
    return (form->bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

} // namespace

namespace richtext {

rtf::Document plainModel(const QString &text, const rtf::CharFormat &f, const std::atomic<bool> *cancel)
{
    rtf::Document m;
    rtf::Paragraph p;
    p.endFormat = f;
    auto finish = [&](QString line) {
        rtf::Paragraph q = p;
        line.replace(QChar('\v'), QChar::LineSeparator);
        line.remove(QChar::ParagraphSeparator);
        line.remove(QChar(0));
        if (!line.isEmpty())
            q.runs.push_back(rtf::Run{f, line, {}, 0, 0});
        m.paragraphs.push_back(std::move(q));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar('\r') || c == QChar('\n')) {
            // A cancelled read gives up within a few thousand lines; what it
            // made is thrown away.
            if (cancel && m.paragraphs.size() % 4096 == 0 && *cancel)
                return m;
            finish(text.mid(start, i - start));
            if (c == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
                ++i;
            start = i + 1;
        }
    }
    finish(text.mid(start));
    return m;
}

} // namespace richtext

QByteArray RichTextBox::TextRTF() const
{
    flushHeld();
    return rtf::writeRtf(rtf::modelFromDocument(document()), document()->defaultFont().family());
}

void RichTextBox::SetTextRTF(const QByteArray &rtf)
{
    replaceDocument(rtf, true);
}

QByteArray RichTextBox::SelRTF() const
{
    flushHeld();
    const QTextCursor c = textCursor();
    return rtf::writeRtf(rtf::modelFromDocument(document(), c.selectionStart(), c.selectionEnd()),
                         document()->defaultFont().family());
}

void RichTextBox::SetSelRTF(const QByteArray &rtf)
{
    flushHeld();
    if (!rtf::looksLikeRtf(rtf))
        vt::raise(321);
    QTextCursor c = textCursor();
    rtf::insertModel(c, rtf::readRtf(rtf).document);
    setTextCursor(c);
}

void RichTextBox::replaceDocument(const QByteArray &bytes, bool rich)
{
    flushHeld();
    rtf::Document model;
    loadSkipped_.clear();
    std::optional<PlainForm> form;
    if (rich) {
        if (!rtf::looksLikeRtf(bytes))
            vt::raise(321);
        rtf::ReadResult read = rtf::readRtf(bytes);
        model = std::move(read.document);
        loadSkipped_ = read.skipped.describe();
    } else {
        form.emplace();
        model = richtext::plainModel(decodePlain(bytes, &*form),
                                     rtf::fromQt(QTextCharFormat(), document()->defaultFont()));
    }
    keepPaged();
    rtf::fillDocument(document(), model);
    if (form)
        plainForm_ = *form;
    document()->clearUndoRedoStacks();
    setTextCursor(QTextCursor(document()));
}

FileStamp RichTextBox::LoadFile(const QString &path, int fileType, const LoadProgress &progress)
{
    if (fileType != rtfRTF && fileType != rtfText)
        vt::raise(380);
    const QFileInfo info(path);
    if (!info.exists())
        vt::raise(53);
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        vt::raise(75);
    // The file as it was before a byte of it was read: one written while it
    // is being read counts as changed after it.
    const FileStamp stamp = fileStamp(f.handle());
    if (f.size() > kMaxFileBytes)
        vt::raise(7);
    QByteArray bytes = f.readAll();
    if (progress && bytes.size() >= kSteppedLoadBytes)
        replaceDocumentInSteps(std::move(bytes), fileType == rtfRTF, progress);
    else
        replaceDocument(bytes, fileType == rtfRTF);
    if (fileType == rtfRTF)
        plainForm_ = PlainForm();
    return stamp;
}

namespace {

// A read of a whole file into the model on a thread of the pool. The job is
// shared with the thread: the thread leaves its outcome in it, and the caller
// gives the read up through `cancel`.
struct ReadJob {
    QByteArray bytes;
    bool rich = true;
    rtf::CharFormat plainFormat;
    RichTextBox::PlainForm plainForm;
    std::atomic<bool> cancel{false};
    // Written by the thread, read once the read has finished.
    rtf::Document model;
    QStringList skipped;
    std::exception_ptr failure;
};

void readJob(ReadJob &job)
{
    try {
        if (job.rich) {
            rtf::ReadResult read = rtf::readRtf(job.bytes, &job.cancel);
            job.model = std::move(read.document);
            job.skipped = read.skipped.describe();
        } else {
            job.model = richtext::plainModel(decodePlain(job.bytes, &job.plainForm), job.plainFormat, &job.cancel);
        }
    } catch (...) {
        job.failure = std::current_exception();
    }
    job.bytes = QByteArray();
}

} // namespace

void RichTextBox::replaceDocumentInSteps(QByteArray bytes, bool rich, const LoadProgress &progress)
{
    if (rich && !rtf::looksLikeRtf(bytes))
        vt::raise(321);
    // Reading the file into the model needs no widget: it runs on a thread of
    // the pool while this one keeps the windows going. However this call ends
    // (read, cancelled, failed), the read has ended before it returns: a
    // cancelled one stops within a few thousand bytes or lines, and nothing
    // of it outlives the box or the program.
    auto job = std::make_shared<ReadJob>();
    job->bytes = std::move(bytes);
    job->rich = rich;
    job->plainFormat = rtf::fromQt(QTextCharFormat(), document()->defaultFont());
    longwork::backgroundStarted();
    QFutureWatcher<void> watcher;
    watcher.setFuture(QtConcurrent::run([job] {
        readJob(*job);
        longwork::backgroundEnded();
    }));
    struct StopRead {
        ReadJob &job;
        QFutureWatcher<void> &watcher;
        ~StopRead()
        {
            job.cancel = true;
            watcher.waitForFinished();
        }
    } stopRead{*job, watcher};

    auto cancelled = [&] {
        document()->clear();
        vt::raise(32755);
    };
    // The read's progress is not known from outside: it counts as the first
    // quarter, creeping on with the time so that the user sees the work go on.
    const int64_t readStart = monoMs();
    const waiting::End read = waiting::until({
        .done = [&] { return watcher.isFinished(); },
        .aborted = [&] { return !progress(int(std::min<int64_t>((monoMs() - readStart) / 50, 24))); },
    });
    if (read != waiting::End::Done)
        cancelled();
    if (job->failure)
        std::rethrow_exception(job->failure);
    loadSkipped_ = job->skipped;

    const size_t total = std::max<size_t>(job->model.paragraphs.size(), 1);
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    keepPaged();
    const bool whole = rtf::fillDocument(document(), job->model, 100, [&](size_t done) {
        const bool goOn = progress(25 + int(75.0 * double(done) / double(total)));
        waiting::turn();
        keepPaged(); // whatever ran may have laid the box out afresh
        return goOn;
    });
    document()->setUndoRedoEnabled(undo);
    if (!whole)
        cancelled();
    if (!rich)
        plainForm_ = job->plainForm;
    setTextCursor(QTextCursor(document()));
}

FileStamp RichTextBox::SaveFile(const QString &path, int fileType)
{
    flushHeld();
    if (fileType != rtfRTF && fileType != rtfText)
        vt::raise(380);
    if (fileType == rtfRTF)
        return vt::writeWholeFile(path, TextRTF());
    QString t = Text();
    t.replace(QChar('\v'), QStringLiteral("\r\n"));
    t.remove(QChar::ObjectReplacementCharacter);
    if (plainForm_.lineEnd != QStringLiteral("\r\n"))
        t.replace(QStringLiteral("\r\n"), plainForm_.lineEnd);
    PlainForm written = plainForm_;
    const FileStamp stamp = vt::writeWholeFile(path, encodePlain(t, &written));
    // The file is now in this form, all of it as the box holds it: the next
    // save keeps it so.
    written.unkept.clear();
    plainForm_ = written;
    return stamp;
}

} // namespace vt
