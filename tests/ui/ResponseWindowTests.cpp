// The response window on the offscreen platform, driven the way a user
// drives it: the design typed into the input window, Calculate, the
// results window's Response button, the window's Close button.
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "Combline.h"
#include "ComblineResults.h"
#include "Regional.h"
#include "ResponseWindow.h"
#include "WindowTestSupport.h"

namespace {

// A design as typed into the input window: the ripple 0.1 dB is written
// with the decimal separator of the regional settings in force.
TInputs Design(const char* n, const char* response, const char* centre, const char* bandwidth)
{
    return {QString::fromLatin1(n),      QString::fromLatin1(response),
            QStringLiteral("0") + QLatin1Char(DecimalSeparator()) + QStringLiteral("1"),
            QString::fromLatin1(centre), QString::fromLatin1(bandwidth),
            QStringLiteral("45"),        QStringLiteral("10"),
            QStringLiteral("1"),         QStringLiteral("Copper")};
}

// The designs the tests type: five resonators, equal ripple, at 1000 MHz;
// three, maximally flat, at 2000 MHz.
TInputs FiveAt1000() { return Design("5", "Tchebyscheff", "1000", "100"); }
TInputs ThreeAt2000() { return Design("3", "Maximally Flat", "2000", "150"); }

// A move of the mouse with no button down, as the window system delivers it
// (QTest::mouseMove on a widget only moves the cursor on this platform).
void MoveMouse(QWidget* widget, QPoint position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QString Text(const QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

QList<QPointF> Points(const TResponseForm* form, const char* series)
{
    auto* found = form->Chart()->findChild<QLineSeries*>(QString::fromLatin1(series));
    return found ? found->points() : QList<QPointF>{};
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
    void closeHidesAndStopsFollowing();
    void showsTheRegionalSeparator();
    void screenshot();

private:
    // Types a design into the input window and presses Calculate; returns
    // the texts of the boxes that came up.
    QStringList calculate(const TInputs& design);
    // Presses the results window's Response button; the response window.
    TResponseForm* pressResponse();
    // A design calculated and its response window opened on it.
    TResponseForm* openOn(const TInputs& design);

    std::unique_ptr<TBoxCatcher> boxes_;
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;
};

// Every test starts from the program's two windows as main() builds them,
// no response window and the full stop as the decimal separator: each sets
// up what it needs, so the tests pass alone and in any order.
void TResponseWindowTests::init()
{
    QVERIFY(!ResponseForm());
    ReadDecimalSeparator(QLocale::c());
    OpenWindows(boxes_, input_, results_);
    QVERIFY(QTest::qWaitForWindowExposed(input_.get()));
}

void TResponseWindowTests::cleanup()
{
    delete ResponseForm();
    ReadDecimalSeparator(QLocale::c());
    QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_));
}

QStringList TResponseWindowTests::calculate(const TInputs& design)
{
    EnterInputs(input_.get(), design);
    return BoxTexts(PressCalculate(input_.get(), *boxes_));
}

TResponseForm* TResponseWindowTests::pressResponse()
{
    QTest::mouseClick(results_->findChild<QPushButton*>(QStringLiteral("ResponseButton")), Qt::LeftButton);
    return ResponseForm();
}

TResponseForm* TResponseWindowTests::openOn(const TInputs& design)
{
    const QStringList boxes = calculate(design);
    if (!boxes.isEmpty())
        qWarning("Calculate brought up: %s", qPrintable(boxes.join(QLatin1Char('|'))));
    return boxes.isEmpty() ? pressResponse() : nullptr;
}

// A 0.1 dB five-resonator design at 1000 MHz, 100 MHz wide: the plot spans
// f0 +- 1.5 x 100 MHz, the markers stand on the requested edges 950 and
// 1050 MHz, the measured centre lies within 1 % of f0 and the width within
// 15 % of 100 MHz (the design method's accuracy at 10 % bandwidth).
void TResponseWindowTests::opensFromTheResponseButton()
{
    QCOMPARE(calculate(FiveAt1000()), QStringList());
    QVERIFY(results_->isVisible());
    QVERIFY(!ResponseForm() || !ResponseForm()->isVisible());

    auto* button = results_->findChild<QPushButton*>(QStringLiteral("ResponseButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Response"));
    QTest::mouseClick(button, Qt::LeftButton);
    TResponseForm* form = ResponseForm();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Frequency Response"));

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
    bool ok = false;
    QVERIFY(std::fabs(Text(form, "MeasuredCentre").toDouble(&ok) - 1000.0) <= 10.0);
    QVERIFY(ok);
    QVERIFY(std::fabs(Text(form, "MeasuredWidth").toDouble(&ok) - 100.0) <= 15.0);
    QVERIFY(ok);
    QVERIFY(std::fabs(Text(form, "MeasuredLoss").toDouble(&ok) - 0.1) <= 0.25);

    // The tick labels are number texts too.
    auto* frequencyAxis = form->Chart()->findChild<QCategoryAxis*>(QStringLiteral("FrequencyAxis"));
    QVERIFY(frequencyAxis);
    QVERIFY(frequencyAxis->categoriesLabels().contains(QStringLiteral("1000.00")));
}

// A new Calculate while the window is open replots it for the new design.
void TResponseWindowTests::followsANewCalculate()
{
    TResponseForm* form = openOn(FiveAt1000());
    QVERIFY(form && form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000.00"));
    QCOMPARE(calculate(ThreeAt2000()), QStringList());
    QCOMPARE(ResponseForm(), form);
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("2000.00"));
    QCOMPARE(Text(form, "RequestedLoss"), QStringLiteral("3.01"));
    QCOMPARE(Points(form, "S21Series").front().x(), 2000.0 - 225.0);
    QCOMPARE(Points(form, "LowerEdgeMarker").front().x(), 1925.0);
    QCOMPARE(form->Design().NumElements, 3);
    // A maximally flat design passes f0 whole: below 0.1 dB.
    bool ok = false;
    QVERIFY(Text(form, "MeasuredCentreLoss").toDouble(&ok) < 0.1);
    QVERIFY(ok);
}

// A Calculate whose run faults (f0 = 0 divides by zero) reports its error
// and leaves the window showing the last design that ran to its end.
void TResponseWindowTests::keepsItsDesignWhenACalculateFaults()
{
    TResponseForm* form = openOn(ThreeAt2000());
    QVERIFY(form && form->isVisible());
    const QList<QPointF> before = Points(form, "S21Series");
    const QString measured = Text(form, "MeasuredCentre");
    QCOMPARE(calculate(Design("3", "Maximally Flat", "0", "150")),
             QStringList{QStringLiteral("Floating point division by zero.")});
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("2000.00"));
    QCOMPARE(Text(form, "MeasuredCentre"), measured);
    QCOMPARE(Points(form, "S21Series"), before);
    QCOMPARE(static_cast<double>(form->Design().CentreFreq), 2000.0);
}

