// Design files without a window: the document the texts become and the
// texts a document gives back, the unusable documents and files with their
// messages, and saves that fail leaving the old file whole.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "DesignFile.h"
#include "FileSystemFaults.h"

Q_DECLARE_METATYPE(TDesignTexts)

namespace {

const TDesignTexts Typed = {"5", "Tchebyscheff", "0.1", "1000", "100", "45", "10", "1", "Copper"};

// The document of the file format's description (README.md), byte for byte.
const QByteArray Documented =
    R"({"format": "combline-design", "version": 1, "inputs": {"NumElements": "5", "ResponseType": "Tchebyscheff", )"
    R"("Ripple": "0.1", "CentreFreq": "1000", "Bandwidth": "100", "LineLength": "45", "GPSpacing": "10", )"
    R"("Dielectric": "1", "Material": "Copper"}})";

QByteArray WithInputs(const QByteArray& inputs)
{
    return R"({"format": "combline-design", "version": 1, "inputs": )" + inputs + "}";
}

QByteArray Without(const char* member)
{
    QJsonObject root = QJsonDocument::fromJson(Documented).object();
    QJsonObject inputs = root.value("inputs").toObject();
    inputs.remove(QLatin1String(member));
    root.insert("inputs", inputs);
    return QJsonDocument(root).toJson();
}

QString ProblemOf(const QByteArray& document)
{
    try {
        DesignFromJson(document, '.');
    } catch (const EFileError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<accepted>");
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Permissions do not stop root: while one of these exists a test run as
// root acts with the effective user id of "nobody" (65534), whom they stop,
// and is root again afterwards (the saved user id stays 0). Elsewhere it
// changes nothing.
class TUnprivileged {
public:
    explicit TUnprivileged(bool wanted = true) : wasRoot_(wanted && geteuid() == 0)
    {
        dropped_ = !wasRoot_ || seteuid(NobodyId) == 0;
    }
    ~TUnprivileged()
    {
        if (wasRoot_ && dropped_ && seteuid(0) != 0)
            qFatal("cannot take back the root user id");
    }
    TUnprivileged(const TUnprivileged&) = delete;
    TUnprivileged& operator=(const TUnprivileged&) = delete;
    // Permissions apply: not root, no longer root, or not wanted.
    bool Dropped() const { return dropped_; }

private:
    static constexpr uid_t NobodyId = 65534;
    bool wasRoot_;
    bool dropped_ = false;
};

void Write(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

}  // namespace

class TDesignFileTests : public QObject {
    Q_OBJECT

private slots:
    // The shape: format, version and nine text members under "inputs",
    // byte for byte the documented example (and a line end), its members
    // in the documented order.
    void theDocumentHasTheFormatsShape()
    {
        QCOMPARE(DesignToJson(Typed, '.'), Documented + '\n');
        const QJsonDocument json = QJsonDocument::fromJson(DesignToJson(Typed, '.'));
        QVERIFY(json.isObject());
        const QJsonObject root = json.object();
        QCOMPARE(root.value("format").toString(), QStringLiteral("combline-design"));
        QCOMPARE(root.value("version").toInt(), 1);
        QVERIFY(root.value("version").isDouble());
        const QJsonObject inputs = root.value("inputs").toObject();
        QCOMPARE(inputs.size(), 9);
        QCOMPARE(inputs.value("NumElements").toString(), QStringLiteral("5"));
        QCOMPARE(inputs.value("ResponseType").toString(), QStringLiteral("Tchebyscheff"));
        QCOMPARE(inputs.value("Ripple").toString(), QStringLiteral("0.1"));
        QCOMPARE(inputs.value("CentreFreq").toString(), QStringLiteral("1000"));
        QCOMPARE(inputs.value("Bandwidth").toString(), QStringLiteral("100"));
        QCOMPARE(inputs.value("LineLength").toString(), QStringLiteral("45"));
        QCOMPARE(inputs.value("GPSpacing").toString(), QStringLiteral("10"));
        QCOMPARE(inputs.value("Dielectric").toString(), QStringLiteral("1"));
        QCOMPARE(inputs.value("Material").toString(), QStringLiteral("Copper"));
    }

    // A regional comma is a full stop in the file, in the six real inputs
    // only: a comma in the count or a name is kept as typed.
    void realInputsAreWrittenWithAFullStop()
    {
        const TDesignTexts german = {"1,5", "Tchebyscheff, flat", "0,1", "1000,25", "1e2", "45,", ",5", "1",
                                     "Cop,per"};
        const QJsonObject inputs = QJsonDocument::fromJson(DesignToJson(german, ',')).object().value("inputs").toObject();
        QCOMPARE(inputs.value("NumElements").toString(), QStringLiteral("1,5"));
        QCOMPARE(inputs.value("ResponseType").toString(), QStringLiteral("Tchebyscheff, flat"));
        QCOMPARE(inputs.value("Ripple").toString(), QStringLiteral("0.1"));
        QCOMPARE(inputs.value("CentreFreq").toString(), QStringLiteral("1000.25"));
        QCOMPARE(inputs.value("Bandwidth").toString(), QStringLiteral("1e2"));
        QCOMPARE(inputs.value("LineLength").toString(), QStringLiteral("45."));
        QCOMPARE(inputs.value("GPSpacing").toString(), QStringLiteral(".5"));
        QCOMPARE(inputs.value("Material").toString(), QStringLiteral("Cop,per"));
        // And read back under a comma locale it is the typed texts again.
        QCOMPARE(DesignFromJson(DesignToJson(german, ','), ','), german);
    }

    // The documented example under a full stop and under a comma.
    void theDocumentedExampleReads()
    {
        QCOMPARE(DesignFromJson(Documented, '.'), Typed);
        TDesignTexts comma = Typed;
        comma.Ripple = "0,1";
        QCOMPARE(DesignFromJson(Documented, ','), comma);
    }

    // Members a later version may add are ignored, wherever they are.
    void unknownMembersAreIgnored()
    {
        QJsonObject root = QJsonDocument::fromJson(Documented).object();
        root.insert("drawing", QJsonObject{{"scale", 2}});
        QJsonObject inputs = root.value("inputs").toObject();
        inputs.insert("Housing", "brass");
        root.insert("inputs", inputs);
        QCOMPARE(DesignFromJson(QJsonDocument(root).toJson(), '.'), Typed);
    }

    // Whatever the texts, they come back as they went in.
    void textsSurviveTheRoundTrip_data()
    {
        QTest::addColumn<TDesignTexts>("texts");
        QTest::addColumn<char>("separator");
        QTest::newRow("valid, full stop") << Typed << '.';
        QTest::newRow("empty") << TDesignTexts{} << '.';
        QTest::newRow("not numbers") << TDesignTexts{"abc", "", " 0.1 ", "1E4999", "-0", "$1F", "\"", "\\", ""} << '.';
        QTest::newRow("beyond ASCII") << TDesignTexts{"٥", "Чебышёв", "0.1", "1000", "100", "45", "10", "1", "銅 🔧"}
                                      << '.';
        QTest::newRow("valid, comma") << TDesignTexts{"5", "Tchebyscheff", "0,1", "1000,5", "100", "45", "12,7", "2,1",
                                                      "Copper"}
                                      << ',';
        QTest::newRow("housing, comma") << TDesignTexts{"5", "Tchebyscheff", "0,1", "1000,5", "100", "45", "12,7",
                                                        "2,1", "Copper", "12,7", "25,4", "1,27"}
                                        << ',';
        QTest::newRow("pin alone") << TDesignTexts{"5", "Tchebyscheff", "0.1", "1000", "100", "45", "10", "1",
                                                   "Copper", "", "", "2"}
                                   << '.';
    }

    // The housing is an optional member after the inputs, written only when
    // one of its texts is given (so a design without one is the first
    // version's document, byte for byte), its reals with a full stop; a
    // first-version reader, which reads only "inputs", ignores it.
    void housingIsAnOptionalMember()
    {
        QCOMPARE(DesignToJson(Typed, '.'), Documented + '\n');
        TDesignTexts housed = Typed;
        housed.EndClearance = "12.7";
        housed.PinDiameter = "1.27";
        const QByteArray expected = Documented.left(Documented.size() - 1) +
                                    R"(, "housing": {"EndClearance": "12.7", "PinDiameter": "1.27"}})" + '\n';
        QCOMPARE(DesignToJson(housed, '.'), expected);
        QCOMPARE(DesignToJson(WithSeparator(housed, '.', ','), ','), expected);
        QCOMPARE(DesignFromJson(expected, '.'), housed);
        QCOMPARE(DesignFromJson(expected, ','), WithSeparator(housed, '.', ','));
        QByteArray text = DesignToJson(housed, '.');
        text.replace(R"("PinDiameter": "1.27")", R"("PinDiameter": 1.27)");
        QCOMPARE(ProblemOf(text), QStringLiteral("member \"PinDiameter\" of \"housing\" is not a text"));
        QCOMPARE(ProblemOf(Documented.left(Documented.size() - 1) + R"(, "housing": 3})"),
                 QStringLiteral("member \"housing\" is not an object"));
        // The texts' housing in mm: those given, the defaults b and 2b and
        // 1.27 mm for the others and for a text that is no positive number.
        housed.SideClearance = "-1";
        const THousing housing = HousingOfTexts(housed, '.', 10.0);
        QCOMPARE(housing.EndClearanceMm, 12.7);
        QCOMPARE(housing.SideClearanceMm, 20.0);
        QCOMPARE(housing.PinDiameterMm, 1.27);
    }
    void textsSurviveTheRoundTrip()
    {
        QFETCH(TDesignTexts, texts);
        QFETCH(char, separator);
        QCOMPARE(DesignFromJson(DesignToJson(texts, separator), separator), texts);
    }

    // Each unusable document is refused with what is wrong with it.
    void unusableDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("problem");
        const auto row = [](const char* name, const QByteArray& document, const char* problem) {
            QTest::newRow(name) << document << QString::fromUtf8(problem);
        };
        // Where the document is no JSON the parser's own words follow (Qt's
        // texts and offsets): only the start is ours, and checked.
        row("empty file", "", "it is not JSON (");
        row("plain text", "NumElements=5", "it is not JSON (");
        row("cut short", Documented.left(60), "it is not JSON (");
        row("not UTF-8", WithInputs("{\"Material\": \"Cop\xff\"}"), "it is not JSON (");
        // RFC 8259: below U+0020 a character in a string must be escaped.
        row("raw control character", "{\"format\": \"comb\x01line\"}",
            "it is not JSON (the control character U+0001 stands unescaped in a text at byte 16)");
        row("raw tab", WithInputs("{\"Material\": \"Cop\tper\"}"),
            "it is not JSON (the control character U+0009 stands unescaped in a text at byte 71)");
        row("raw NUL", QByteArray("[\"a\0\"]", 6), "it is not JSON (the control character U+0000 stands unescaped in a text at byte 3)");
        row("raw line end after an escaped quote", "[\"\\\"\n\"]",
            "it is not JSON (the control character U+000A stands unescaped in a text at byte 4)");
        row("an array", "[1, 2]", "it is not a JSON object");
        row("no format", R"({"version": 1, "inputs": {}})", "member \"format\" is not \"combline-design\"");
        row("another format", R"({"format": "touchstone", "version": 1, "inputs": {}})",
            "member \"format\" is not \"combline-design\"");
        row("no version", R"({"format": "combline-design", "inputs": {}})",
            "member \"version\" is not a whole number from 1 on");
        row("version as text", R"({"format": "combline-design", "version": "1", "inputs": {}})",
            "member \"version\" is not a whole number from 1 on");
        row("version 0", R"({"format": "combline-design", "version": 0, "inputs": {}})",
            "member \"version\" is not a whole number from 1 on");
        row("version 1.5", R"({"format": "combline-design", "version": 1.5, "inputs": {}})",
            "member \"version\" is not a whole number from 1 on");
        row("newer version", R"({"format": "combline-design", "version": 2, "inputs": {}})",
            "its version 2 is newer than this program reads (1)");
        row("no inputs", R"({"format": "combline-design", "version": 1})", "member \"inputs\" is missing");
        row("inputs an array", R"({"format": "combline-design", "version": 1, "inputs": []})",
            "member \"inputs\" is not an object");
        row("no NumElements", Without("NumElements"), "member \"NumElements\" is missing");
        row("no Ripple", Without("Ripple"), "member \"Ripple\" is missing");
        row("no Material", Without("Material"), "member \"Material\" is missing");
        QByteArray number = Documented;
        number.replace(R"("Ripple": "0.1")", R"("Ripple": 0.1)");
        row("Ripple a number", number, "member \"Ripple\" is not a text");
        QByteArray null = Documented;
        null.replace(R"("Material": "Copper")", R"("Material": null)");
        row("Material null", null, "member \"Material\" is not a text");
    }
    void unusableDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, problem);
        if (problem.endsWith('('))
            QVERIFY2(ProblemOf(document).startsWith(problem) && ProblemOf(document).endsWith(')'),
                     qPrintable(ProblemOf(document)));
        else
            QCOMPARE(ProblemOf(document), problem);
    }

