// The response window on the offscreen platform, driven the way a user
// drives it: the design typed into the input window, Calculate, the
// results window's Response button, the mouse and the keys on the plot.
// Every test opens its own windows (init) and closes them (cleanup), so
// each passes alone and in any order.
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "Combline.h"
#include "ComblineResults.h"
#include "Design.h"
#include "DesignInputs.h"
#include "Regional.h"
#include "ResponseWindow.h"
#include "WindowTestSupport.h"

namespace {

constexpr double PiD = 3.14159265358979323846;

// A mouse event on the plot's viewport as the window system delivers it
// (QTest::mouseMove on a widget only moves the cursor on this platform).
void SendMouse(QWidget* viewport, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, viewport->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void MoveMouse(QWidget* viewport, QPoint position, Qt::MouseButtons buttons = Qt::NoButton)
{
    SendMouse(viewport, QEvent::MouseMove, position, Qt::NoButton, buttons);
}

void Drag(QWidget* viewport, QPoint from, QPoint to, Qt::MouseButton button)
{
    SendMouse(viewport, QEvent::MouseButtonPress, from, button, button);
    for (int step = 1; step <= 4; ++step)
        MoveMouse(viewport, from + (to - from) * step / 4, button);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void Wheel(QWidget* viewport, QPoint position, int angle)
{
    QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

QString Text(const QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

double Number(const QWidget* window, const char* name)
{
    bool ok = false;
    const double value = Text(window, name).toDouble(&ok);
    return ok ? value : NAN;
}

QList<QPointF> Points(const TResponseForm* form, const char* series)
{
    auto* found = form->Chart()->findChild<QXYSeries*>(QString::fromLatin1(series));
    return found ? found->points() : QList<QPointF>{};
}

QStringList TickLabels(const TResponseForm* form, const char* axis)
{
    auto* found = form->Chart()->findChild<QCategoryAxis*>(QString::fromLatin1(axis));
    return found ? found->categoriesLabels() : QStringList{};
}

TInputs Inputs(const QString& n, const QString& response, const QString& centre, const QString& bandwidth)
{
    const QString ripple = QStringLiteral("0") + QLatin1Char(DecimalSeparator()) + QStringLiteral("1");
    return {n, response, ripple, centre, bandwidth, QStringLiteral("45"), QStringLiteral("10"), QStringLiteral("1"),
            QStringLiteral("Copper")};
}

// The design run as the input window runs it: LineLength in degrees
// here, radians after the run.
TComblineData RunKnownDesign(int n, const char* response, double f0, double bandwidth, double degrees = 45)
{
    DesignInputs in;
    in.n = n;
    in.response = response;
    in.f0 = f0;
    in.bandwidth = bandwidth;
    in.degrees = degrees;
    return in.Run();
}

}  // namespace

class TResponseWindowTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensFromTheResponseButton();
    void followsANewCalculate();
    void keepsItsDesignWhenACalculateFaults();
    void readsOutTheResponseUnderTheMouse();
    void closeHidesAndHandsActivationBack_data();
    void closeHidesAndHandsActivationBack();
    void resultsWindowHandsActivationBack();
    void isOwnedByTheResultsWindow();
    void unplottableDesignShowsANotice_data();
    void unplottableDesignShowsANotice();
    void designBeyondDoubleRangeShowsANotice();
    void simulatesLossesUnlessLossless();
    void designWithoutUnloadedQIsSimulatedLossless();
    void wheelZoomsAboutThePointer();
    void dragPansAndRightDragZoomsToARectangle();
    void doubleClickAndHomeRestoreTheView();
    void passBandViewShowsTheRipple();
    void wideViewShowsTheSpuriousBand();
    void keyboard();
    void minimumSizeFitsASmallScreen();
    void legendDrawsTheSeriesLines();
    void figuresIncludeTheAttenuationBeyondTheBand();
    void listsTheRealisations();
    void figuresFollowTheRealisation();
    void realisationThatCannotBeBuiltShowsWhy();
    void barsAreBuiltOffTheWindowsThread();
    void showsTheRegionalSeparator();
    void unsolvedPointsBreakTheCurve();
    void screenshots();

private:
    // Types a design into the input window and presses Calculate; the
    // boxes it raised.
    QList<TCapturedBox> calculate(const TInputs& inputs);
    // A five-resonator 0.1 dB design at 1000 MHz, 100 MHz wide, with the
    // response window opened on it.
    TResponseForm* openOnFivePoles();
    QWidget* viewport(TResponseForm* form) const;

    std::unique_ptr<TBoxCatcher> boxes_;
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;
};

// Every test starts from the program's two windows as main() builds them
// and the full stop as the decimal separator: each sets up what it needs,
// so the tests pass alone and in any order.
void TResponseWindowTests::init()
{
    ReadDecimalSeparator(QLocale::c());
    OpenWindows(boxes_, input_, results_);
    QVERIFY(QTest::qWaitForWindowExposed(input_.get()));
}

void TResponseWindowTests::cleanup()
{
    ReadDecimalSeparator(QLocale::c());
    QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_));
}

QList<TCapturedBox> TResponseWindowTests::calculate(const TInputs& inputs)
{
    EnterInputs(input_.get(), inputs);
    const QList<TCapturedBox> boxes = PressCalculate(input_.get(), *boxes_);
    if (!WaitForWorkers())
        qWarning("the response window stayed busy");
    return boxes;
}

TResponseForm* TResponseWindowTests::openOnFivePoles()
{
    if (!calculate(Inputs(QStringLiteral("5"), QStringLiteral("Tchebyscheff"), QStringLiteral("1000"),
                          QStringLiteral("100")))
             .isEmpty())
        return nullptr;
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    TResponseForm* form = results_->ResponseWindow();
    if (form && !QTest::qWaitForWindowExposed(form))
        qWarning("the response window was not exposed");
    return form;
}

QWidget* TResponseWindowTests::viewport(TResponseForm* form) const
{
    return form->findChild<QChartView*>(QStringLiteral("ResponseChartView"))->viewport();
}

// A 0.1 dB five-resonator design at 1000 MHz, 100 MHz wide: the plot spans
// f0 +- 1.5 x 100 MHz, the markers stand on the requested edges 950 and
// 1050 MHz, the measured centre lies within 1 % of f0 and the width within
// 15 % of 100 MHz (the design method's accuracy at 10 % bandwidth).
void TResponseWindowTests::opensFromTheResponseButton()
{
    QVERIFY(calculate(Inputs(QStringLiteral("5"), QStringLiteral("Tchebyscheff"), QStringLiteral("1000"),
                             QStringLiteral("100")))
                .isEmpty());
    QVERIFY(results_->isVisible());
    QVERIFY(!results_->ResponseWindow());

    auto* button = results_->findChild<QPushButton*>(QStringLiteral("ResponseButton"));
    QCOMPARE(button->text(), QStringLiteral("Response"));
    QTest::mouseClick(button, Qt::LeftButton);
    TResponseForm* form = results_->ResponseWindow();
    QVERIFY(form && form->isVisible());
    QVERIFY(form->isWindow());
    QCOMPARE(form->windowTitle(), QStringLiteral("Frequency Response"));
    QCOMPARE(form->Notice(), QString());

    const QList<QPointF> s21 = Points(form, "S21Series");
    QCOMPARE(s21.size(), TResponseForm::SweepPoints);
    QCOMPARE(Points(form, "S11Series").size(), TResponseForm::SweepPoints);
    QCOMPARE(s21.front().x(), 850.0);
    QCOMPARE(s21.back().x(), 1150.0);
    QCOMPARE(Points(form, "LowerEdgeMarker").front().x(), 950.0);
    QCOMPARE(Points(form, "UpperEdgeMarker").front().x(), 1050.0);

    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000.00"));
    QCOMPARE(Text(form, "RequestedLower"), QStringLiteral("950.00"));
    QCOMPARE(Text(form, "RequestedUpper"), QStringLiteral("1050.00"));
    QCOMPARE(Text(form, "RequestedWidth"), QStringLiteral("100.00"));
    QCOMPARE(Text(form, "RequestedLoss"), QStringLiteral("0.10"));
    // 0.1 dB of loss in a lossless filter is 16.43 dB of return loss.
    QCOMPARE(Text(form, "RequestedReturnLoss"), QStringLiteral("16.43"));
    QVERIFY(std::fabs(Number(form, "MeasuredCentre") - 1000.0) <= 10.0);
    QVERIFY(std::fabs(Number(form, "MeasuredWidth") - 100.0) <= 15.0);

    // Whole ticks print without decimals, through the program's formatter.
    QVERIFY2(TickLabels(form, "FrequencyAxis").contains(QStringLiteral("1000")),
             qPrintable(TickLabels(form, "FrequencyAxis").join(QLatin1Char(' '))));
    QVERIFY(TickLabels(form, "DbAxis").contains(QStringLiteral("-20")));
}

// A new Calculate while the window is open replots it for the new design.
void TResponseWindowTests::followsANewCalculate()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QVERIFY(calculate(Inputs(QStringLiteral("3"), QStringLiteral("Maximally Flat"), QStringLiteral("2000"),
                             QStringLiteral("150")))
                .isEmpty());
    QCOMPARE(results_->ResponseWindow(), form);
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("2000.00"));
    QCOMPARE(Text(form, "RequestedLoss"), QStringLiteral("3.01"));
    QCOMPARE(Points(form, "S21Series").front().x(), 2000.0 - 225.0);
    QCOMPARE(Points(form, "LowerEdgeMarker").front().x(), 1925.0);
    QCOMPARE(form->Design().NumElements, 3);
}

