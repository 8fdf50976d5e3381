// A design saved under one regional decimal separator and opened under the
// other gives the same record after Calculate, bit for bit. CTest runs this
// under LC_ALL=de_DE.UTF-8 (typed with commas) and under LC_ALL=C.UTF-8
// (typed with full stops). Each run saves through the window and opens the
// file twice: in this process with the separator switched by
// ReadDecimalSeparator(QLocale(...)), and in another process of this
// program started under the other locale, as on another machine.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "Combline.h"
#include "ComblineResults.h"
#include "ErrorReport.h"
#include "WindowTestSupport.h"
#include "Regional.h"

namespace {

// Inputs with a fractional part in each of the six reals, typed with `s`.
TInputs Typed(QChar s)
{
    const auto real = [s](const char* text) { return QString::fromLatin1(text).replace('.', s); };
    return {"6", "Tchebyscheff", real("0.05"), real("1296.5"), real("40.25"), real("42.5"), real("15.9"), real("2.1"),
            "Silver"};
}

// The 80 bits of an extended real (the rest of its 16 bytes is padding), in hex.
QString Bits(long double value) { return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&value), 10).toHex()); }

// Every field of the record as "name=value", reals as their bits: two
// records are bit-identical when their lists are equal, and a comparison
// of the lists names the first field that differs.
QStringList Fields(const TComblineData& r)
{
    QStringList fields = {"NumElements=" + QString::number(r.NumElements),
                          "ResponseType=" + QString::fromStdString(r.ResponseType),
                          "Material=" + QString::fromStdString(r.Material)};
    const struct {
        const char* name;
        long double TComblineData::*field;
    } scalars[] = {
        {"Ripple", &TComblineData::Ripple},           {"Bandwidth", &TComblineData::Bandwidth},
        {"UnloadedQ", &TComblineData::UnloadedQ},     {"CentreFreq", &TComblineData::CentreFreq},
        {"UpperFreq", &TComblineData::UpperFreq},     {"LowerFreq", &TComblineData::LowerFreq},
        {"LineLength", &TComblineData::LineLength},   {"LineLengthMm", &TComblineData::LineLengthMm},
        {"GPSpacing", &TComblineData::GPSpacing},     {"EndCap", &TComblineData::EndCap},
        {"Dielectric", &TComblineData::Dielectric},   {"InsertionLoss", &TComblineData::InsertionLoss},
        {"MaterialFactor", &TComblineData::MaterialFactor}, {"Beta", &TComblineData::Beta},
        {"Gamma", &TComblineData::Gamma},             {"FracBandwidth", &TComblineData::FracBandwidth},
        {"Wavelength", &TComblineData::Wavelength},
    };
    for (const auto& scalar : scalars)
        fields << QLatin1String(scalar.name) + QLatin1Char('=') + Bits(r.*scalar.field);
    using TArray = long double(TComblineData::*)[ArraySize];
    const struct {
        const char* name;
        TArray field;
    } arrays[] = {
        {"SlopeParam", &TComblineData::SlopeParam}, {"SelfCap", &TComblineData::SelfCap},
        {"MutualCap", &TComblineData::MutualCap},   {"G", &TComblineData::G},
        {"Inverter", &TComblineData::Inverter},     {"Spacing", &TComblineData::Spacing},
        {"Width", &TComblineData::Width},           {"Fringe", &TComblineData::Fringe},
        {"ChebB", &TComblineData::ChebB},
    };
    for (const auto& array : arrays)
        for (int k = 0; k < ArraySize; ++k)
            fields << QStringLiteral("%1[%2]=%3").arg(QLatin1String(array.name)).arg(k).arg(Bits((r.*array.field)[k]));
    return fields;
}

// The locale of the other decimal separator, for another process.
const char* OtherLocale(bool german) { return german ? "C.UTF-8" : "de_DE.UTF-8"; }

// The argument that makes this program the other process: it opens the
// design file given after it in the input window, presses Calculate and
// prints the record's Fields, one a line.
constexpr const char* ReopenArgument = "--reopen-and-calculate";

