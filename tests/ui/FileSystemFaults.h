// Real file-system faults for the tests of the writers and readers: a
// full disk (a 64 KiB tmpfs mounted for the test and filled to the last
// byte), checksums to tell that a file stayed byte for byte, and the
// staging files a replacement must not leave behind.
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

// The SHA-256 of a file's contents, or "<unreadable>".
inline QByteArray Checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// The names in a folder a replacement would have staged and left.
inline QStringList StagingLeftIn(const QString& folder)
{
    return QDir(folder).entryList({".combline-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A folder on a file system of its own, 64 KiB of tmpfs, mounted while
// this exists. Mounting needs root (CAP_SYS_ADMIN): elsewhere Mounted()
// is false and SkipReason() says why, and the test skips.
class TFullFolder {
public:
    TFullFolder()
    {
        if (!parent_.isValid()) {
            reason_ = QStringLiteral("no temporary folder");
        } else if (geteuid() != 0) {
            reason_ = QStringLiteral("a full disk is a tmpfs mounted for the test, which needs root");
        } else if (mount("tmpfs", QFile::encodeName(parent_.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
            reason_ = QStringLiteral("cannot mount a tmpfs here (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        } else {
            mounted_ = true;
        }
    }
    ~TFullFolder()
    {
        if (mounted_)
            umount2(QFile::encodeName(parent_.path()).constData(), MNT_DETACH);
    }
    TFullFolder(const TFullFolder&) = delete;
    TFullFolder& operator=(const TFullFolder&) = delete;

    bool Mounted() const { return mounted_; }
    QString SkipReason() const { return reason_; }
    QString FilePath(const QString& name) const { return parent_.filePath(name); }

    // Fills the file system to its last byte with one file, "filling":
    // from then on every write of a new byte fails with ENOSPC.
    bool Fill() const
    {
        QFile filling(FilePath("filling"));
        if (!filling.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filling.write(block) == block.size()) {
        }
        // What is left is less than a block: a byte at a time.
        while (filling.write("f", 1) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir parent_;
    bool mounted_ = false;
    QString reason_;
};
