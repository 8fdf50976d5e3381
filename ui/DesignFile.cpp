#include "DesignFile.h"

#include <QFile>
#include <QJsonArray>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <climits>

namespace {

// A design file is a few hundred bytes; anything far larger is no design,
// and reading it whole (a device that never ends, say) must not hang.
constexpr qint64 MaximumDesignSize = 1 << 20;

[[noreturn]] void Refuse(const QString& problem) { throw EFileError(problem.toStdString()); }

QString Quoted(const char* name) { return QStringLiteral("\"%1\"").arg(QLatin1String(name)); }

// QSaveFile's temporary file beside the file takes its name and 7 more
// characters; where that passes the file system's limit on a name, the
// save fails with QSaveFile's reason "Unknown error".
bool TemporaryNameTooLong(const QString& path)
{
    constexpr qsizetype TemporarySuffix = 7;  // ".XXXXXX"
    return QFile::encodeName(QFileInfo(path).fileName()).size() + TemporarySuffix > NAME_MAX;
}

}  // namespace

QString QuotedFileName(const QString& path) { return QLatin1Char('\'') + QFileInfo(path).fileName() + QLatin1Char('\''); }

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
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw EFileError((name + QStringLiteral(" cannot be read: it is a folder")).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError((name + QStringLiteral(" cannot be read: ") + file.errorString()).toStdString());
    const QByteArray document = file.read(MaximumDesignSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EFileError((name + QStringLiteral(" cannot be read: ") + file.errorString()).toStdString());
    try {
        if (document.size() > MaximumDesignSize)
            Refuse(QStringLiteral("it is larger than %1 bytes").arg(MaximumDesignSize));
        return DesignFromJson(document, decimalSeparator);
    } catch (const EFileError& problem) {
        throw EFileError((name + QStringLiteral(" is not a combline design: ")).toStdString() + problem.what());
    }
}

void SaveFileContents(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    const auto refuse = [&] {
        const QString reason = TemporaryNameTooLong(path) ? QStringLiteral("its name is too long") : file.errorString();
        file.cancelWriting();
        throw EFileError((QuotedFileName(path) + QStringLiteral(" cannot be written: ") + reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        refuse();
}

void SaveDesignFile(const QString& path, const TDesignTexts& texts, char decimalSeparator)
{
    SaveFileContents(path, DesignToJson(texts, decimalSeparator));
}