// A Calculate whose run faults (f0 = 0 divides by zero) reports its error
// and leaves the window showing the last design that ran to its end.
void TResponseWindowTests::keepsItsDesignWhenACalculateFaults()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    const QList<QPointF> before = Points(form, "S21Series");
    const QString measured = Text(form, "MeasuredCentre");
    const QList<TCapturedBox> caught = calculate(
        Inputs(QStringLiteral("3"), QStringLiteral("Maximally Flat"), QStringLiteral("0"), QStringLiteral("150")));
    QCOMPARE(caught.size(), 1);
    QCOMPARE(caught.front().text, QStringLiteral("Floating point division by zero."));
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000.00"));
    QCOMPARE(Text(form, "MeasuredCentre"), measured);
    QCOMPARE(Points(form, "S21Series"), before);
}

// Over the plot the readout gives the frequency under the mouse, both
// magnitudes and the group delay there; off the plot it returns to its
// prompt. At f0 the five-resonator design passes (|S21| within a few tenths
// of a dB with its losses) and delays by a few ns (a 10 % band of five
// poles: about n / (pi BW) = 16 ns, within a factor of two).
void TResponseWindowTests::readsOutTheResponseUnderTheMouse()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    auto* readout = form->findChild<QLabel*>(QStringLiteral("CursorReadout"));
    const QString prompt = readout->text();
    QVERIFY(!prompt.startsWith(QStringLiteral("f =")));

    const QPoint centre = form->findChild<QChartView*>()->mapFromScene(form->Chart()->mapToPosition(QPointF(1000.0, -10.0)));
    MoveMouse(viewport(form), centre);
    const QString text = readout->text();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "f = 1000.00 MHz |S21| = -0.30 dB |S11| = -25.12 dB delay = 14.20 ns"
    QCOMPARE(parts.size(), 16);
    // One pixel of a ~400-pixel plot spans under 1 MHz of the 300 MHz range.
    QVERIFY2(std::fabs(parts[2].toDouble() - 1000.0) < 2.0, qPrintable(text));
    QCOMPARE(parts[4], QStringLiteral("|S21|"));
    QVERIFY2(parts[6].toDouble() > -1.0 && parts[6].toDouble() <= 0.0, qPrintable(text));
    QCOMPARE(parts[8], QStringLiteral("|S11|"));
    QCOMPARE(parts[12], QStringLiteral("delay"));
    QVERIFY2(parts[14].toDouble() > 8.0 && parts[14].toDouble() < 32.0, qPrintable(text));

    MoveMouse(viewport(form), QPoint(2, 2));
    QCOMPARE(readout->text(), prompt);
}

