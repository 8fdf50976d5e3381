// Every file the program writes -- a design file, each export, the
// workshop drawing -- is replaced here, whole or not at all:
//
//   1. each new file is written beside its target under a hidden staging
//      name, every step checked: write, fsync, close;
//   2. only when all are staged is each target replaced, in one rename
//      step each, its old file kept under the staging name until every
//      target is in place and the folders are synced;
//   3. then the old files are removed; a failure at any step before that
//      puts every target already replaced back as it was and removes
//      every staged file.
//
// A replaced file keeps its permissions (and, where the system allows,
// its owner); a symbolic link is followed and the file it points to
// replaced, the link left as it is. SIGTERM, SIGHUP and SIGINT arriving
// during the writes are noted and acted on at the next step: before every
// target is in place they undo the replacement, after it they wait for
// the old files' removal; then they take their effect (by default ending
// the program), so an interrupted run leaves each target old or complete
// and no staging file. The messages name the file as the user gave it and the system's
// reason, never the staging name.
//
// Written with POSIX calls rather than QSaveFile: QSaveFile replaces one
// file at once and cannot keep the old file until others are in place,
// nor put it back; its staging name grows with the file's name, and some
// of its failures come back as "Unknown error".
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

// A file that cannot be read, used or written (a design file or an
// export). what() is the message the user is shown, UTF-8.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a message names a file: its name without the folder, in apostrophes.
QString QuotedFileName(const QString& path);

// The system's reason for an errno value, in the program's language (the
// C locale's texts: "No space left on device"), whatever the user's locale.
QString SystemReason(int error);

// A file to write: its path as the user gave it, and its whole contents.
struct TFileContents {
    QString path;
    QByteArray contents;
};

// Replaces every file of `files` as described above; a path given twice
// is written once, with its last contents. Throws EFileError
// "'x.s2p' cannot be written: No space left on device" naming the first
// file that failed; every target is then as it was.
void ReplaceFiles(const std::vector<TFileContents>& files);

inline void ReplaceFile(const QString& path, const QByteArray& contents) { ReplaceFiles({{path, contents}}); }
