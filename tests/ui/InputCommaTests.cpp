// A comma as the regional decimal separator, read and shown end to end.
// CTest runs this with LC_ALL=de_DE.UTF-8: Qt reads the comma into
// QLocale::system(), and QApplication's setlocale(LC_ALL, "") makes glibc's
// C locale German too, so a number that went through strtold or printf
// would come out differently. Also the QEvent::LocaleChange path: the
// separator is read again when the application object is told of a change.
#include <QLocale>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "Combline.h"
#include "ComblineResults.h"
#include "ErrorReport.h"
#include "WindowTestSupport.h"
#include "Regional.h"

namespace QTest {
template <>
inline char* toString(const long double& value)
{
    return qstrdup(QByteArray::number(static_cast<double>(value), 'g', 17).constData());
}
}  // namespace QTest

class TInputCommaTests : public QObject {
    Q_OBJECT

    TInputForm* form = nullptr;
    std::unique_ptr<TBoxCatcher> catcher;

private slots:
    void initTestCase()
    {
        form = new TInputForm;
        form->ShowResultsIn(new TComblineResultsForm);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        // Read at start-up (WatchRegionalSettings in main below, as in the program's main).
        QCOMPARE(DecimalSeparator(), ',');
        // The trap is armed: the C library itself now writes a comma.
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.1f", 1.5);
        QVERIFY2(std::strcmp(printed, "1,5") == 0,
                 "the glibc locale de_DE.UTF-8 is missing (scripts/install-deps generates it)");
    }

    void init()
    {
        catcher = std::make_unique<TBoxCatcher>();
        ResultsWindow()->hide();
        DesignData = TComblineData{};
        ReadDecimalSeparator();
    }

    void cleanup() { VerifyNoBoxLeft(catcher); }

    void commaReadAndShown()
    {
        EnterInputs(form, {"5", "Tchebyscheff", "0,1", "100", "10", "45,0", "12,7", "1,0", "Copper"});
        QVERIFY(PressCalculate(form, *catcher).isEmpty());
        QCOMPARE(DesignData.Ripple, 0.1L);
        QCOMPARE(DesignData.GPSpacing, 12.7L);
        QCOMPARE(DesignData.Dielectric, 1.0L);
        QVERIFY(ResultsWindow()->isVisible());
        QCOMPARE(ResultText("Ripple"), QStringLiteral("0,10"));
        QCOMPARE(ResultText("NumElements"), QStringLiteral("5,00"));
        QCOMPARE(ResultText("CentreFreq"), QStringLiteral("100,00"));
        QCOMPARE(ResultText("LowerFreq"), QStringLiteral("95,00"));
        QCOMPARE(ResultText("LineLenDeg"), QStringLiteral("45,00"));
        QCOMPARE(ResultText("LineLenmm"), QStringLiteral("374,75"));
        QCOMPARE(ResultText("GPSpacing"), QStringLiteral("12,70"));
        QCOMPARE(ResultText("EndCap"), QStringLiteral("22,80"));
        QCOMPARE(ResultText("Dielectric"), QStringLiteral("1,00"));
        QCOMPARE(ResultText("G0"), QStringLiteral("1,00"));
    }

    // The other decimal mark is refused; the line beneath the message names
    // the field and says how this locale writes decimals.
    void fullStopRefused()
    {
        EnterInputs(form, {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12,7", "2,1", "Copper"});
        const QList<TCapturedBox> boxes = PressCalculate(form, *catcher);
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), QStringLiteral("'0.1' is not a valid floating point value."));
        QCOMPARE(boxes.front().informativeText,
                 QStringLiteral("Field: Pass Band Ripple. This locale writes decimals as 0,1."));
        QCOMPARE(DesignData.NumElements, 5);
        QVERIFY(!ResultsWindow()->isVisible());
    }

    // The note on decimals is for a real input with a full stop in it alone.
    void decimalNoteOnlyForAFullStopInARealInput_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("a whole count written with a full stop")
            << "5.0" << "100" << "'5.0' is not a valid integer value." << "Field: Number of Elements (Max 20)";
        QTest::newRow("a real input with no full stop")
            << "5" << "1OO" << "'1OO' is not a valid floating point value." << "Field: Centre Frequency";
        QTest::newRow("a real input with a full stop and a unit") << "5" << "1.5 GHz"
            << "'1.5 GHz' is not a valid floating point value."
            << "Field: Centre Frequency. This locale writes decimals as 0,1.";
    }

    void decimalNoteOnlyForAFullStopInARealInput()
    {
        QFETCH(QString, count);
        QFETCH(QString, centre);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        EnterInputs(form, {count, "Tchebyscheff", "0,1", centre, "10", "45", "12,7", "2,1", "Copper"});
        const QList<TCapturedBox> boxes = PressCalculate(form, *catcher);
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), message);
        QCOMPARE(boxes.front().informativeText, detail);
    }

    // Another separator stands in until the application is told that the
    // regional settings changed; then the comma is read again and both the
    // inputs and the results follow.
    void readAgainOnLocaleChange()
    {
        ReadDecimalSeparator(QLocale::c());
        QCOMPARE(DecimalSeparator(), '.');
        EnterInputs(form, {"5", "Tchebyscheff", "0.1", "100", "10", "45", "12.7", "2.1", "Copper"});
        QVERIFY(PressCalculate(form, *catcher).isEmpty());
        QCOMPARE(ResultText("Ripple"), QStringLiteral("0.10"));

        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(DecimalSeparator(), ',');
        EnterInputs(form, {"5", "Tchebyscheff", "0,2", "100", "10", "45", "12,7", "2,1", "Copper"});
        QVERIFY(PressCalculate(form, *catcher).isEmpty());
        QCOMPARE(DesignData.Ripple, 0.2L);
        QCOMPARE(ResultText("Ripple"), QStringLiteral("0,20"));
        QCOMPARE(ResultText("GPSpacing"), QStringLiteral("12,70"));
    }

    void cleanupTestCase()
    {
        delete ResultsWindow();
        delete form;
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    WatchRegionalSettings(application);
    TInputCommaTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "InputCommaTests.moc"