// Close, Esc and the title-bar close hide the window and hand activation
// back to the results window, active when it opened; while hidden it does
// not follow Calculate, and the Response button opens it on the newest design.
void TResponseWindowTests::closeHidesAndHandsActivationBack_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Close") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("title-bar close") << 2;
}

void TResponseWindowTests::closeHidesAndHandsActivationBack()
{
    QFETCH(int, way);
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    CloseTheWay(form, way);
    QVERIFY(!form->isVisible());
    QCOMPARE(results_->ResponseWindow(), form);
    QVERIFY(QTest::qWaitForWindowActive(results_.get()));

    QVERIFY(calculate(Inputs(QStringLiteral("4"), QStringLiteral("Tchebyscheff"), QStringLiteral("1500"),
                             QStringLiteral("60")))
                .isEmpty());
    QVERIFY(!form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000.00"));
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1500.00"));
    QCOMPARE(Points(form, "S21Series").back().x(), 1590.0);
}

// The results window hands activation back to the window active when it
// was shown (the input window), not to a window it knows by name.
void TResponseWindowTests::resultsWindowHandsActivationBack()
{
    QVERIFY(calculate(Inputs(QStringLiteral("3"), QStringLiteral("Maximally Flat"), QStringLiteral("1000"),
                             QStringLiteral("100")))
                .isEmpty());
    QVERIFY(QTest::qWaitForWindowActive(results_.get()));
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    QVERIFY(!results_->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(input_.get()));
}

// The results window creates its response window on first use and
// destroys it with itself.
void TResponseWindowTests::isOwnedByTheResultsWindow()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QCOMPARE(form->parentWidget(), results_.get());
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    QCOMPARE(results_->ResponseWindow(), form);
    QPointer<TResponseForm> watched = form;
    results_.reset();
    QVERIFY(watched.isNull());
}

// Designs the run completes but the plot cannot span: a bandwidth too
// narrow to sample against f0 (the span would be zero, and the ticks' step
// with it), and one whose ticks the formatter cannot tell apart (at 10^7
// MHz it shows whole MHz, a 3 MHz span would need half-MHz ticks). With
// the window open, Calculate completes, no box comes up, the window shows
// the notice instead of the plot, and a later good design brings the plot back.
void TResponseWindowTests::unplottableDesignShowsANotice_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("bandwidth");
    QTest::addColumn<QString>("notice");
    const QString tooNarrow = QStringLiteral("This design's bandwidth is too narrow to plot.");
    QTest::newRow("1e-14 MHz at 1000 MHz") << "1" << "1000" << "1E-14" << tooNarrow;
    QTest::newRow("1000 MHz at 1e20 MHz") << "1" << "1E20" << "1000" << tooNarrow;
    QTest::newRow("1 MHz at 1e7 MHz")
        << "3" << "1E7" << "1"
        << QStringLiteral("This design's bandwidth is too narrow for the frequency axis to label distinctly.");
}

void TResponseWindowTests::unplottableDesignShowsANotice()
{
    QFETCH(QString, count);
    QFETCH(QString, centre);
    QFETCH(QString, bandwidth);
    QFETCH(QString, notice);
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QVERIFY(calculate(Inputs(count, QStringLiteral("Maximally Flat"), centre, bandwidth)).isEmpty());
    QVERIFY(form->isVisible());
    QCOMPARE(form->Notice(), notice);
    QVERIFY(!form->findChild<QChartView*>()->isVisible());
    QVERIFY(!form->findChild<QLabel*>(QStringLiteral("MeasuredCentre"))->isVisible());
    // The notice is what shows, and every control still answers.
    QVERIFY(form->findChild<QLabel*>(QStringLiteral("Notice"))->isVisible());
    for (int view = 0; view < 3; ++view) {
        form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(view);
        QCOMPARE(form->Notice(), notice);
    }
    QTest::keyClick(form, Qt::Key_Home);
    QCOMPARE(form->Notice(), notice);

    QVERIFY(calculate(Inputs(QStringLiteral("5"), QStringLiteral("Tchebyscheff"), QStringLiteral("1000"),
                             QStringLiteral("100")))
                .isEmpty());
    QCOMPARE(form->Notice(), QString());
    QVERIFY(form->findChild<QChartView*>()->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000.00"));
}

// f0 1e400 MHz with 1e399 MHz: the run completes in extended precision and
// the results window shows it; the simulation, in double, cannot represent
// it, and says so in place of the plot, without a box.
void TResponseWindowTests::designBeyondDoubleRangeShowsANotice()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QVERIFY(calculate(Inputs(QStringLiteral("3"), QStringLiteral("Maximally Flat"), QStringLiteral("1E400"),
                             QStringLiteral("1E399")))
                .isEmpty());
    QCOMPARE(ResultText("CentreFreq"), QStringLiteral("1E400"));
    QVERIFY(form->isVisible());
    QVERIFY2(form->Notice().contains(QStringLiteral("The simulation cannot represent this design's centre frequency.")),
             qPrintable(form->Notice()));
    // Opening it again on the same design gives the same notice, no box.
    form->hide();
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QVERIFY(!form->Notice().isEmpty());
}

