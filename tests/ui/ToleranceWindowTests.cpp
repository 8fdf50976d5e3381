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
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "BarTable.h"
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
    void exportsCarryTheTuningOfTheLastRun();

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
    // The file a click on `button` of `window` exports, the save dialog
    // answered with `path`.
    QString exported(QWidget* window, const char* button, const QString& path)
    {
        boxes_->AnswerFileDialog(path);
        QTest::mouseClick(window->findChild<QPushButton*>(L(button)), Qt::LeftButton);
        if (!WaitForWorkers())
            return L("<workers still running>");
        boxes_->TakeDialogs();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : L("<unreadable>");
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
                            .arg(QString::fromStdString(FormatRealDecimals(plan.CapacitorToFitPf[1], 3, '.')),
                                 QString::fromStdString(FormatReal(core.TuningRangePf[1], '.'))));
    QCOMPARE(child<QProgressBar>("RunProgress")->value(), 12);
    // The Bar Dimensions table carries each resonator's tuning range; the
    // input line has none.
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

// After a run, the Bar Dimensions window's drawing gives each resonator's
// capacitor to fit with its tuning range and the builds it was found over,
// and the results window's cut list its "tuning" section, with the values
// the Tolerances window found; before a run and after a new housing or a
// new design neither says anything of tuning.
void TToleranceWindowTests::exportsCarryTheTuningOfTheLastRun()
{
    calculate(Three);
    TToleranceForm* form = open();
    waitIdle();
    QTemporaryDir folder;
    const auto file = [&](const char* name) { return folder.filePath(L(name)); };
    TBarsForm* barsForm = results_->BarsForm();
    QVERIFY(!exported(barsForm, "ExportDrawingButton", file("before.svg")).contains(L("tuning")));
    QVERIFY(!exported(results_.get(), "ExportButton", file("before.csv")).contains(L("tuning,")));

    child<QSpinBox>("BuildsEdit")->setValue(6);
    child<QSpinBox>("SeedEdit")->setValue(7);
    QTest::mouseClick(child<QPushButton>("RunButton"), Qt::LeftButton);
    waitIdle();
    QVERIFY(form->Result());
    const std::vector<double> range = form->Result()->TuningRangePf;
    QCOMPARE(range.size(), std::size_t(3));
    const QString svg = exported(barsForm, "ExportDrawingButton", file("after.svg"));
    const QString csv = exported(results_.get(), "ExportButton", file("after.csv"));
    const TBarTable bars = MakeBarTable(*results_->Build(), '.');
    const QChar space(0x00a0);  // the drawing keeps each capacitor's text on one line
    for (std::size_t k = 0; k < range.size(); ++k) {
        const QString resonator = QString::number(k + 1);
        const QString capacitor = QString::fromStdString(FormatRealDecimals(bars.CapacitorToFitPf[k + 1], 3, '.'));
        const QString drawn = (L("C%1 %2 pF, tuning \u00b1%3 pF")
                                   .arg(resonator, capacitor, QString::fromStdString(FormatReal(range[k], '.'))))
                                  .replace(QLatin1Char(' '), space);
        QVERIFY2(svg.contains(drawn), qPrintable(drawn));
        const QString row = L("\r\ntuning,C%1,%2,pF,")
                                .arg(resonator, QString::fromStdString(FormatRealDecimals(range[k], 3, '.')));
        QVERIFY2(csv.contains(row), qPrintable(row));
    }
    // The defaults of the workshop's tolerances, the run's builds and seed.
    const QString basis = L("99 % of 6 builds of the field-solved bars, widths and gaps 0.02 mm, line length "
                            "0.05 mm, taps 0.1 mm, capacitors 2 %, ground plane 0.02 mm, uniform, seed 7");
    QVERIFY2(csv.contains(L("\r\ntuning,Basis,\"") + basis + L("\"")), qPrintable(csv));
    // The drawing's words, its lines joined: the word wrap may break the basis anywhere.
    QVERIFY(QString(svg).remove(QRegularExpression(L("<[^>]*>"))).simplified().contains(basis + L(": C1")));
    QFile::remove(Artifact("bars-drawing-tuning.svg"));
    QVERIFY(QFile::copy(file("after.svg"), Artifact("bars-drawing-tuning.svg")));

    QCOMPARE(results_->Tuning(0).RangePf, range);
    // A new housing makes a new build, with no tuning range of it yet.
    THousing housing = barsForm->Housing();
    housing.EndClearanceMm += 1;
    results_->ChooseHousing(housing);
    QVERIFY(results_->Tuning(0).RangePf.empty() && results_->Tuning(TappedRealisation).RangePf.empty());
    QVERIFY(!exported(results_.get(), "ExportButton", file("housing.csv")).contains(L("tuning,")));

    // A new design likewise.
    calculate(ThreeWide);
    waitIdle();
    QVERIFY(results_->Tuning(0).RangePf.empty());
    QVERIFY(!exported(barsForm, "ExportDrawingButton", file("new.svg")).contains(L("tuning")));
    QVERIFY(!exported(results_.get(), "ExportButton", file("new.csv")).contains(L("tuning,")));
}

QTEST_MAIN(TToleranceWindowTests)
#include "ToleranceWindowTests.moc"