// Over the plot the readout gives the frequency under the mouse and the
// response there; at f0 a maximally flat design passes (|S21| rounds to
// 0.00 dB) and reflects nothing measurable. Off the plot it returns to its prompt.
void TResponseWindowTests::readsOutTheResponseUnderTheMouse()
{
    TResponseForm* form = openOn(ThreeAt2000());
    QVERIFY(form && form->isVisible());
    auto* view = form->findChild<QChartView*>(QStringLiteral("ResponseChartView"));
    auto* readout = form->findChild<QLabel*>(QStringLiteral("CursorReadout"));
    QVERIFY(view && readout);
    const QString prompt = readout->text();
    QVERIFY(!prompt.startsWith(QStringLiteral("f =")));

    const QRectF plot = form->Chart()->plotArea();
    const QPoint centre = view->mapFromScene(plot.center());
    MoveMouse(view->viewport(), centre);
    const QString text = readout->text();
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "f = 2000.00 MHz |S21| = 0.00 dB |S11| = -45.12 dB"
    QCOMPARE(parts.size(), 12);
    QCOMPARE(parts[0], QStringLiteral("f"));
    // One pixel of a ~500-pixel plot spans about 0.6 MHz of the 450 MHz range.
    QVERIFY2(std::fabs(parts[2].toDouble() - 2000.0) < 3.0, qPrintable(text));
    QCOMPARE(parts[4], QStringLiteral("|S21|"));
    QVERIFY2(parts[6] == QStringLiteral("0.00") || parts[6] == QStringLiteral("-0.01"), qPrintable(text));
    QCOMPARE(parts[8], QStringLiteral("|S11|"));
    QVERIFY2(parts[10].toDouble() < -20.0, qPrintable(text));

    MoveMouse(view->viewport(), QPoint(2, 2));
    QCOMPARE(readout->text(), prompt);
}