// By default the response carries the conductor loss of the design's
// unloaded Q: its loss at f0 stands beside the results window's estimate
// (Cohn's, which it follows within a third here: 10 % is no narrow band,
// and the end lines lose too). "Lossless" takes the loss away: the loss at
// f0 then lies inside the 0.1 dB ripple.
void TResponseWindowTests::simulatesLossesUnlessLossless()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    auto* lossless = form->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"));
    QVERIFY(lossless && !lossless->isChecked());
    const double estimate = Number(form, "EstimatedCentreLoss");
    QCOMPARE(Text(form, "EstimatedCentreLoss"), ResultText("InsertionLoss"));
    const double lossy = Number(form, "MeasuredCentreLoss");
    QVERIFY2(std::fabs(lossy - estimate) <= estimate / 3, qPrintable(QStringLiteral("%1 vs %2").arg(lossy).arg(estimate)));
    QVERIFY(Text(form, "LossNote").contains(QStringLiteral("unloaded Q")));

    lossless->click();
    QVERIFY(Number(form, "MeasuredCentreLoss") <= 0.1);
    QCOMPARE(Text(form, "LossNote"), QStringLiteral("Simulated lossless."));
    lossless->click();
    QCOMPARE(Number(form, "MeasuredCentreLoss"), lossy);
}

// A record whose unloaded Q is not positive (the run allows it) is
// simulated lossless, and the window says why.
void TResponseWindowTests::designWithoutUnloadedQIsSimulatedLossless()
{
    TRealisationChoice choice;
    TResponseForm form(&choice);
    TComblineData design = RunKnownDesign(5, "Tchebyscheff", 1000, 100);
    design.UnloadedQ = 0;
    form.SetBuild(Built(design));
    QVERIFY(WaitForWorkers());
    QCOMPARE(form.Notice(), QString());
    QVERIFY(Number(&form, "MeasuredCentreLoss") <= 0.1);
    QVERIFY2(Text(&form, "LossNote").contains(QStringLiteral("is not a positive number")), qPrintable(Text(&form, "LossNote")));
}

// One notch of the wheel zooms in by a fifth about the frequency under the
// pointer (it stays under the pointer), and the visible span is sampled
// afresh: 1001 points from its first frequency to its last.
void TResponseWindowTests::wheelZoomsAboutThePointer()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    const TPlotRange before = form->Visible();
    auto* view = form->findChild<QChartView*>();
    const QPoint at = view->mapFromScene(form->Chart()->mapToPosition(QPointF(1025.0, -40.0)));
    const double f = form->Chart()->mapToValue(view->mapToScene(at)).x();
    Wheel(viewport(form), at, 120);
    const TPlotRange after = form->Visible();
    QVERIFY(std::fabs((after.Last - after.First) - 0.8 * (before.Last - before.First)) < 1e-9 * before.Last);
    // The frequency under the pointer divides the span as before.
    const double share = (f - before.First) / (before.Last - before.First);
    QVERIFY(std::fabs((f - after.First) / (after.Last - after.First) - share) < 1e-9);
    const QList<QPointF> s21 = Points(form, "S21Series");
    QCOMPARE(s21.size(), TResponseForm::SweepPoints);
    QCOMPARE(s21.front().x(), after.First);
    QCOMPARE(s21.back().x(), after.Last);
    // Zooming out again comes back to the span.
    Wheel(viewport(form), at, -120);
    QVERIFY(std::fabs((form->Visible().Last - form->Visible().First) - (before.Last - before.First)) < 1e-6);

    // However far the wheel turns, the ticks stay distinct and few.
    for (int i = 0; i < 200; ++i)
        Wheel(viewport(form), at, 120);
    const QStringList ticks = TickLabels(form, "FrequencyAxis");
    QVERIFY(ticks.size() >= 2 && ticks.size() <= 64);
    QCOMPARE(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size());
    for (int i = 0; i < 200; ++i)
        Wheel(viewport(form), at, -120);
    QVERIFY(form->Visible().First >= 0.0);
}

// A left drag moves the plot with the mouse (the span kept, resampled), a
// right drag zooms to the rectangle drawn.
void TResponseWindowTests::dragPansAndRightDragZoomsToARectangle()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    auto* view = form->findChild<QChartView*>();
    const auto pixel = [&](double f, double db) { return view->mapFromScene(form->Chart()->mapToPosition(QPointF(f, db))); };
    const TPlotRange before = form->Visible();
    Drag(viewport(form), pixel(1000.0, -50.0), pixel(950.0, -50.0), Qt::LeftButton);
    const TPlotRange panned = form->Visible();
    // Pixels round the 50 MHz to within a pixel's 1 MHz.
    QVERIFY2(std::fabs((panned.First - before.First) - 50.0) < 2.0, qPrintable(QString::number(panned.First)));
    QVERIFY(std::fabs((panned.Last - panned.First) - (before.Last - before.First)) < 1e-9 * before.Last);
    QCOMPARE(Points(form, "S21Series").front().x(), panned.First);

    Drag(viewport(form), pixel(960.0, -1.0), pixel(1040.0, -30.0), Qt::RightButton);
    const TPlotRange zoomed = form->Visible();
    QVERIFY2(std::fabs(zoomed.First - 960.0) < 2.0 && std::fabs(zoomed.Last - 1040.0) < 2.0,
             qPrintable(QStringLiteral("%1 .. %2").arg(zoomed.First).arg(zoomed.Last)));
    QVERIFY(std::fabs(zoomed.Top + 1.0) < 1.0 && std::fabs(zoomed.Bottom + 30.0) < 1.0);
    QCOMPARE(Points(form, "S21Series").size(), TResponseForm::SweepPoints);
    QCOMPARE(Points(form, "S21Series").back().x(), zoomed.Last);
}

void TResponseWindowTests::doubleClickAndHomeRestoreTheView()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    const TPlotRange home = form->Visible();
    const QPoint at = form->findChild<QChartView*>()->mapFromScene(form->Chart()->plotArea().center());
    Wheel(viewport(form), at, 360);
    QVERIFY(form->Visible().Last - form->Visible().First < home.Last - home.First);
    SendMouse(viewport(form), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(form->Visible().First, home.First);
    QCOMPARE(form->Visible().Last, home.Last);

    Wheel(viewport(form), at, 360);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_Home);
    QCOMPARE(form->Visible().First, home.First);
    QCOMPARE(form->Visible().Bottom, home.Bottom);
}

