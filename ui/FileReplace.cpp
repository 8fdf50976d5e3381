#include "FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void CannotWrite(const QString& path, const QString& reason)
{
    throw EFileError((QuotedFileName(path) + QStringLiteral(" cannot be written: ") + reason).toStdString());
}

// --- the signals that end a run -------------------------------------------

volatile std::sig_atomic_t interruption = 0;

extern "C" void NoteInterruption(int signal) { interruption = signal; }

// Thrown at the next step after a signal has been noted.
struct TInterrupted {};

// While one exists, SIGTERM, SIGHUP and SIGINT only note that they came
// (a signal the program ignores, as under nohup, stays ignored). When it
// ends, the handlers are as before and a noted signal is raised again, so
// it takes the effect it would have had (by default, ending the program).
class TInterruptionGuard {
public:
    TInterruptionGuard()
    {
        interruption = 0;
        struct sigaction noting {};
        noting.sa_handler = NoteInterruption;
        sigemptyset(&noting.sa_mask);
        noting.sa_flags = SA_RESTART;  // a write or fsync goes on; the steps check
        for (std::size_t i = 0; i < std::size(Signals); ++i) {
            sigaction(Signals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler != SIG_IGN && sigaction(Signals[i], &noting, nullptr) == 0;
        }
    }
    ~TInterruptionGuard()
    {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            if (installed_[i])
                sigaction(Signals[i], &previous_[i], nullptr);
        if (interruption != 0)
            std::raise(interruption);
    }
    TInterruptionGuard(const TInterruptionGuard&) = delete;
    TInterruptionGuard& operator=(const TInterruptionGuard&) = delete;

    static void Check()
    {
        if (interruption != 0)
            throw TInterrupted{};
    }

private:
    static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction previous_[std::size(Signals)] {};
    bool installed_[std::size(Signals)] {};
};

// --- paths --------------------------------------------------------------

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The file a path names once symbolic links in its last part are followed
// (as an editor saves through a link); a link to nowhere names the file
// it would point to. 0 or the system's error (ELOOP after as many links
// as the kernel follows).
int FollowLinks(QByteArray& path)
{
    constexpr int MostLinks = 40;  // Linux's limit in one path look-up
    for (int hop = 0; hop <= MostLinks; ++hop) {
        struct stat status {};
        if (lstat(path.constData(), &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
        char target[PATH_MAX + 1];
        const ssize_t length = readlink(path.constData(), target, PATH_MAX);
        if (length < 0)
            return errno;
        const QByteArray linked(target, length);
        path = linked.startsWith('/') ? linked : FolderOf(path) + '/' + linked;
    }
    return ELOOP;
}

// A staging name in `folder`: hidden, short whatever the target's name,
// and made unique by its random part (O_EXCL).
QByteArray StagingName(const QByteArray& folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + "/.combline-";
    for (int i = 0; i < 8; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// 0, or the system's error. A file system that cannot sync a folder
// (EINVAL) has nothing to sync.
int SyncFolder(const QByteArray& folder)
{
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return error;
}

// --- the replacement ------------------------------------------------------

struct TTarget {
    QString given;        // as the user named it, for the messages
    QByteArray file;      // the file replaced, links followed
    QByteArray contents;
    bool existed = false;
    struct stat old {};
    QByteArray staged;    // the new file, until it replaces the target
    QByteArray kept;      // the old file, once the target is replaced
    bool replaced = false;
};

class TReplacement {
public:
    explicit TReplacement(const std::vector<TFileContents>& files)
    {
        for (const TFileContents& file : files) {
            TTarget target;
            target.given = file.path;
            target.file = QFile::encodeName(file.path);
            target.contents = file.contents;
            if (const int error = FollowLinks(target.file))
                CannotWrite(target.given, SystemReason(error));
            const auto same = std::find_if(targets_.begin(), targets_.end(),
                                           [&target](const TTarget& t) { return t.file == target.file; });
            if (same != targets_.end())
                targets_.erase(same);
            targets_.push_back(std::move(target));
        }
    }

    // Puts every target back as it was and removes every staged file,
    // unless Commit() was reached.
    ~TReplacement()
    {
        if (committed_)
            return;
        for (auto target = targets_.rbegin(); target != targets_.rend(); ++target) {
            if (target->replaced) {
                if (!target->kept.isEmpty())
                    std::rename(target->kept.constData(), target->file.constData());
                else if (!target->existed)
                    unlink(target->file.constData());
            } else if (!target->staged.isEmpty()) {
                unlink(target->staged.constData());
            }
        }
        for (const QByteArray& folder : folders())
            SyncFolder(folder);
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    void Stage()
    {
        for (TTarget& target : targets_)
            stage(target);
    }

    void Replace()
    {
        for (TTarget& target : targets_)
            replace(target);
        for (const QByteArray& folder : folders()) {
            TInterruptionGuard::Check();
            if (const int error = SyncFolder(folder))
                CannotWrite(targetIn(folder).given, SystemReason(error));
        }
        TInterruptionGuard::Check();
    }

    // Every target is new: the old files go.
    void Commit()
    {
        committed_ = true;
        for (const TTarget& target : targets_)
            if (!target.kept.isEmpty())
                unlink(target.kept.constData());
    }

private:
    void stage(TTarget& target)
    {
        TInterruptionGuard::Check();
        if (lstat(target.file.constData(), &target.old) == 0) {
            if (S_ISDIR(target.old.st_mode))
                CannotWrite(target.given, QStringLiteral("it is a folder"));
            if (!S_ISREG(target.old.st_mode))
                CannotWrite(target.given, QStringLiteral("it is not a regular file"));
            target.existed = true;
        } else if (errno != ENOENT) {
            CannotWrite(target.given, SystemReason(errno));
        }

        const QByteArray folder = FolderOf(target.file);
        TDescriptor staged;
        for (int attempt = 0; staged.fd < 0 && attempt < 100; ++attempt) {
            const QByteArray name = StagingName(folder);
            staged.fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (staged.fd >= 0)
                target.staged = name;
            else if (errno != EEXIST)
                CannotWrite(target.given, SystemReason(errno));
        }
        if (staged.fd < 0)
            CannotWrite(target.given, SystemReason(EEXIST));

        if (const int error = writeWhole(staged.fd, target))
            CannotWrite(target.given, SystemReason(error));
        if (const int error = staged.Close())
            CannotWrite(target.given, SystemReason(error));
    }

    // A file descriptor closed however the staging ends.
    struct TDescriptor {
        int fd = -1;
        ~TDescriptor() { Close(); }
        int Close()
        {
            const int error = fd >= 0 && close(fd) != 0 ? errno : 0;
            fd = -1;
            return error;
        }
    };

    // 0, or the error of the step that failed.
    static int writeWhole(int fd, const TTarget& target)
    {
        if (target.existed) {
            if (fchmod(fd, target.old.st_mode & 07777) != 0)
                return errno;
            // Only root may give a file away; anyone else keeps the file
            // as their own, as an editor does.
            if ((target.old.st_uid != geteuid() || target.old.st_gid != getegid()) &&
                fchown(fd, target.old.st_uid, target.old.st_gid) != 0 && errno != EPERM)
                return errno;
        }
        constexpr qsizetype Chunk = 1 << 20;  // a signal is noticed between chunks
        for (qsizetype done = 0; done < target.contents.size();) {
            TInterruptionGuard::Check();
            const ssize_t written =
                write(fd, target.contents.constData() + done, std::size_t(std::min(Chunk, target.contents.size() - done)));
            if (written < 0)
                return errno;
            done += written;
        }
        TInterruptionGuard::Check();
        return fsync(fd) == 0 ? 0 : errno;
    }

    void replace(TTarget& target)
    {
        TInterruptionGuard::Check();
        if (target.existed) {
            // Swapped in one step: the target is the new file and the
            // staging name holds the old one, to be put back if need be.
            if (renameat2(AT_FDCWD, target.staged.constData(), AT_FDCWD, target.file.constData(), RENAME_EXCHANGE) == 0) {
                target.kept = target.staged;
                target.replaced = true;
                return;
            }
            if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
                CannotWrite(target.given, SystemReason(errno));
            // A file system that cannot swap: the old file kept by a
            // second name (a hard link), then the new one renamed over it.
            if (errno == EINVAL || errno == ENOSYS)
                keepByLink(target);
            else
                target.existed = false;  // removed since it was staged
        }
        if (std::rename(target.staged.constData(), target.file.constData()) != 0)
            CannotWrite(target.given, SystemReason(errno));
        target.replaced = true;
    }

    static void keepByLink(TTarget& target)
    {
        const QByteArray folder = FolderOf(target.file);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = StagingName(folder);
            if (link(target.file.constData(), name.constData()) == 0) {
                target.kept = name;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        // Nor hard links (FAT): the old file cannot be kept, and a
        // failure after this replacement leaves the new one.
    }

    std::vector<QByteArray> folders() const
    {
        std::vector<QByteArray> found;
        for (const TTarget& target : targets_)
            if (std::find(found.begin(), found.end(), FolderOf(target.file)) == found.end())
                found.push_back(FolderOf(target.file));
        return found;
    }

    const TTarget& targetIn(const QByteArray& folder) const
    {
        return *std::find_if(targets_.begin(), targets_.end(),
                             [&folder](const TTarget& t) { return FolderOf(t.file) == folder; });
    }

    std::vector<TTarget> targets_;
    bool committed_ = false;
};

}  // namespace

QString SystemReason(int error)
{
    // Made once; a function-local static is initialised thread-safely.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return QString::fromUtf8(cLocale == locale_t(nullptr) ? std::strerror(error) : strerror_l(error, cLocale));
}

QString QuotedFileName(const QString& path) { return QLatin1Char('\'') + QFileInfo(path).fileName() + QLatin1Char('\''); }

void ReplaceFiles(const std::vector<TFileContents>& files)
{
    // Declared first, so that it ends last: a signal takes its effect
    // only once the replacement has been undone or completed.
    const TInterruptionGuard guard;
    try {
        TReplacement replacement(files);
        replacement.Stage();
        replacement.Replace();
        replacement.Commit();
    } catch (const TInterrupted&) {
        // Reached only where the signal does not end the program (its
        // handler returns): the files are as they were.
        const QString first = files.empty() ? QString() : files.front().path;
        CannotWrite(first, QStringLiteral("the program was interrupted"));
    }
}
