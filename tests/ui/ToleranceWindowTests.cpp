// The Tolerances window on the offscreen platform, driven as a user drives
// it: the design typed and calculated, the Bars window's Tolerances
// button, Run, Cancel, a new Calculate; what it shows held against the
// core's own run of the same settings (Tolerance.h, tested in
// tests/design), and a screenshot in artifacts/ for a person to look at.
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <memory>

#include "BarsWindow.h"
#include "Combline.h"
#include "ComblineResults.h"
#include "Regional.h"
#include "ToleranceWindow.h"
#include "WindowTestSupport.h"

namespace {

QString L(const char* text) { return QString::fromUtf8(text); }

QString Artifact(const char* name)
{
    const QString folder = QStringLiteral(COMBLINE_ARTIFACTS);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Three equal-ripple resonators at 1000 MHz, 50 MHz wide, 45 degree lines,
// b 10 mm, air: bars of ordinary proportions.
const TInputs Three = {L("3"), L("Tchebyscheff"), L("0.1"), L("1000"), L("50"), L("45"), L("10"), L("1"), L("Copper")};
// The same 10 % wide: other bars.
const TInputs ThreeWide = {L("3"), L("Tchebyscheff"), L("0.1"), L("1000"), L("100"), L("45"), L("10"), L("1"), L("Copper")};

// Sensitivities and runs take a second or two unoptimised under the
// sanitizers; a hang fails after this.
constexpr int WaitMs = 60000;

}  // namespace

class TToleranceWindowTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensFromTheBarsWindowWithRankedSensitivities();
    void runShowsTheCoreResult();
    void cancelStopsTheRun();
    void newCalculateCancelsTheRun();

private:
    void calculate(const TInputs& inputs)
    {
        EnterInputs(input_.get(), inputs);
        QCOMPARE(PressCalculate(input_.get(), *boxes_).size(), 0);
    }
    TToleranceForm* open()
    {
        QTest::mouseClick(results_->findChild<QPushButton*>(L("BarsButton")), Qt::LeftButton);
        TBarsForm* bars = results_->BarsForm();
        QTest::mouseClick(bars->findChild<QPushButton*>(L("ToleranceButton")), Qt::LeftButton);
        return bars->ToleranceForm();
    }
    template <class T>
    T* child(const char* name) const
    {
        return results_->BarsForm()->ToleranceForm()->findChild<T*>(L(name));
    }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!results_->BarsForm()->ToleranceForm()->Busy(), WaitMs); }

    std::unique_ptr<TBoxCatcher> boxes_;
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;
};

void TToleranceWindowTests::initTestCase()
{
    ReadDecimalSeparator(QLocale::c());
    OpenWindows(boxes_, input_, results_);
    QVERIFY(QTest::qWaitForWindowExposed(input_.get()));
}

void TToleranceWindowTests::cleanupTestCase() { QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_)); }

// The button sits on the Bars window's Close row between the choice of
// input and output and Export, which keep their places; the table lists
// every dimension once, the largest effect first.
void TToleranceWindowTests::opensFromTheBarsWindowWithRankedSensitivities()
{
    calculate(Three);
    QTest::mouseClick(results_->findChild<QPushButton*>(L("BarsButton")), Qt::LeftButton);
    TBarsForm* bars = results_->BarsForm();
    auto* button = bars->findChild<QPushButton*>(L("ToleranceButton"));
    QVERIFY(button && button->isEnabled());
    for (const char* other : {"ExportDrawingButton", "CloseButton", "TappedChoice"})
        QVERIFY2(!bars->findChild<QWidget*>(L(other))->geometry().intersects(button->geometry()), other);
    QVERIFY(button->geometry().left() > bars->findChild<QWidget*>(L("TappedChoice"))->geometry().right());
    QVERIFY(button->geometry().right() < bars->findChild<QWidget*>(L("ExportDrawingButton"))->geometry().left());

    TToleranceForm* form = open();
    QVERIFY(form && form->isVisible());
    waitIdle();
    auto* table = child<QTableWidget>("SensitivityTable");
    QCOMPARE(table->rowCount(), 5 + 4 + 1 + 3 + 1);  // widths, gaps, length, capacitors, ground plane
    QSet<QString> names;
    double previous = INFINITY;
    for (int row = 0; row < table->rowCount(); ++row) {
        names << table->item(row, TToleranceForm::DimensionColumn)->text();
        const double effect = std::max(std::fabs(table->item(row, TToleranceForm::CentreColumn)->text().toDouble()),
                                       std::fabs(table->item(row, TToleranceForm::BandwidthColumn)->text().toDouble()));
        // Read back from texts of a few significant digits: 1 % of slack.
        QVERIFY2(effect <= previous * 1.01 + 1e-9, qPrintable(table->item(row, 0)->text()));
        previous = effect;
    }
    QCOMPARE(names.size(), table->rowCount());
    QVERIFY(names.contains(L("C2")) && names.contains(L("Gap 0-1")) && names.contains(L("Ground-plane spacing")));
    QVERIFY(child<QPushButton>("RunButton")->isEnabled());
}

