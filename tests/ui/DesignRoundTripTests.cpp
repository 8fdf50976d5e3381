// A design saved under one regional decimal separator and opened under the
// other gives the same record after Calculate, bit for bit. CTest runs this
// under LC_ALL=de_DE.UTF-8 (typed with commas, opened under a full stop)
// and under LC_ALL=C.UTF-8 (the other way round): the first half of each
// run uses the process's real regional setting, the second switches the
// separator with ReadDecimalSeparator(QLocale(...)), as a user whose design
// was saved on another machine opens it.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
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

// The 80 bits of an extended real (the rest of its 16 bytes is padding).
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// The first field in which the records differ, or an empty text.
QString FirstDifference(const TComblineData& a, const TComblineData& b)
{
    if (a.NumElements != b.NumElements)
        return "NumElements";
    if (a.ResponseType != b.ResponseType)
        return "ResponseType";
    if (a.Material != b.Material)
        return "Material";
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
        if (!SameBits(a.*scalar.field, b.*scalar.field))
            return scalar.name;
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
            if (!SameBits((a.*array.field)[k], (b.*array.field)[k]))
                return QStringLiteral("%1[%2]").arg(QLatin1String(array.name)).arg(k);
    return {};
}

}  // namespace

class TDesignRoundTripTests : public QObject {
    Q_OBJECT

private slots:
    void savedUnderOneSeparatorOpensUnderTheOther()
    {
        const bool german = qEnvironmentVariable("LC_ALL").startsWith("de_DE");
        const char regional = german ? ',' : '.';
        QCOMPARE(DecimalSeparator(), regional);  // read from the real setting at start-up
        const QLocale other = german ? QLocale::c() : QLocale(QLocale::German, QLocale::Germany);

        auto catcher = std::make_unique<TBoxCatcher>();
        QTemporaryDir folder;
        TInputForm form;
        InputForm = &form;
        TComblineResultsForm results;
        ComblineResultsForm = &results;
        form.show();

        const TInputs typed = Typed(QLatin1Char(regional));
        EnterInputs(&form, typed);
        QVERIFY(PressCalculate(&form, *catcher).isEmpty());
        const TComblineData saved = DesignData;
        QCOMPARE(saved.NumElements, 6);

        const QString path = folder.filePath("round.combline");
        catcher->AnswerFileDialog(path);
        QTest::mouseClick(form.SaveButton, Qt::LeftButton);
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        // In the file every real has a full stop.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject inputs = QJsonDocument::fromJson(file.readAll()).object().value("inputs").toObject();
        QCOMPARE(inputs.value("Ripple").toString(), QStringLiteral("0.05"));
        QCOMPARE(inputs.value("CentreFreq").toString(), QStringLiteral("1296.5"));
        QCOMPARE(inputs.value("Dielectric").toString(), QStringLiteral("2.1"));

        ReadDecimalSeparator(other);
        const char switched = DecimalSeparator();
        QCOMPARE(switched, german ? '.' : ',');
        DesignData = TComblineData{};
        TInputForm reopened;
        reopened.show();
        catcher->AnswerFileDialog(path);
        QTest::mouseClick(reopened.OpenButton, Qt::LeftButton);
        QCOMPARE(catcher->TakeDialogs().size(), 1);
        QCOMPARE(reopened.RippleEdit->text(), Typed(QLatin1Char(switched)).ripple);
        QCOMPARE(reopened.CentreFreqEdit->text(), Typed(QLatin1Char(switched)).centre);
        QVERIFY(PressCalculate(&reopened, *catcher).isEmpty());
        QCOMPARE(FirstDifference(DesignData, saved), QString());

        ReadDecimalSeparator();
        ComblineResultsForm = nullptr;
        VerifyNoBoxLeft(catcher);
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    TDesignRoundTripTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DesignRoundTripTests.moc"
