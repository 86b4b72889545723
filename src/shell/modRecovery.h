// Recovery copies kept while a CFile has unsaved changes, so that a crash, a
// SIGKILL or a power cut loses at most the last few seconds of a capture.
//
// Each CFile's copy is plain text (UTF-8, CR LF line ends) in the program
// folder's "recovered" folder, recorded in the copy's settings section
// "Recovered" under "Live " and its file name; the next start names it as it
// names the copies written when the program is ended from outside.
//
// Cost. A change of the document only notes the lowest position it touched.
// A timer, at most every couple of seconds and only while changes are
// pending, reads the text from that position on (for shots: only the new
// lines) and hands it to one writer thread that appends it and syncs it to
// the disk; the receive path never waits on the disk. An edit above text
// already written rewrites from the last point written before the edit; a
// long rewrite goes to a side file renamed over the copy once complete, so
// the copy on disk is always whole. A large text is read in slices with the
// event loop running between them.
//
// A full disk. A write that fails is not lost: what was handed over after it
// is dropped, and the copy is cut back to the last point known whole and
// written again from there every couple of seconds until the disk takes it.
// The user is told once when a copy cannot be written and once when it is
// whole again; a run that ends before then leaves a record ("Incomplete "
// and the file name) so that the next start says the copy is incomplete.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace vt {

// The path of a new copy in folder of the CFile captioned `caption`: its
// base name, a space, `stamp` and `ending` (" (2)" and on before the ending
// while taken() says a path is taken). A base name too long for the whole to
// be a file name the system takes is cut, its start kept and "…" added, so
// that the copy still tells its CFile.
QString recoveryCopyPath(const QString &folder, const QString &caption, const QString &stamp, const QString &ending,
                         const std::function<bool(const QString &)> &taken);

// At start-up: a save rewritten in place that the last run did not finish
// is named in a box, with whether the file holds its old text whole or a
// part of each, and where the old and the new texts are.
void seeCutShortRewrites();

class RecoveryCopy : public QObject {
    Q_OBJECT
public:
    // name: the CFile's caption (the copy is named after it); changed: whether
    // it holds changes that are not saved.
    RecoveryCopy(QTextDocument *doc, std::function<QString()> name, std::function<bool()> changed,
                 QObject *parent = nullptr);
    // Removes the copy unless keep() was called.
    ~RecoveryCopy() override;

    // The copy's path; empty while there is none.
    QString path() const { return path_; }
    // The CFile was closed or its changes dropped: the copy and its record go.
    void discard();
    // The program ends without another copy of this text: brings the copy up
    // to the current text at once and leaves it, with its record, for the
    // next start.
    void keep();

    // Time between two writes while changes arrive, and between two attempts
    // while the copy cannot be written.
    static constexpr int kIntervalMs = 2000;
    // Document characters read in one go: a few milliseconds of work, so
    // that a large text is copied with the windows still answering.
    static constexpr int kSlice = 1 << 20;
    // Waits until the writer thread has done everything handed to it.
    static void waitWritten();
    // Whether path is the copy of a CFile open in this run (the start-up
    // notice leaves those alone).
    static bool isLive(const QString &path);

private:
    struct Health;
    void onChange(int from);
    void step();
    void reset();
    // Hands a disk job to the writer thread; posBefore: the document
    // position up to which the copy is whole should the job fail.
    void post(int posBefore, std::function<bool()> work);
    // Takes in what the writer thread found: a failed job rolls the copy back
    // to where it is whole, to be written again from there; the first
    // failure and the copy whole again are told to the user.
    void takeInFailure();
    void setWhole();
    void showTold();

    struct Mark {
        int pos;        // document position ...
        qint64 bytes;   // ... and the copy's size when the text up to it was written
    };

    QTextDocument *doc_;
    std::function<QString()> name_;
    std::function<bool()> changed_;
    QTimer timer_;
    QString path_;
    bool kept_ = false;
    bool rewriting_ = false;      // writing into the side file
    int dirtyFrom_ = 0;           // lowest position changed since the last write
    int written_ = 0;             // document text [0, written_) is in the copy
    qint64 bytes_ = 0;            // the size of the file being written
    std::vector<Mark> marks_{{0, 0}};
    std::shared_ptr<Health> health_; // shared with the writer thread's jobs
    int gen_ = 0;                    // generation of the jobs handed over now
    bool failing_ = false;           // the copy on disk lacks text it should hold
    QString tell_;                   // what the user is to be told next
};

} // namespace vt