// The pass-band view: the loss from 0 to three times the level (0.3 dB
// for a 0.1 dB ripple, from the lossy response's least loss), over the
// measured band and a tenth of its width beyond; the sweep is resampled
// there, and the ripple's peaks and troughs lie inside the axis.
void TResponseWindowTests::passBandViewShowsTheRipple()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    form->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"))->click();
    form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(1);
    const TPlotRange range = form->Visible();
    QCOMPARE(range.Top, 0.0);
    QVERIFY(std::fabs(range.Bottom + 0.3) < 1e-12);
    const double lower = Number(form, "MeasuredLower");
    const double upper = Number(form, "MeasuredUpper");
    QVERIFY(std::fabs(range.First - (lower - 0.1 * (upper - lower))) < 0.01);
    QVERIFY(std::fabs(range.Last - (upper + 0.1 * (upper - lower))) < 0.01);
    const QList<QPointF> s21 = Points(form, "S21Series");
    QCOMPARE(s21.size(), TResponseForm::SweepPoints);
    QCOMPARE(s21.front().x(), range.First);
    // In the band the loss stays within the ripple (a hundredth of a dB of
    // the design method's slack), so the axis shows every ripple.
    double deepest = 0.0;
    for (const QPointF& p : s21)
        if (p.x() >= lower && p.x() <= upper)
            deepest = std::min(deepest, p.y());
    QVERIFY2(deepest >= -0.11 && deepest <= -0.05, qPrintable(QString::number(deepest)));
    QVERIFY(TickLabels(form, "DbAxis").contains(QStringLiteral("-0.10")));
}

// The wide view spans 0 to 1.25 f0 pi / theta0 = 5000 MHz for 45 degree
// lines, evenly sampled (the stop band at the same resolution as the pass
// band) with the pass band at least 50 points wide. A resonator tunes
// where its capacitor's susceptance cancels its line's, omega C =
// Y cot theta, that is where cot(theta0 f / f0) = (f / f0) cot theta0: at
// f0, and next where cot theta is positive again, just above
// f0 pi / theta0 = 4000 MHz (f / f0 = cot(pi f / 4 f0) at f near 4290 MHz).
// Lossless, the response passes there again: |S21| above -3 dB.
void TResponseWindowTests::wideViewShowsTheSpuriousBand()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    form->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"))->click();
    form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(2);
    const TPlotRange range = form->Visible();
    QCOMPARE(range.First, 0.0);
    QVERIFY(std::fabs(range.Last - 5000.0) < 1e-9);
    const QList<QPointF> s21 = Points(form, "S21Series");
    QVERIFY(s21.size() >= 2501);
    const double step = s21[1].x() - s21[0].x();
    int inBand = 0;
    double spurious = -1000.0;
    for (qsizetype i = 1; i < s21.size(); ++i) {
        QVERIFY(std::fabs((s21[i].x() - s21[i - 1].x()) - step) < 1e-9 * range.Last);
        if (s21[i].x() >= 950.0 && s21[i].x() <= 1050.0)
            ++inBand;
        if (s21[i].x() > 4000.0 && s21[i].x() < 5000.0)
            spurious = std::max(spurious, s21[i].y());
    }
    QVERIFY(inBand >= 50);
    QVERIFY2(spurious > -3.0, qPrintable(QString::number(spurious)));
}

// Esc hides; Enter and Space on the focused Close press it; every Tab
// stop is a visible control, with the plot and with the notice.
void TResponseWindowTests::keyboard()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto* close = form->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        form->Open(Built(form->Design()));
        QVERIFY(QTest::qWaitForWindowActive(form));
        close->setFocus();
        QTest::keyClick(close, key);
        QVERIFY2(!form->isVisible(), qPrintable(QString::number(key)));
    }
    for (bool notice : {false, true}) {
        TComblineData design = form->Design();
        if (notice)
            design.Bandwidth = 1e-14L;
        form->Open(Built(design));
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->Notice().isEmpty(), !notice);
        close->setFocus();
        QList<QWidget*> stops;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(focused->isVisible(), qPrintable(focused->objectName()));
            if (!stops.contains(focused))
                stops.append(focused);
        }
        QCOMPARE(stops.size(), 4);  // the two lists, Lossless, Close
    }
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
}

// At a scale factor of 2 on a 1600 x 1200 display the screen is 800 x 600
// logical pixels: the window's minimum size must fit it with room for a
// frame (a title bar of 40 and borders of 10, generous for any desktop).
void TResponseWindowTests::minimumSizeFitsASmallScreen()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
    QVERIFY2(least.width() <= 800 - 20 && least.height() <= 600 - 50,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    form->resize(least);
    QCoreApplication::processEvents();
    // At that size the figures and Close are inside the window.
    for (const char* name : {"UpperAttenuation", "CloseButton"}) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
        const QRect inForm(widget->mapTo(form, QPoint(0, 0)), widget->size());
        QVERIFY2(form->rect().contains(inForm), name);
    }
}

// The legend shows each series as its own line (the dashed band edges as
// a dashed line, not a filled square), the measured edges as their dots,
// and the upper edge's twin not at all. A marker's own shape "default"
// means the legend's.
void TResponseWindowTests::legendDrawsTheSeriesLines()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QLegend* legend = form->Chart()->legend();
    QCOMPARE(legend->markerShape(), QLegend::MarkerShapeFromSeries);
    QStringList shown;
    for (QLegendMarker* marker : legend->markers()) {
        if (!marker->isVisible())
            continue;
        shown.append(marker->label());
        QCOMPARE(marker->shape(), QLegend::MarkerShapeDefault);
        // With the series' shape the legend draws the series' own pen.
        if (marker->label() == QStringLiteral("Band edges"))
            QCOMPARE(qobject_cast<QLineSeries*>(marker->series())->pen().style(), Qt::DashLine);
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("|S21|"), QStringLiteral("|S11|"), QStringLiteral("Delay"),
                                 QStringLiteral("Band edges"), QStringLiteral("Measured edges")}));
    // The measured edges stand on the |S21| curve: the 0.1 dB level and the
    // dissipation there (a few tenths of a dB at a Q of 1000).
    const QList<QPointF> edges = Points(form, "MeasuredEdges");
    QCOMPARE(edges.size(), 2);
    QCOMPARE(QString::number(edges[0].x(), 'f', 2), Text(form, "MeasuredLower"));
    QVERIFY(edges[0].y() < -0.1 && edges[0].y() > -1.0);
}