    // A file's message names it, without its folder.
    void unusableFilesAreNamed()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("filter.combline");
        Write(path, Without("Ripple"));
        QVERIFY_THROWS_EXCEPTION(EFileError, LoadDesignFile(path, '.'));
        try {
            LoadDesignFile(path, '.');
        } catch (const EFileError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("'filter.combline' is not a combline design: member \"Ripple\" is missing"));
        }
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "gone.combline" << "'gone.combline' cannot be read: No such file or directory";
        QTest::newRow("a folder") << "folder.combline" << "'folder.combline' cannot be read: it is a folder";
        QTest::newRow("far too large") << "large.combline"
                                       << "'large.combline' is not a combline design: it is larger than 1048576 bytes";
    }
    void unreadableFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("folder.combline"));
        Write(folder.filePath("large.combline"), QByteArray((1 << 20) + 1, ' '));
        try {
            LoadDesignFile(folder.filePath(name), '.');
            QFAIL("accepted");
        } catch (const EFileError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void saveWritesTheDocumentAndReplacesTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("filter.combline");
        Write(path, "old contents, longer than the new document could ever be............................"
                    "...................................................................................."
                    "...................................................................................."
                    "....................................................................................");
        SaveDesignFile(path, Typed, '.');
        QCOMPARE(Contents(path), DesignToJson(Typed, '.'));
        QCOMPARE(LoadDesignFile(path, '.'), Typed);
        // Nothing else is left in the folder (no temporary file).
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filter.combline"});
    }

    // A save that cannot be written says why and leaves the old file as it
    // was. The tests may run as root, whom permissions do not stop, so the
    // failures come from the file system itself: a name of 256 bytes, one
    // more than a file name may have; a "folder" that is a regular file;
    // /proc, where no process may create a file; a target that is a folder.
    // And a folder without write permission, saved into as "nobody" when
    // the tests run as root.
    void failedSaveLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("name too long") << "long";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("folder is a file") << "file";
        QTest::newRow("/proc") << "proc";
        QTest::newRow("read-only folder") << "readonly";
    }
    void failedSaveLeavesTheOldFileWhole()
    {
        QFETCH(QString, where);
        QTemporaryDir folder;
        const QByteArray old = DesignToJson({"3", "Maximally Flat", "", "", "", "", "", "", "Brass"}, '.');
        QString path;   // the file saved to
        QString kept;   // the old file that must stay whole
        if (where == "long") {
            kept = folder.filePath("plain");
            Write(kept, old);
            path = folder.filePath(QString(251, 'd') + ".comb");
        } else if (where == "folder") {
            QVERIFY(QDir(folder.path()).mkdir("filter.combline"));
            path = folder.filePath("filter.combline");
            kept = folder.filePath("plain");
            Write(kept, old);
        } else if (where == "file") {
            kept = folder.filePath("plain");
            Write(kept, old);
            path = kept + "/filter.combline";
        } else if (where == "proc") {
            path = kept = QStringLiteral("/proc/self/comm");
        } else {
            QVERIFY(QDir(folder.path()).mkdir("locked"));
            path = kept = folder.filePath("locked/filter.combline");
            Write(path, old);
            // Readable and searchable by everyone, writable by no one.
            const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
            QVERIFY(QFile::setPermissions(folder.filePath("locked"), readOnly));
            QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner));
        }
        const QByteArray before = Contents(kept);
        QString message;
        {
            const TUnprivileged unprivileged(where == "readonly");
            if (!unprivileged.Dropped())
                QSKIP("running as root without the right to take another user id");
            try {
                SaveDesignFile(path, Typed, '.');
                message = "<the save succeeded>";
            } catch (const EFileError& e) {
                message = QString::fromUtf8(e.what());
            }
        }
        QVERIFY2(message.startsWith(QuotedFileName(path) + " cannot be written: ") &&
                     message.size() > QuotedFileName(path).size() + 22,
                 qPrintable(message));
        QCOMPARE(Contents(kept), before);
        if (where == "long")
            QCOMPARE(message, QuotedFileName(path) + " cannot be written: File name too long");
        if (where == "folder")
            QCOMPARE(message, "'filter.combline' cannot be written: it is a folder");
        if (where != "proc")
            QCOMPARE(StagingLeftIn(folder.path()) + StagingLeftIn(folder.filePath("locked")), QStringList());
        QFile::setPermissions(folder.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // On a full disk the write itself fails (tmpfs gives no page to a new
    // file); the message is the system's reason and the old file stays.
    void saveOnAFullDiskLeavesTheOldFileWhole()
    {
        const TFullFolder full;
        if (!full.Mounted())
            QSKIP(qPrintable(full.SkipReason()));
        const QString path = full.FilePath("filter.combline");
        SaveDesignFile(path, {"3", "Maximally Flat", "", "", "", "", "", "", "Brass"}, '.');
        const QByteArray before = Checksum(path);
        QVERIFY(full.Fill());
        QString message = "<the save succeeded>";
        try {
            SaveDesignFile(path, Typed, '.');
        } catch (const EFileError& e) {
            message = QString::fromUtf8(e.what());
        }
        QCOMPARE(message, "'filter.combline' cannot be written: No space left on device");
        QCOMPARE(Checksum(path), before);
        QCOMPARE(StagingLeftIn(full.FilePath(".")), QStringList());
    }

    // A replaced file keeps its permission bits; a new one gets those the
    // umask leaves of rw-rw-rw-.
    void replacedFileKeepsItsPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0444") << 0444;
        QTest::newRow("0755") << 0755;
    }
    void replacedFileKeepsItsPermissions()
    {
        QFETCH(int, mode);
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath("filter.combline"));
        SaveDesignFile(path, {}, '.');
        QCOMPARE(chmod(path.constData(), mode_t(mode)), 0);
        SaveDesignFile(path, Typed, '.');
        struct stat status {};
        QCOMPARE(stat(path.constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
        QCOMPARE(LoadDesignFile(path, '.'), Typed);

        const mode_t mask = umask(022);
        umask(mask);
        SaveDesignFile(folder.filePath("new.combline"), Typed, '.');
        QCOMPARE(stat(QFile::encodeName(folder.filePath("new.combline")).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), int(0666 & ~mask));
    }

    // Saving through a symbolic link replaces the file it points to, in
    // its own folder, through a chain of links and a relative one too;
    // every link stays a link. A link to nowhere makes the file it names.
    void symbolicLinksAreFollowed()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("real"));
        const QString file = folder.filePath("real/filter.combline");
        SaveDesignFile(file, {}, '.');
        QVERIFY(QFile::link(file, folder.filePath("absolute.combline")));
        QVERIFY(symlink("real/filter.combline", QFile::encodeName(folder.filePath("relative.combline")).constData()) == 0);
        QVERIFY(symlink("relative.combline", QFile::encodeName(folder.filePath("chain.combline")).constData()) == 0);
        for (const char* link : {"absolute.combline", "relative.combline", "chain.combline"}) {
            TDesignTexts texts = Typed;
            texts.Material = QString::fromLatin1(link);
            SaveDesignFile(folder.filePath(link), texts, '.');
            QVERIFY2(QFileInfo(folder.filePath(link)).isSymLink(), link);
            QCOMPARE(LoadDesignFile(file, '.'), texts);
        }
        QCOMPARE(QDir(folder.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"filter.combline"});
        QVERIFY(symlink("real/later.combline", QFile::encodeName(folder.filePath("dangling.combline")).constData()) == 0);
        SaveDesignFile(folder.filePath("dangling.combline"), Typed, '.');
        QVERIFY(QFileInfo(folder.filePath("dangling.combline")).isSymLink());
        QCOMPARE(LoadDesignFile(folder.filePath("real/later.combline"), '.'), Typed);
        // A loop of links is refused with the system's reason.
        QVERIFY(symlink("loop.combline", QFile::encodeName(folder.filePath("loop.combline")).constData()) == 0);
        QVERIFY_THROWS_EXCEPTION(EFileError, SaveDesignFile(folder.filePath("loop.combline"), Typed, '.'));
    }

    // Whatever is not a regular file is refused at once, naming it: a
    // named pipe (opening one waits for a writer), a socket, a device, a
    // folder. Each read runs beside a watchdog that, should it block,
    // opens the pipe's other end to free it and fails the test.
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("named pipe") << "pipe" << "'pipe.combline' cannot be read: it is a named pipe, not a file";
        QTest::newRow("socket") << "socket" << "'socket.combline' cannot be read: it is a socket, not a file";
        QTest::newRow("device") << "device" << "'null' cannot be read: it is a device, not a file";
        QTest::newRow("folder") << "folder" << "'folder.combline' cannot be read: it is a folder";
        QTest::newRow("link to a pipe") << "link" << "'link.combline' cannot be read: it is a named pipe, not a file";
    }
    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString pipe = folder.filePath("pipe.combline");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, folder.filePath("link.combline")));
        QVERIFY(QDir(folder.path()).mkdir("folder.combline"));
        const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(folder.filePath("socket.combline"));
        QVERIFY(std::size_t(socketPath.size()) < sizeof address.sun_path);
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        QCOMPARE(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        const QString path = kind == "device" ? QStringLiteral("/dev/null") : folder.filePath(kind + ".combline");
        std::future<QString> read = std::async(std::launch::async, [path] {
            try {
                LoadDesignFile(path, '.');
            } catch (const EFileError& e) {
                return QString::fromUtf8(e.what());
            }
            return QStringLiteral("<read>");
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QFile writer(pipe);
            writer.open(QIODevice::WriteOnly);  // frees the blocked reader
            read.wait();
            close(listening);
            QFAIL("the read blocked");
        }
        close(listening);
        QCOMPARE(read.get(), message);
    }
};

QTEST_GUILESS_MAIN(TDesignFileTests)
#include "DesignFileTests.moc"