int ReopenAndCalculate(const QString& path)
{
    TInputForm form;
    TComblineResultsForm results;
    form.ShowResultsIn(&results);
    form.show();
    try {
        form.OpenDesign(path);
        form.CalculateButtonClick();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(Fields(DesignData).join('\n')));
    return 0;
}

}  // namespace

class TDesignRoundTripTests : public QObject {
    Q_OBJECT

    std::unique_ptr<TBoxCatcher> catcher;
    std::unique_ptr<TInputForm> input;
    std::unique_ptr<TComblineResultsForm> results;
    QTemporaryDir folder;
    bool german = false;  // this run's locale has a decimal comma

    // Types the inputs with this run's separator, presses Calculate and
    // saves through the Save dialog; the file's path.
    QString typeCalculateAndSave(const char* name)
    {
        EnterInputs(input.get(), Typed(QLatin1Char(german ? ',' : '.')));
        if (!PressCalculate(input.get(), *catcher).isEmpty())
            qWarning("Calculate brought up a box");
        const QString path = folder.filePath(QLatin1String(name));
        catcher->AnswerFileDialog(path);
        QTest::mouseClick(input->SaveButton, Qt::LeftButton);
        if (catcher->TakeDialogs().size() != 1)
            qWarning("Save showed no dialog");
        return path;
    }

private slots:
    void init()
    {
        german = qEnvironmentVariable("LC_ALL").startsWith("de_DE");
        QCOMPARE(DecimalSeparator(), german ? ',' : '.');  // read from the real setting at start-up
        OpenWindows(catcher, input, results);
    }

    void cleanup()
    {
        ReadDecimalSeparator();
        QVERIFY(CloseWindowsWithNoBoxLeft(catcher, input, results));
    }

    void savedUnderOneSeparatorOpensUnderTheOther()
    {
        const QString path = typeCalculateAndSave("round.combline");
        const TComblineData saved = DesignData;
        QCOMPARE(saved.NumElements, 6);
        // In the file every real has a full stop.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject inputs = QJsonDocument::fromJson(file.readAll()).object().value("inputs").toObject();
        QCOMPARE(inputs.value("Ripple").toString(), QStringLiteral("0.05"));
        QCOMPARE(inputs.value("CentreFreq").toString(), QStringLiteral("1296.5"));
        QCOMPARE(inputs.value("Dielectric").toString(), QStringLiteral("2.1"));

        ReadDecimalSeparator(german ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany));
        const char switched = DecimalSeparator();
        QCOMPARE(switched, german ? '.' : ',');
        DesignData = TComblineData{};
        TInputForm reopened;
        reopened.ShowResultsIn(results.get());
        reopened.show();
        catcher->AnswerFileDialog(path);
        QTest::mouseClick(reopened.OpenButton, Qt::LeftButton);
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        QCOMPARE(reopened.RippleEdit->text(), Typed(QLatin1Char(switched)).ripple);
        QCOMPARE(reopened.CentreFreqEdit->text(), Typed(QLatin1Char(switched)).centre);
        QVERIFY(PressCalculate(&reopened, *catcher).isEmpty());
        QCOMPARE(Fields(DesignData), Fields(saved));
    }

    // The same across two processes, as on two machines: saved here under
    // this run's locale, opened by another process started under the
    // other locale (LC_ALL=C.UTF-8 for de_DE.UTF-8 and the other way round).
    void savedUnderOneLocaleOpensUnderTheOtherInAnotherProcess()
    {
        const QString path = typeCalculateAndSave("machine.combline");
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", OtherLocale(german));
        other.setProcessEnvironment(environment);
        other.start(QCoreApplication::applicationFilePath(), {ReopenArgument, path});
        QVERIFY(other.waitForFinished(30000));
        QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0,
                 other.readAllStandardError().constData());
        const QStringList reopened = QString::fromUtf8(other.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(reopened, Fields(DesignData));
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    if (argc == 3 && std::strcmp(argv[1], ReopenArgument) == 0)
        return ReopenAndCalculate(QString::fromLocal8Bit(argv[2]));
    TDesignRoundTripTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DesignRoundTripTests.moc"