// The attenuation one bandwidth either side of f0, which designers read
// to choose n. The prototype mapping of the resonators' susceptance,
// Omega = 2 (x cot theta0 - cot(theta0 x)) / (w (cot theta0 + theta0
// csc^2 theta0)) with x = f / f0, puts f0 -+ BW (w = 0.1, 45 degrees) at
// Omega = -2.11 and +1.91, where a five-pole 0.1 dB prototype loses 37.4
// and 32.6 dB. The couplings of comb lines vanish where the lines are a
// quarter wave long (2 f0 here), a transmission zero that steepens the
// upper skirt and flattens the lower: the simulation moves both by about
// ten dB, so the test asks for a figure beyond the band on each side (more
// than 20 dB) and the upper one the larger; the figures are the simulated
// insertion loss at those frequencies (the readout's |S21| there).
void TResponseWindowTests::figuresIncludeTheAttenuationBeyondTheBand()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    const double lower = Number(form, "LowerAttenuation");
    const double upper = Number(form, "UpperAttenuation");
    QVERIFY2(lower > 20.0 && upper > lower, qPrintable(QStringLiteral("%1, %2").arg(lower).arg(upper)));
    auto* readout = form->findChild<QLabel*>(QStringLiteral("CursorReadout"));
    for (const auto& [f, figure] : {std::pair{900.0, lower}, std::pair{1100.0, upper}}) {
        form->ShowCursorAt(f);
        const QStringList parts = readout->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Both are printed to 0.01 dB.
        QVERIFY2(std::fabs(parts[6].toDouble() + figure) <= 0.0100001, qPrintable(readout->text()));
    }
}

// The window offers every realisation of Realisation.h, in its order, the
// network as designed first.
void TResponseWindowTests::listsTheRealisations()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    auto* list = form->findChild<QComboBox*>(QStringLiteral("RealisationList"));
    QCOMPARE(list->count(), static_cast<int>(Realisations().size()));
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->itemText(i), QString::fromUtf8(Realisations()[i].Name.data(),
                                                      static_cast<int>(Realisations()[i].Name.size())));
    QCOMPARE(list->itemText(0), QStringLiteral("As designed"));
    QCOMPARE(list->itemText(1), QStringLiteral("Printed bars"));
    QCOMPARE(list->itemText(2), QStringLiteral("Field-solved bars"));
    QCOMPARE(list->itemText(3), QStringLiteral("Tapped bars"));
    QCOMPARE(list->currentIndex(), 0);
}

// The measured figures are those of the realisation chosen. Lossless, the
// field-solved bars meet what the network as designed meets (centre within
// 1 % of f0, width within 15 % at 10 % bandwidth, worst in-band loss within
// 0.25 dB of the 0.1 dB ripple: the field solution matches the network's
// matrix on and next to its diagonal, and the couplings beyond the
// neighbours detune it a little). The printed bars come from closed-form
// fringing fits, not the field: their figures are their own, unlike the
// designed network's.
void TResponseWindowTests::figuresFollowTheRealisation()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    form->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"))->click();
    auto* list = form->findChild<QComboBox*>(QStringLiteral("RealisationList"));
    const auto figures = [&] {
        return QStringList{Text(form, "MeasuredCentre"), Text(form, "MeasuredWidth"), Text(form, "MeasuredLoss"),
                           Text(form, "MeasuredCentreLoss"), Text(form, "LowerAttenuation")};
    };
    const QStringList designed = figures();
    const QList<QPointF> designedCurve = Points(form, "S21Series");

    // The readout, of the network before, returns to its prompt; the note
    // says what is simulated.
    const QString prompt = Text(form, "CursorReadout");
    MoveMouse(viewport(form), form->findChild<QChartView*>()->mapFromScene(form->Chart()->plotArea().center()));
    QVERIFY(Text(form, "CursorReadout") != prompt);
    const QString designedNote = Text(form, "RealisationNote");
    list->setCurrentIndex(2);
    QVERIFY(WaitForWorkers());
    QCOMPARE(Text(form, "CursorReadout"), prompt);
    QVERIFY(Text(form, "RealisationNote").contains(QStringLiteral("exact resonating capacitance")));
    QVERIFY(Text(form, "RealisationNote").contains(QStringLiteral("feed pins")));
    QVERIFY(Text(form, "RealisationNote") != designedNote);
    QCOMPARE(form->Notice(), QString());
    QVERIFY(figures() != designed);
    QVERIFY(Points(form, "S21Series") != designedCurve);
    QVERIFY2(std::fabs(Number(form, "MeasuredCentre") - 1000.0) <= 10.0, qPrintable(Text(form, "MeasuredCentre")));
    QVERIFY2(std::fabs(Number(form, "MeasuredWidth") - 100.0) <= 15.0, qPrintable(Text(form, "MeasuredWidth")));
    QVERIFY2(Number(form, "MeasuredLoss") <= 0.1 + 0.25, qPrintable(Text(form, "MeasuredLoss")));
    const QStringList solved = figures();

    list->setCurrentIndex(1);
    QVERIFY(WaitForWorkers());
    QCOMPARE(form->Notice(), QString());
    QVERIFY(figures() != designed);
    QVERIFY(figures() != solved);

    // Tapped, the same five resonators meet the same bounds: the tapped
    // realisation is matched on its singly loaded ends and refined against
    // the whole filter's band, and this design's bars and taps are within
    // the practical limits.
    list->setCurrentIndex(3);
    QVERIFY(WaitForWorkers());
    QCOMPARE(form->Notice(), QString());
    QVERIFY(Text(form, "RealisationNote").contains(QStringLiteral("taps")));
    QVERIFY(figures() != solved);
    QVERIFY2(std::fabs(Number(form, "MeasuredCentre") - 1000.0) <= 10.0, qPrintable(Text(form, "MeasuredCentre")));
    QVERIFY2(std::fabs(Number(form, "MeasuredWidth") - 100.0) <= 15.0, qPrintable(Text(form, "MeasuredWidth")));
    QVERIFY2(Number(form, "MeasuredLoss") <= 0.1 + 0.25, qPrintable(Text(form, "MeasuredLoss")));

    list->setCurrentIndex(0);
    QVERIFY(WaitForWorkers());
    QCOMPARE(figures(), designed);
    // The choice stays for the next design.
    list->setCurrentIndex(2);
    QVERIFY(WaitForWorkers());
    QVERIFY(calculate(Inputs(QStringLiteral("3"), QStringLiteral("Tchebyscheff"), QStringLiteral("2000"),
                             QStringLiteral("100")))
                .isEmpty());
    QCOMPARE(list->currentIndex(), 2);
    QVERIFY2(std::fabs(Number(form, "MeasuredCentre") - 2000.0) <= 20.0, qPrintable(Text(form, "MeasuredCentre")));
}

