#include "DesignFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

namespace {

// A design file is a few hundred bytes; anything far larger is no design,
// and reading it whole (a device that never ends, say) must not hang.
constexpr qint64 MaximumDesignSize = 1 << 20;

[[noreturn]] void Refuse(const QString& problem) { throw EFileError(problem.toStdString()); }

QString Quoted(const char* name) { return QStringLiteral("\"%1\"").arg(QLatin1String(name)); }

}  // namespace

QString QuotedFileName(const QString& path) { return QLatin1Char('\'') + QFileInfo(path).fileName() + QLatin1Char('\''); }

QByteArray DesignToJson(const TDesignTexts& texts, char decimalSeparator)
{
    const TDesignTexts written = WithSeparator(texts, decimalSeparator, '.');
    QJsonObject inputs;
    for (const TInputMember& member : InputMembers)
        inputs.insert(QLatin1String(member.name), written.*member.text);
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(DesignFormatName)},
                           {QStringLiteral("version"), DesignFormatVersion},
                           {QStringLiteral("inputs"), inputs}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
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
        const QString reason = file.errorString();
        file.cancelWriting();
        throw EFileError((QuotedFileName(path) + QStringLiteral(" cannot be written: ") + reason).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly))
        refuse();
    if (file.write(contents) != contents.size())
        refuse();
    if (!file.commit())
        throw EFileError(
            (QuotedFileName(path) + QStringLiteral(" cannot be written: ") + file.errorString()).toStdString());
}

void SaveDesignFile(const QString& path, const TDesignTexts& texts, char decimalSeparator)
{
    SaveFileContents(path, DesignToJson(texts, decimalSeparator));
}