// Run gives what the core gives for the same settings: the yield, the
// worst build, the tuning range of each resonator, the envelope and the
// histograms drawn.
void TToleranceWindowTests::runShowsTheCoreResult()
{
    TToleranceForm* form = open();
    waitIdle();
    child<QSpinBox>("BuildsEdit")->setValue(12);
    child<QSpinBox>("SeedEdit")->setValue(4);
    QTest::mouseClick(child<QPushButton>("RunButton"), Qt::LeftButton);
    waitIdle();
    QVERIFY(form->Result());
    TMonteCarloSettings settings = form->Settings();
    settings.Threads = 1;
    const TTolerancePlan plan = PlanTolerances(TDesignBuild(results_->BarsForm()->Design()), {2, false});
    const TMonteCarloResult core = RunMonteCarlo(plan, settings);
    QCOMPARE(form->Result()->Passed, core.Passed);
    QCOMPARE(child<QLabel>("YieldLabel")->text(),
             L("Yield %1 % (%2 of 12 builds pass)").arg(QString::fromStdString(FormatReal(100 * core.Yield, '.'))).arg(core.Passed));
    QVERIFY2(child<QLabel>("WorstLabel")->text().startsWith(L("Worst build: number %1,").arg(core.Worst + 1)),
             qPrintable(child<QLabel>("WorstLabel")->text()));
    const QStringList tuning = child<QLabel>("TuningLabel")->text().split(QLatin1Char('\n'));
    QCOMPARE(tuning.size(), 3);
    QCOMPARE(tuning[1], L("C2 %1 pF, tuning \u00b1%2 pF")
                            .arg(QString::fromStdString(FormatRealDecimals(plan.Nominal.EndCapPf[1], 3, '.')),
                                 QString::fromStdString(FormatReal(core.TuningRangePf[1], '.'))));
    QCOMPARE(child<QProgressBar>("RunProgress")->value(), 12);
    // The Bar Dimensions table carries the tuning range beside each
    // resonator's loading capacitance; the input line has none.
    auto* bars = results_->BarsForm()->findChild<QTableWidget*>(L("BarTable"));
    QCOMPARE(bars->item(2, TBarsForm::TuningColumn)->text(),
             L("\u00b1") + QString::fromStdString(FormatReal(core.TuningRangePf[1], '.')));
    QCOMPARE(bars->item(0, TBarsForm::TuningColumn)->text(), QString());
    QCOMPARE(child<QChartView>("EnvelopeChartView")->chart()->series().size(), 4);
    QCOMPARE(child<QChartView>("CentreHistogramView")->chart()->series().size(), 1);
    QCOMPARE(child<QChartView>("ReturnLossHistogramView")->chart()->series().size(), 1);
    QTest::qWait(50);  // the charts lay out their axes in the event loop
    QVERIFY(form->grab().save(Artifact("tolerance-window.png")));
    QVERIFY(results_->BarsForm()->grab().save(Artifact("bars-window-tuning.png")));
}

// Cancel stops a long run at once: the builds under way finish, the rest
// are not run, and Run is offered again.
void TToleranceWindowTests::cancelStopsTheRun()
{
    TToleranceForm* form = open();
    waitIdle();
    child<QSpinBox>("BuildsEdit")->setValue(100000);
    QTest::mouseClick(child<QPushButton>("RunButton"), Qt::LeftButton);
    QVERIFY(form->Busy());
    QVERIFY(child<QPushButton>("CancelButton")->isEnabled());
    QTest::mouseClick(child<QPushButton>("CancelButton"), Qt::LeftButton);
    QVERIFY(!form->Busy());
    QCOMPARE(child<QLabel>("StatusLabel")->text(), L("Cancelled."));
    QVERIFY(child<QPushButton>("RunButton")->isEnabled());
    QVERIFY(!form->Result());
}

// A new Calculate while builds run cancels them; the window then shows the
// new design's sensitivities, and nothing of the old run.
void TToleranceWindowTests::newCalculateCancelsTheRun()
{
    TToleranceForm* form = open();
    waitIdle();
    child<QSpinBox>("BuildsEdit")->setValue(100000);
    QTest::mouseClick(child<QPushButton>("RunButton"), Qt::LeftButton);
    QVERIFY(form->Busy());
    calculate(ThreeWide);
    waitIdle();
    QVERIFY(!form->Result());
    QCOMPARE(child<QLabel>("YieldLabel")->text(), QString());
    // The tuning range found for the old design is gone from the table.
    auto* bars = results_->BarsForm()->findChild<QTableWidget*>(L("BarTable"));
    QCOMPARE(bars->item(2, TBarsForm::TuningColumn)->text(), QString());
    const TTolerancePlan plan = PlanTolerances(TDesignBuild(results_->BarsForm()->Design()), {2, false});
    QCOMPARE(results_->BarsForm()->Design().Bandwidth, 100.0L);
    auto* table = child<QTableWidget>("SensitivityTable");
    QCOMPARE(table->rowCount(), static_cast<int>(plan.Dimensions.size()));
}

QTEST_MAIN(TToleranceWindowTests)
#include "ToleranceWindowTests.moc"