// A realisation of bars is found on a worker thread: meanwhile the window
// says so in place of the plot and Close still hides it; its plot comes
// once the bars are found, and the choice of them is kept for reopening.
// A newer design supersedes the work (eight resonators: their tapped
// design takes tenths of a second, long enough to be in flight).
void TResponseWindowTests::barsAreBuiltOffTheWindowsThread()
{
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    form->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(3);
    QVERIFY(form->Busy());
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("BusyNote"))->text(),
             QStringLiteral("Building the tapped bars\u2026"));
    QCOMPARE(form->Notice(), QString());
    QVERIFY(!form->findChild<QChartView*>()->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(WaitForWorkers());
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    QVERIFY(!form->Busy());
    QCOMPARE(form->Choice().Realisation, TappedRealisation);
    QVERIFY(form->findChild<QChartView*>()->isVisible());
    QCOMPARE(Points(form, "S21Series").size(), TResponseForm::SweepPoints);

    // A Calculate while the bars of the one before are being found
    // supersedes them: the window ends on the newer design's plot.
    EnterInputs(input_.get(), Inputs(QStringLiteral("8"), QStringLiteral("Tchebyscheff"), QStringLiteral("1000"),
                                     QStringLiteral("50")));
    QVERIFY(PressCalculate(input_.get(), *boxes_).isEmpty());
    QVERIFY(form->Busy());
    EnterInputs(input_.get(), Inputs(QStringLiteral("3"), QStringLiteral("Tchebyscheff"), QStringLiteral("1500"),
                                     QStringLiteral("100")));
    QVERIFY(PressCalculate(input_.get(), *boxes_).isEmpty());
    QVERIFY(WaitForWorkers());
    QCOMPARE(form->Design().NumElements, 3);
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1500.00"));
    QVERIFY(form->findChild<QChartView*>()->isVisible());
    QCOMPARE(Points(form, "S21Series").back().x(), 1650.0);
    form->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(0);
}

// Five resonators of 75 degrees over a 10 % band: the network asks resonator
// 1 for a negative self capacitance (its coupling to the input line is
// larger than the capacitance it may have), so no bars give it, and the
// results window prints a negative width. Each bar realisation says so in
// place of the plot; the network as designed still plots.
void TResponseWindowTests::realisationThatCannotBeBuiltShowsWhy()
{
    TRealisationChoice choice;
    TResponseForm form(&choice);
    form.SetBuild(Built(RunKnownDesign(5, "Tchebyscheff", 1000, 100, 75)));
    QVERIFY(WaitForWorkers());
    QCOMPARE(form.Notice(), QString());
    auto* list = form.findChild<QComboBox*>(QStringLiteral("RealisationList"));
    list->setCurrentIndex(2);
    QVERIFY(WaitForWorkers());
    QVERIFY2(form.Notice().startsWith(
                 QStringLiteral("This design cannot be built as bars: Line 1 asks for a self capacitance of -")),
             qPrintable(form.Notice()));
    // Then what builds the design instead.
    QVERIFY2(form.Notice().contains(QStringLiteral(", which no bar can have. ")), qPrintable(form.Notice()));
    QVERIFY2(form.Notice().contains(QStringLiteral("Tapped bars build this design")) ||
                 form.Notice().endsWith(QStringLiteral("eases every coupling the network asks for.")),
             qPrintable(form.Notice()));
    list->setCurrentIndex(1);
    QVERIFY(WaitForWorkers());
    QVERIFY2(form.Notice().startsWith(QStringLiteral("The printed bars cannot be built: resonator 1 is printed -")),
             qPrintable(form.Notice()));
    // The printed width to the hundredth, with the regional separator.
    QVERIFY2(QRegularExpression(QStringLiteral("printed -\\d+\\.\\d\\d mm wide")).match(form.Notice()).hasMatch(),
             qPrintable(form.Notice()));
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    form.SetBuild(Built(form.Design()));
    QVERIFY(WaitForWorkers());
    QVERIFY2(QRegularExpression(QStringLiteral("printed -\\d+,\\d\\d mm wide")).match(form.Notice()).hasMatch(),
             qPrintable(form.Notice()));
    ReadDecimalSeparator(QLocale::c());
    list->setCurrentIndex(0);
    QVERIFY(WaitForWorkers());
    QCOMPARE(form.Notice(), QString());
    QCOMPARE(Points(&form, "S21Series").size(), TResponseForm::SweepPoints);

    // One resonator has no tapped realisation: both ports would tap the
    // same bar.
    form.SetBuild(Built(RunKnownDesign(1, "Maximally Flat", 1000, 100)));
    QVERIFY(WaitForWorkers());
    list->setCurrentIndex(3);
    QVERIFY(WaitForWorkers());
    QCOMPARE(form.Notice(), QStringLiteral("A single resonator has no tapped design here: both ports would tap the "
                                           "one bar. Coupled lines build this design: choose \"coupled lines\" for "
                                           "the input and output in the Bar Dimensions window."));
    list->setCurrentIndex(0);
    QVERIFY(WaitForWorkers());
    QCOMPARE(form.Notice(), QString());
}

