#include "DesignFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A design file is a few hundred bytes; anything far larger is no design,
// and reading it whole (a device that never ends, say) must not hang.
constexpr qint64 MaximumDesignSize = 1 << 20;

[[noreturn]] void Refuse(const QString& problem) { throw EFileError(problem.toStdString()); }

QString Quoted(const char* name) { return QStringLiteral("\"%1\"").arg(QLatin1String(name)); }

[[noreturn]] void CannotRead(const QString& path, const QString& reason)
{
    throw EFileError((QuotedFileName(path) + QStringLiteral(" cannot be read: ") + reason).toStdString());
}

// What a file that is not a regular file is, for the message.
QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a regular file");
}

// RFC 8259 (section 7) allows no character below U+0020 inside a string
// unescaped; QJsonDocument reads them anyway. The byte offset of the
// first one, or -1. Outside strings such a byte is refused by the parser.
qsizetype RawControlCharacter(const QByteArray& document)
{
    bool inString = false;
    for (qsizetype i = 0; i < document.size(); ++i) {
        const auto c = static_cast<unsigned char>(document[i]);
        if (!inString) {
            inString = c == '"';
        } else if (c == '\\') {
            ++i;  // the escaped character, whatever it is
        } else if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return i;
        }
    }
    return -1;
}

// The first up to `limit` + 1 bytes of the regular file `path` (the one
// more tells a file that is too large), or a refusal.
QByteArray ReadRegularFile(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // Looked at before opening: opening a named pipe waits for a writer,
    // and a socket cannot be opened at all.
    if (stat(name.constData(), &status) != 0)
        CannotRead(path, SystemReason(errno));
    if (!S_ISREG(status.st_mode))
        CannotRead(path, KindOf(status.st_mode));
    // O_NONBLOCK, and looked at again once open: it may have been
    // replaced in between.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        CannotRead(path, SystemReason(errno));
    QByteArray contents;
    int error = 0;
    if (fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        close(fd);
        CannotRead(path, KindOf(status.st_mode));
    } else {
        char buffer[1 << 16];
        while (contents.size() <= limit) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            contents.append(buffer, got);
        }
    }
    close(fd);
    if (error != 0)
        CannotRead(path, SystemReason(error));
    return contents;
}

}  // namespace

// A JSON string literal of the text, quoted and escaped as QJsonDocument
// escapes it (a one-element array, its brackets taken off).
QByteArray JsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Written by hand rather than through QJsonObject, which sorts its members:
// the file keeps the documented order, the inputs as the window lists them,
// so that it reads like the window and like its description.
QByteArray DesignToJson(const TDesignTexts& texts, char decimalSeparator)
{
    const TDesignTexts written = WithSeparator(texts, decimalSeparator, '.');
    QByteArray inputs;
    for (const TInputMember& member : InputMembers) {
        if (!inputs.isEmpty())
            inputs += ", ";
        inputs += JsonString(QLatin1String(member.name)) + ": " + JsonString(written.*member.text);
    }
    QByteArray housing;
    for (const THousingMember& member : HousingMembers)
        if (!(written.*member.text).isEmpty())
            housing += QByteArray(housing.isEmpty() ? "" : ", ") + JsonString(QLatin1String(member.name)) + ": " +
                       JsonString(written.*member.text);
    return "{\"format\": " + JsonString(QLatin1String(DesignFormatName)) +
           ", \"version\": " + QByteArray::number(DesignFormatVersion) + ", \"inputs\": {" + inputs + "}" +
           (housing.isEmpty() ? QByteArray() : ", \"housing\": {" + housing + "}") + "}\n";
}

TDesignTexts DesignFromJson(const QByteArray& document, char decimalSeparator)
{
    if (const qsizetype at = RawControlCharacter(document); at >= 0)
        Refuse(QStringLiteral("it is not JSON (the control character U+%1 stands unescaped in a text at byte %2)")
                   .arg(QString::number(static_cast<unsigned char>(document[at]), 16).toUpper().rightJustified(4, '0'))
                   .arg(at));
    QJsonParseError parse{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &parse);
    if (parse.error != QJsonParseError::NoError)
        Refuse(QStringLiteral("it is not JSON (%1 at byte %2)").arg(parse.errorString()).arg(parse.offset));
    if (!json.isObject())
        Refuse(QStringLiteral("it is not a JSON object"));
    const QJsonObject root = json.object();

    if (root.value(QStringLiteral("format")) != QJsonValue(QLatin1String(DesignFormatName)))
        Refuse(QStringLiteral("member \"format\" is not \"%1\"").arg(QLatin1String(DesignFormatName)));
    const QJsonValue version = root.value(QStringLiteral("version"));
    const double number = version.toDouble(-1);
    if (!version.isDouble() || number < 1 || number != static_cast<double>(static_cast<long long>(number)))
        Refuse(QStringLiteral("member \"version\" is not a whole number from 1 on"));
    if (number > DesignFormatVersion)
        Refuse(QStringLiteral("its version %1 is newer than this program reads (%2)")
                   .arg(static_cast<long long>(number))
                   .arg(DesignFormatVersion));

    const QJsonValue inputsValue = root.value(QStringLiteral("inputs"));
    if (inputsValue.isUndefined())
        Refuse(QStringLiteral("member \"inputs\" is missing"));
    if (!inputsValue.isObject())
        Refuse(QStringLiteral("member \"inputs\" is not an object"));
    const QJsonObject inputs = inputsValue.toObject();

    TDesignTexts texts;
    for (const TInputMember& member : InputMembers) {
        const QJsonValue value = inputs.value(QLatin1String(member.name));
        if (value.isUndefined())
            Refuse(QStringLiteral("member %1 is missing").arg(Quoted(member.name)));
        if (!value.isString())
            Refuse(QStringLiteral("member %1 is not a text").arg(Quoted(member.name)));
        texts.*member.text = value.toString();
    }
    // The housing is optional, and so is each of its members.
    const QJsonValue housingValue = root.value(QStringLiteral("housing"));
    if (!housingValue.isUndefined()) {
        if (!housingValue.isObject())
            Refuse(QStringLiteral("member \"housing\" is not an object"));
        const QJsonObject housing = housingValue.toObject();
        for (const THousingMember& member : HousingMembers) {
            const QJsonValue value = housing.value(QLatin1String(member.name));
            if (value.isUndefined())
                continue;
            if (!value.isString())
                Refuse(QStringLiteral("member %1 of \"housing\" is not a text").arg(Quoted(member.name)));
            texts.*member.text = value.toString();
        }
    }
    return WithSeparator(texts, '.', decimalSeparator);
}

TDesignTexts LoadDesignFile(const QString& path, char decimalSeparator)
{
    const QString name = QuotedFileName(path);
    const QByteArray document = ReadRegularFile(path, MaximumDesignSize);
    try {
        if (document.size() > MaximumDesignSize)
            Refuse(QStringLiteral("it is larger than %1 bytes").arg(MaximumDesignSize));
        return DesignFromJson(document, decimalSeparator);
    } catch (const EFileError& problem) {
        throw EFileError((name + QStringLiteral(" is not a combline design: ")).toStdString() + problem.what());
    }
}

void SaveDesignFile(const QString& path, const TDesignTexts& texts, char decimalSeparator)
{
    ReplaceFile(path, DesignToJson(texts, decimalSeparator));
}