// Close hides the window; while hidden it does not follow Calculate, and the
// Response button opens it again on the newest design.
void TResponseWindowTests::closeHidesAndStopsFollowing()
{
    TResponseForm* form = openOn(ThreeAt2000());
    QVERIFY(form && form->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("CloseButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(ResponseForm(), form);

    QCOMPARE(calculate(Design("4", "Tchebyscheff", "1500", "60")), QStringList());
    QVERIFY(!form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("2000.00"));

    QCOMPARE(pressResponse(), form);
    QVERIFY(form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1500.00"));
    QCOMPARE(Points(form, "S21Series").back().x(), 1590.0);
}

// Under a regional setting with a decimal comma every number text of the
// window, the tick labels and the readout included, carries the comma.
void TResponseWindowTests::showsTheRegionalSeparator()
{
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    TResponseForm* form = openOn(FiveAt1000());
    QVERIFY(form && form->isVisible());
    QCOMPARE(Text(form, "RequestedCentre"), QStringLiteral("1000,00"));
    QCOMPARE(Text(form, "RequestedLoss"), QStringLiteral("0,10"));
    QVERIFY(Text(form, "MeasuredWidth").contains(QLatin1Char(',')));
    auto* frequencyAxis = form->Chart()->findChild<QCategoryAxis*>(QStringLiteral("FrequencyAxis"));
    QVERIFY(frequencyAxis->categoriesLabels().contains(QStringLiteral("1000,00")));
    auto* view = form->findChild<QChartView*>(QStringLiteral("ResponseChartView"));
    MoveMouse(view->viewport(), view->mapFromScene(form->Chart()->plotArea().center()));
    const QString readout = form->findChild<QLabel*>(QStringLiteral("CursorReadout"))->text();
    QVERIFY2(!readout.contains(QLatin1Char('.')) && readout.count(QLatin1Char(',')) == 3, qPrintable(readout));
}

// With COMBLINE_RESPONSE_SCREENSHOT naming a file, the window's image is
// saved there, for a person to look at (run under Xvfb for real fonts).
void TResponseWindowTests::screenshot()
{
    const QString path = qEnvironmentVariable("COMBLINE_RESPONSE_SCREENSHOT");
    if (path.isEmpty()) {
        // QSKIP's expansion without its optional arguments is a warning for
        // clang under -Wpedantic in C++17: the function it calls, directly.
        QTest::qSkip("COMBLINE_RESPONSE_SCREENSHOT not set", __FILE__, __LINE__);
        return;
    }
    TResponseForm* form = openOn(FiveAt1000());
    QVERIFY(form && form->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* view = form->findChild<QChartView*>(QStringLiteral("ResponseChartView"));
    // The readout shows a point near the upper band edge.
    MoveMouse(view->viewport(), view->mapFromScene(form->Chart()->mapToPosition(QPointF(1040.0, -20.0))));
    QVERIFY(form->grab().save(path));
}

QTEST_MAIN(TResponseWindowTests)
#include "ResponseWindowTests.moc"