// Under a regional setting with a decimal comma every number text of the
// window, the tick labels and the readout included, carries the comma.
void TResponseWindowTests::showsTheRegionalSeparator()
{
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000,00"));
    QCOMPARE(Text(form, "RequestedLoss"), QStringLiteral("0,10"));
    QVERIFY(Text(form, "MeasuredWidth").contains(QLatin1Char(',')));
    form->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"))->click();
    form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(1);
    QVERIFY2(TickLabels(form, "DbAxis").contains(QStringLiteral("-0,10")),
             qPrintable(TickLabels(form, "DbAxis").join(QLatin1Char(' '))));
    MoveMouse(viewport(form), form->findChild<QChartView*>()->mapFromScene(form->Chart()->plotArea().center()));
    const QString readout = form->findChild<QLabel*>(QStringLiteral("CursorReadout"))->text();
    QVERIFY2(!readout.contains(QLatin1Char('.')) && readout.count(QLatin1Char(',')) == 4, qPrintable(readout));
}

// A curve with points of no value (an unsolved point is NaN) is drawn as
// runs between them, the first in the curve's own series, the others in
// series of their own with no legend entry: the line breaks at the gap
// instead of bridging it. A gap at either end leaves no empty run.
void TResponseWindowTests::unsolvedPointsBreakTheCurve()
{
    const double nan = std::nan("");
    const QList<QPointF> points = {{0, nan}, {1, 1}, {2, 2}, {3, nan}, {4, nan}, {5, 5}, {6, 4}, {7, nan}};
    const std::vector<QList<QPointF>> runs = RunsBetweenGaps(points);
    QCOMPARE(runs.size(), std::size_t(2));
    QCOMPARE(runs[0], (QList<QPointF>{{1, 1}, {2, 2}}));
    QCOMPARE(runs[1], (QList<QPointF>{{5, 5}, {6, 4}}));
    QCOMPARE(RunsBetweenGaps({{0, nan}}).size(), std::size_t(1));
    QCOMPARE(RunsBetweenGaps({{0, 1}, {1, 2}}).size(), std::size_t(1));

    auto* chart = new QChart;
    QChartView view(chart);  // owns the chart (a default-made view would leave its own one behind)
    auto* series = new QLineSeries(chart);
    series->setObjectName(QStringLiteral("S21Series"));
    series->setName(QStringLiteral("|S21|"));
    chart->addSeries(series);
    chart->createDefaultAxes();
    TBrokenCurve curve{series, {}};
    curve.Show(runs);
    QCOMPARE(series->points(), runs[0]);
    QCOMPARE(curve.Rest.size(), std::size_t(1));
    QCOMPARE(curve.Rest[0]->points(), runs[1]);
    QCOMPARE(curve.Rest[0]->attachedAxes(), series->attachedAxes());
    QVERIFY(!chart->legend()->markers(curve.Rest[0]).front()->isVisible());
    // A later curve without the gap empties the second run's series.
    curve.Show({points.mid(1, 2)});
    QCOMPARE(curve.Rest.size(), std::size_t(1));
    QVERIFY(curve.Rest[0]->points().isEmpty());

    const QString folder = qEnvironmentVariable("COMBLINE_RESPONSE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        curve.Show(runs);
        chart->axes(Qt::Horizontal).front()->setRange(0, 7);
        chart->axes(Qt::Vertical).front()->setRange(0, 6);
        view.resize(400, 300);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(view.grab().save(folder + QStringLiteral("/response-unsolved-gap.png")));
    }
}

// With COMBLINE_RESPONSE_SCREENSHOTS naming a folder, the window's images
// in the three views, of the printed and the tapped bars, at the minimum size and with a
// notice are saved there, for a person to look at.
void TResponseWindowTests::screenshots()
{
    const QString folder = qEnvironmentVariable("COMBLINE_RESPONSE_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("COMBLINE_RESPONSE_SCREENSHOTS not set");
    QDir().mkpath(folder);
    TResponseForm* form = openOnFivePoles();
    QVERIFY(form);
    auto* view = form->findChild<QChartView*>();
    const char* names[] = {"response-default.png", "response-passband.png", "response-wide.png"};
    for (int v = 0; v < 3; ++v) {
        form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(v);
        const TPlotRange r = form->Visible();
        MoveMouse(viewport(form), view->mapFromScene(form->Chart()->mapToPosition(
                                      QPointF(r.First + 0.62 * (r.Last - r.First), 0.5 * (r.Top + r.Bottom)))));
        // The chart lays its axes out when the events come round.
        QTest::qWait(50);
        QVERIFY(form->grab().save(folder + QLatin1Char('/') + QLatin1String(names[v])));
    }
    // The printed bars, over f0 +- 1.5 BW.
    form->findChild<QComboBox*>(QStringLiteral("ViewList"))->setCurrentIndex(0);
    form->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(1);
    QVERIFY(WaitForWorkers());
    QTest::qWait(50);
    QVERIFY(form->grab().save(folder + QStringLiteral("/response-printed.png")));
    form->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(3);
    QVERIFY(WaitForWorkers());
    QTest::qWait(50);
    QVERIFY(form->grab().save(folder + QStringLiteral("/response-tapped.png")));
    form->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(0);
    QVERIFY(WaitForWorkers());
    // At its minimum size.
    const QSize normal = form->size();
    form->resize(form->minimumSizeHint().expandedTo(form->minimumSize()));
    QTest::qWait(50);
    QVERIFY(form->grab().save(folder + QStringLiteral("/response-minimum.png")));
    form->resize(normal);
    QVERIFY(calculate(Inputs(QStringLiteral("1"), QStringLiteral("Maximally Flat"), QStringLiteral("1000"),
                             QStringLiteral("1E-14")))
                .isEmpty());
    QVERIFY(form->grab().save(folder + QStringLiteral("/response-notice.png")));
}

QTEST_MAIN(TResponseWindowTests)
#include "ResponseWindowTests.moc"
