// The results window on the offscreen platform: its layout
// against the layout table, ShowResults on known records, faults, Close,
// scrolling and the self-sizing labels. Printing is tested against the
// real printer service in tests/print.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFrame>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "Combline.h"
#include "ComblineResults.h"
#include "Design.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"
#include "WindowTestSupport.h"

namespace {

QString Text(long double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

// The window's row of the layout table for one control: where it is and
// what it holds before the first calculation. For a right-aligned label
// `right` is its stored right edge (left + width) and `left` the stored left.
struct TRow {
    QString name;
    QString parent;  // "Panel1" or empty for the client area
    int left;
    int top;
    int right;       // -1: left-aligned (keeps its left edge)
    QString text;
};

QString L(const char* s) { return QString::fromLatin1(s); }

// A two-decimal label text ("-12.34", with the regional separator) as a
// whole number of hundredths, and back.
qint64 Hundredths(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(DecimalSeparator()));
    if (parts.size() != 2 || parts[1].size() != 2)
        qFatal("not a two-decimal text: %s", qPrintable(text));
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qint64 hundredths = std::llabs(parts[0].toLongLong()) * 100 + parts[1].toLongLong();
    return negative ? -hundredths : hundredths;
}

QString HundredthsText(qint64 hundredths)
{
    const qint64 magnitude = std::llabs(hundredths);
    return (hundredths < 0 ? L("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char(DecimalSeparator()) +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// The layout table, typed in by hand (the summary block and the panel
// headings row by row; the regular blocks by their formulas).
std::vector<TRow> StoredLayoutRows()
{
    std::vector<TRow> rows = {
        {L("CentreFreqLabel"), {}, 42, 18, -1, L("Centre Frequency")},
        {L("CentreFreq"), {}, 170, 18, 222, L("CentreFreq")},
        {L("MHzLabel1"), {}, 228, 18, -1, L("MHz")},
        {L("LowerFreqLabel"), {}, 42, 38, -1, L("Lower Frequency")},
        {L("LowerFreq"), {}, 172, 38, 222, L("LowerFreq")},
        {L("MHzLabel3"), {}, 230, 38, -1, L("MHz")},
        {L("BandwidthLabel"), {}, 260, 18, -1, L("Bandwidth")},
        {L("Bandwidth"), {}, 360, 18, -1, L("Bandwidth")},
        {L("MHzLabel2"), {}, 416, 18, -1, L("MHz")},
        {L("UpperFreqqLabel"), {}, 260, 38, -1, L("Upper Frequency")},
        {L("UpperFreq"), {}, 360, 38, -1, L("UpperFreq")},
        {L("MHzLabel4"), {}, 416, 38, -1, L("MHz")},
        {L("NumElementsLabel"), {}, 42, 58, -1, L("Number of Resonators")},
        {L("NumElements"), {}, 177, 58, 222, L("NumElem")},
        {L("RippleLabel"), {}, 260, 58, -1, L("Pass Band Ripple")},
        {L("Ripple"), {}, 378, 58, -1, L("Ripple")},
        {L("dBLabel1"), {}, 414, 58, -1, L("dB")},
        {L("LineLengthLabel1"), {}, 42, 78, -1, L("Line Length")},
        {L("LineLenDeg"), {}, 184, 78, 222, L("LineLen")},
        {L("DegreesLabel"), {}, 230, 78, -1, L("Degrees")},
        {L("LineLengthLabel2"), {}, 42, 98, -1, L("Line Length")},
        {L("LineLenmm"), {}, 184, 98, 222, L("LineLen")},
        {L("mmLabel1"), {}, 230, 98, -1, L("mm")},
        {L("SpacingLabel"), {}, 42, 118, -1, L("Ground Plane Spacing")},
        {L("GPSpacing"), {}, 168, 118, 222, L("GPSpacing")},
        {L("mmLabel2"), {}, 230, 118, -1, L("mm")},
        {L("EndCapLabel"), {}, 42, 138, -1, L("End capacitance")},
        {L("EndCap"), {}, 184, 138, 222, L("EndCap")},
        {L("pFLabel"), {}, 230, 138, -1, L("pF")},
        {L("DielectricLabel"), {}, 42, 158, -1, L("Insulator dielectric constant")},
        {L("Dielectric"), {}, 178, 158, 222, L("Dielectric")},
        {L("MaterialLabel"), {}, 42, 178, -1, L("Resonator material used")},
        {L("Material"), {}, 185, 178, 222, L("Material")},
        {L("UnloadedQLabel"), {}, 42, 198, -1, L("Unloaded Q of Resonators")},
        {L("UnloadedQ"), {}, 168, 198, 222, L("UnloadedQ")},
        {L("LossLabel"), {}, 42, 218, -1, L("Estimated insertion loss")},
        {L("InsertionLoss"), {}, 200, 218, 222, L("Loss")},
        {L("dBLabel2"), {}, 230, 218, -1, L("dB")},
        {L("Label1"), {}, 42, 244, -1, L("Calculated G values are:")},
        {L("Label13"), L("Panel1"), 3, 4, -1, L("Calculated line dimensions are::")},
        {L("Label14"), L("Panel1"), 4, 22, -1, L("Resonator")},
        {L("Label16"), L("Panel1"), 8, 36, -1, L("Number")},
        {L("Label17"), L("Panel1"), 67, 22, -1, L("Width")},
        {L("Label18"), L("Panel1"), 71, 36, -1, L("(mm)")},
        {L("Label21"), L("Panel1"), 118, 22, -1, L("Spacing")},
        {L("Label22"), L("Panel1"), 118, 36, -1, L("from last")},
        {L("Label19"), L("Panel1"), 127, 50, -1, L("(mm)")},
        {L("Label23"), L("Panel1"), 195, 22, -1, L("Total")},
        {L("Label24"), L("Panel1"), 196, 36, -1, L("width")},
        {L("Label20"), L("Panel1"), 197, 50, -1, L("(mm)")},
    };
    // The prototype pair for k sits in row floor(k/2), at top 262 + 16 floor(k/2);
    // G4, G6 and G7 two pixels lower (296, 312, 312).
    for (int k = 0; k <= 21; ++k) {
        const int top = 262 + 16 * (k / 2);
        const QString caption = k == 2 ? L("G2Label3") : QStringLiteral("G%1Label").arg(k);
        int valueTop = top;
        if (k == 4) valueTop = 296;
        if (k == 6 || k == 7) valueTop = 312;
        if (k % 2 == 0) {
            rows.push_back({caption, {}, 42, top, -1, QStringLiteral("G(%1) =").arg(k)});
            rows.push_back({QStringLiteral("G%1").arg(k), {}, k <= 8 ? 111 : 105, valueTop, 125, QStringLiteral("G%1").arg(k)});
        } else {
            rows.push_back({caption, {}, 136, top, -1, QStringLiteral("G(%1) =").arg(k)});
            rows.push_back({QStringLiteral("G%1").arg(k), {}, k <= 9 ? 205 : 199, valueTop, 219, QStringLiteral("G%1").arg(k)});
        }
    }
    // Row k (1 to 20) of the dimensions panel has its top at 70 + 14 (k - 1).
    for (int k = 1; k <= 20; ++k) {
        const int top = 70 + 14 * (k - 1);
        rows.push_back({QStringLiteral("ResNoLabel%1").arg(k), L("Panel1"), k <= 9 ? 26 : 23, top, -1, QString::number(k)});
        rows.push_back({QStringLiteral("Width%1").arg(k), L("Panel1"), 76, top, 101, L("width")});
        rows.push_back({QStringLiteral("Spacing%1").arg(k), L("Panel1"), 126, top, 163, L("spacing")});
        rows.push_back({QStringLiteral("TotWidth%1").arg(k), L("Panel1"), 212, top, 237, L("width")});
    }
    return rows;
}

// The value labels: those that hold a placeholder until the first calculation.
QStringList ValueLabelNames()
{
    QStringList names = {L("CentreFreq"), L("LowerFreq"), L("UpperFreq"), L("Bandwidth"), L("NumElements"),
                         L("Ripple"), L("LineLenDeg"), L("LineLenmm"), L("GPSpacing"), L("EndCap"),
                         L("Dielectric"), L("Material"), L("UnloadedQ"), L("InsertionLoss")};
    for (int k = 0; k <= 21; ++k)
        names << QStringLiteral("G%1").arg(k);
    for (int k = 1; k <= 20; ++k)
        names << QStringLiteral("Width%1").arg(k) << QStringLiteral("Spacing%1").arg(k)
              << QStringLiteral("TotWidth%1").arg(k);
    return names;
}

}  // namespace

class TResultsWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;
    std::unique_ptr<TBoxCatcher> boxes_;

    TAutoLabel* label(const QString& name) const
    {
        auto* found = results_->findChild<TAutoLabel*>(name);
        if (!found)
            qFatal("no label %s", qPrintable(name));
        return found;
    }
    QPushButton* button(const char* name) const
    {
        return results_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    int advance(const QString& text) const { return QFontMetrics(results_->font()).horizontalAdvance(text); }

    // Every label of a window that ran `data` (after the run, LineLength in
    // radians), as ShowResults sets it for the record's n.
    void verifyShows(const TComblineData& data)
    {
        const int n = data.NumElements;
        const std::pair<const char*, long double> summary[] = {
            {"CentreFreq", data.CentreFreq}, {"LowerFreq", data.LowerFreq},   {"UpperFreq", data.UpperFreq},
            {"Bandwidth", data.Bandwidth},   {"NumElements", data.NumElements}, {"Ripple", data.Ripple},
            {"LineLenmm", data.LineLengthMm}, {"GPSpacing", data.GPSpacing},  {"EndCap", data.EndCap},
            {"Dielectric", data.Dielectric}, {"UnloadedQ", data.UnloadedQ},   {"InsertionLoss", data.InsertionLoss},
        };
        for (const auto& [name, value] : summary) {
            QCOMPARE(label(L(name))->text(), Text(value));
            QVERIFY2(label(L(name))->isVisibleTo(results_.get()), name);
        }
        QCOMPARE(label(L("LineLenDeg"))->text(), Text(data.LineLength * 180 / 3.141592653589793238462643383279502884L));
        QCOMPARE(label(L("Material"))->text(), QString::fromStdString(data.Material));

        // g_0 .. g_n+1 shown; G2 is always set (for n = 1 it is the load g_2).
        for (int k = 0; k <= 21; ++k) {
            const bool shown = k <= 2 || k <= n + 1;
            QCOMPARE(label(QStringLiteral("G%1").arg(k))->isVisibleTo(results_.get()), shown);
            if (shown)
                QCOMPARE(label(QStringLiteral("G%1").arg(k))->text(), Text(data.G[k]));
            QVERIFY(label(k == 2 ? L("G2Label3") : QStringLiteral("G%1Label").arg(k))->isVisibleTo(results_.get()));
        }

        // Rows 1..n with the running total: the shown widths and gaps added
        // up as whole hundredths (see runningTotalIsTheSumOfTheShownWidthsAndGaps).
        qint64 total = 0;
        for (int k = 1; k <= 20; ++k) {
            const bool shown = k <= n;
            QCOMPARE(label(QStringLiteral("ResNoLabel%1").arg(k))->isVisibleTo(results_.get()), true);
            for (const char* column : {"Width%1", "Spacing%1", "TotWidth%1"})
                QCOMPARE(label(QString::fromLatin1(column).arg(k))->isVisibleTo(results_.get()), shown);
            if (!shown)
                continue;
            QCOMPARE(label(QStringLiteral("Width%1").arg(k))->text(), Text(data.Width[k]));
            QCOMPARE(label(QStringLiteral("Spacing%1").arg(k))->text(), k == 1 ? QString() : Text(data.Spacing[k - 1]));
            total += Hundredths(Text(data.Width[k])) + (k == 1 ? 0 : Hundredths(Text(data.Spacing[k - 1])));
            QCOMPARE(label(QStringLiteral("TotWidth%1").arg(k))->text(), HundredthsText(total));
        }
    }

    // ShowResults, and the simulation of the printed design it begins.
    void showAndSimulate(TComblineData& data)
    {
        QSignalSpy shown(results_.get(), &TComblineResultsForm::PrintedPerformanceShown);
        results_->ShowResults(data);
        QVERIFY(shown.wait(30000));
    }

    // Each note that shows is as tall as its wrapped text, inside the
    // client area, clear of every other control, and within what the
    // window shows at its size: none is cut off or needs scrolling.
    void verifyNotesShownWhole()
    {
        auto* scroll = results_->findChild<QScrollArea*>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
        for (const char* name : {"PrintedPerformance", "PrintedBarsWarning"}) {
            auto* note = results_->findChild<QLabel*>(L(name));
            if (!note->isVisible())
                continue;
            QVERIFY2(note->wordWrap(), name);
            QVERIFY2(note->heightForWidth(note->width()) <= note->height(), name);
            QVERIFY2(note->geometry().bottom() < results_->ClientArea()->height(), name);
        }
        QCOMPARE(LayoutFaults(results_->findChild<QWidget*>(L("ResultsClientArea")), results_.get()), QStringList());
    }

    // No value label that the window shows holds its placeholder.
    void verifyNoPlaceholderVisible()
    {
        const std::vector<TRow> rows = StoredLayoutRows();
        for (const TRow& row : rows) {
            if (!ValueLabelNames().contains(row.name))
                continue;
            TAutoLabel* value = label(row.name);
            if (value->isVisibleTo(results_.get()))
                QVERIFY2(value->text() != row.text, qPrintable(row.name));
        }
    }

private slots:
    void init()
    {
        OpenWindows(boxes_, input_, results_);
        input_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(input_.get()));
    }

    void cleanup() { QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_)); }

    // --- The window and its layout ---------------------------------------

    void windowIsCreatedHiddenWithItsCaptionAndFont()
    {
        QCOMPARE(results_->objectName(), L("ComblineResultsForm"));
        QCOMPARE(results_->windowTitle(), L("Comb Line Filter Results"));
        QVERIFY(results_->isWindow());
        QVERIFY(results_->isHidden());
        QVERIFY(results_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(results_->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(results_->windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(QFontInfo(results_->font()).family(), L("DejaVu Sans Condensed"));
        QCOMPARE(results_->font().pointSize(), 8);
        // 13 pixels high at 96 dpi, as the layout assumes: scale 1.
        QCOMPARE(QFontMetrics(results_->font()).height(), 13);
        QCOMPARE(LayoutScale(results_->font()), 1.0);
        // First shown at left 224, top 107 with the layout table's client
        // area, 536 x 516, grown by the row added beneath it: the exact end
        // capacitance at 520, 13 high, and a margin of 8 (the notes beneath
        // it come with a design).
        QCOMPARE(results_->pos(), QPoint(224, 107));
        QCOMPARE(results_->size(), QSize(536, 541));
    }

    void everyControlIsWhereTheStoredLayoutPutsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("text");
        for (const TRow& row : StoredLayoutRows())
            QTest::newRow(qPrintable(row.name)) << row.name << row.parent << row.left << row.top << row.right << row.text;
    }

    void everyControlIsWhereTheStoredLayoutPutsIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, right);
        QFETCH(QString, text);
        TAutoLabel* control = label(name);
        QCOMPARE(control->text(), text);
        QCOMPARE(control->parentWidget()->objectName(), parent.isEmpty() ? L("ResultsClientArea") : parent);
        QCOMPARE(control->y(), top);
        QCOMPARE(control->height(), 13);
        // Fitted to its text: left edge kept, or right edge for a right-aligned one.
        QCOMPARE(control->width(), advance(text));
        if (right < 0) {
            QCOMPARE(control->x(), left);
        } else {
            QCOMPARE(control->x() + control->width(), right);
            QCOMPARE(control->TextAlignment(), Alignment::Right);
        }
        // Opaque in the button-face colour, never markup.
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->backgroundRole(), QPalette::Button);
        QCOMPARE(control->textFormat(), Qt::PlainText);
        QVERIFY(control->isVisibleTo(results_.get()));
    }

    void panelAndButtonsAreWhereTheStoredLayoutPutsThem()
    {
        auto* panel = results_->findChild<QFrame*>(L("Panel1"));
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), QRect(274, 114, 251, 363));
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QCOMPARE(panel->lineWidth(), 1);
        QCOMPARE(panel->backgroundRole(), QPalette::Button);
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button("PrintButton")->geometry(), QRect(40, 464, 89, 33));
        QCOMPARE(button("PrintButton")->text(), L("Print"));
        QCOMPARE(button("CloseButton")->geometry(), QRect(168, 464, 81, 33));
        QCOMPARE(button("CloseButton")->text(), L("Close"));
        for (const char* name : {"PrintButton", "CloseButton", "BarsButton", "ResponseButton"})
            QVERIFY2(!button(name)->isDefault(), name);
        // Every label of the layout table and the three of the exact end
        // capacitance's row beneath it, and no other.
        QCOMPARE(results_->findChildren<TAutoLabel*>().size(), qsizetype(StoredLayoutRows().size() + 3));
    }

    // The response window's button: below Panel1, right-aligned with it,
    // inside the first client area, overlapping nothing.
    void responseButtonSitsBelowThePanel()
    {
        QPushButton* response = button("ResponseButton");
        QVERIFY(response);
        QCOMPARE(response->text(), L("Response"));
        const QRect panel = results_->findChild<QFrame*>(L("Panel1"))->geometry();
        QCOMPARE(response->geometry().right(), panel.right());
        QVERIFY(response->y() > panel.bottom());
        QVERIFY(response->geometry().bottom() < 516);
        for (const QString& fault : LayoutFaults(response->parentWidget(), results_.get()))
            QVERIFY2(!fault.contains(response->objectName()), qPrintable(fault));
    }

    // --- ShowResults -------------------------------------------------------

    void showResultsFillsTheWindowForN_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("response");
        QTest::newRow("n=1 maximally flat") << 1 << L("Maximally Flat");
        QTest::newRow("n=5 maximally flat") << 5 << L("Maximally Flat");
        QTest::newRow("n=8 equal ripple") << 8 << L("Tchebyscheff");
        QTest::newRow("n=20 maximally flat") << 20 << L("Maximally Flat");
    }

    void showResultsFillsTheWindowForN()
    {
        QFETCH(int, n);
        QFETCH(QString, response);
        TComblineData data = KnownDesign(n, response.toStdString());
        results_->ShowResults(data);
        verifyShows(data);
        verifyNoPlaceholderVisible();
        QVERIFY(results_->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
    }

    // Values worked out by hand.
    void showResultsShowsTheCountAndTheDegreesWithTwoDecimals()
    {
        TComblineData data = KnownDesign(5);
        results_->ShowResults(data);
        QCOMPARE(label(L("NumElements"))->text(), L("5.00"));
        QCOMPARE(label(L("LineLenDeg"))->text(), L("45.00"));
        QCOMPARE(label(L("CentreFreq"))->text(), L("1000.00"));
        QCOMPARE(label(L("LowerFreq"))->text(), L("950.00"));
        QCOMPARE(label(L("UpperFreq"))->text(), L("1050.00"));
        QCOMPARE(label(L("Material"))->text(), L("Copper"));
        QCOMPARE(label(L("Spacing1"))->text(), QString());
        // f0 = 100 MHz at 45 degrees: 22.8 pF; at -45 degrees -22.7 pF.
        TComblineData slow = KnownDesign(1);
        slow.CentreFreq = 100;
        slow.Bandwidth = 10;
        results_->ShowResults(slow);
        QCOMPARE(label(L("EndCap"))->text(), L("22.80"));
    }

    // One window through a run of designs of growing and shrinking n: rows
    // and prototype labels beyond n hide again and come back with the new values.
    void showResultsHidesAndShowsRowsAcrossCalculations()
    {
        for (int n : {1, 5, 8, 5, 20, 8}) {
            TComblineData data = KnownDesign(n);
            results_->ShowResults(data);
            verifyShows(data);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after n = %1").arg(n)));
        }
        // After 8 then 5: rows 6..8 and G7..G9 hidden.
        TComblineData five = KnownDesign(5);
        results_->ShowResults(five);
        for (int k = 6; k <= 8; ++k)
            QVERIFY(!label(QStringLiteral("Width%1").arg(k))->isVisibleTo(results_.get()));
        for (int k = 7; k <= 9; ++k)
            QVERIFY(!label(QStringLiteral("G%1").arg(k))->isVisibleTo(results_.get()));
        QVERIFY(label(L("G6"))->isVisibleTo(results_.get()));
        QVERIFY(label(L("TotWidth5"))->isVisibleTo(results_.get()));
    }

    // Row k's total is the bar widths 1..k and the k - 1 gaps between them
    // added up. The run rounds every width and gap to 0.01 mm, so each total
    // is a whole number of hundredths, known exactly by adding the shown
    // texts as whole hundredths. This cannot tell a sum in double from one in
    // extended precision: every term is a number of hundredths carrying a
    // relative error below 1e-16 in either, and the labels show at most eight
    // significant digits, so both round to the same text for any record the
    // run produces.
    void runningTotalIsTheSumOfTheShownWidthsAndGaps_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<double>("spacing");
        QTest::newRow("maximally flat, 12.7 mm") << L("Maximally Flat") << 12.7;
        QTest::newRow("equal ripple, 31.3 mm") << L("Tchebyscheff") << 31.3;
    }

    void runningTotalIsTheSumOfTheShownWidthsAndGaps()
    {
        QFETCH(QString, response);
        QFETCH(double, spacing);
        TComblineData data = KnownDesign(20, response.toStdString());
        data.GPSpacing = static_cast<long double>(spacing);
        results_->ShowResults(data);
        qint64 total = 0;
        for (int k = 1; k <= 20; ++k) {
            total += Hundredths(label(QStringLiteral("Width%1").arg(k))->text());
            if (k > 1)
                total += Hundredths(label(QStringLiteral("Spacing%1").arg(k))->text());
            QCOMPARE(label(QStringLiteral("TotWidth%1").arg(k))->text(), HundredthsText(total));
        }
    }

    // The separator of the regional settings, as read at start-up; run
    // once more under LC_ALL=de_DE.UTF-8 (results_window_comma_tests),
    // where it is a comma.
    void showResultsUsesTheRegionalDecimalSeparator()
    {
        ReadDecimalSeparator();
        const QChar separator = QLocale::system().decimalPoint().front();
        TComblineData data = KnownDesign(3);
        results_->ShowResults(data);
        const QString count = label(L("NumElements"))->text();
        const QString total = label(L("TotWidth3"))->text();
        const QString degrees = label(L("LineLenDeg"))->text();
        QCOMPARE(count, L("3") + separator + L("00"));
        QCOMPARE(degrees, L("45") + separator + L("00"));
        QVERIFY(total.contains(separator));
        qInfo("decimal separator '%s': %s, %s", qPrintable(QString(separator)), qPrintable(count), qPrintable(total));
    }

    void showResultsShowsRaisesAndActivatesTheWindow()
    {
        TComblineData data = KnownDesign(3);
        results_->ShowResults(data);
        QVERIFY(results_->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        // The first activation puts the focus on Close.
        QCOMPARE(QApplication::focusWidget(), button("CloseButton"));
        // Called again while visible: refreshed in place, still active.
        TComblineData again = KnownDesign(4);
        results_->ShowResults(again);
        QVERIFY(results_->isActiveWindow());
        verifyShows(again);
    }

    // --- Faults --------------------------------------------------------------

    void aFaultOnAHiddenWindowChangesNothing()
    {
        const auto before = LabelStates(results_.get());
        TComblineData data = FaultingDesign(5);
        try {
            results_->ShowResults(data);
            QFAIL("the run did not fault");
        } catch (const std::exception& fault) {
            QCOMPARE(QString::fromUtf8(fault.what()), L("Floating point division by zero"));
        }
        QVERIFY(results_->isHidden());
        QVERIFY(LabelStates(results_.get()) == before);
    }

    void aFaultOnAVisibleWindowKeepsThePreviousResults()
    {
        TComblineData eight = KnownDesign(8);
        results_->ShowResults(eight);
        const auto before = LabelStates(results_.get());
        TComblineData data = FaultingDesign(3);
        QVERIFY_THROWS_EXCEPTION(std::exception, results_->ShowResults(data));
        QVERIFY(results_->isVisible());
        QVERIFY(LabelStates(results_.get()) == before);
        verifyShows(eight);
    }

    // A fault after the prototype step (line length 0: step 8 divides by
    // zero) has written part of the record; the window still shows nothing new.
    void aFaultLateInTheRunChangesNothingEither()
    {
        TComblineData first = KnownDesign(4);
        results_->ShowResults(first);
        const auto before = LabelStates(results_.get());
        TComblineData data = KnownDesign(6);
        data.LineLength = 0;
        QVERIFY_THROWS_EXCEPTION(std::exception, results_->ShowResults(data));
        QVERIFY(LabelStates(results_.get()) == before);
    }

    // --- Close ---------------------------------------------------------------

    void closeHidesTheWindowAndHandsActivationBack()
    {
        TComblineData data = KnownDesign(6);
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        const auto before = LabelStates(results_.get());
        QPointer<TComblineResultsForm> alive = results_.get();
        QTest::mouseClick(button("CloseButton"), Qt::LeftButton);
        QVERIFY(alive);
        QVERIFY(results_->isHidden());
        QVERIFY(QTest::qWaitForWindowActive(input_.get()));
        // Texts and visibility kept; the next calculation shows it again.
        QVERIFY(LabelStates(results_.get()) == before);
        TComblineData next = KnownDesign(2);
        results_->ShowResults(next);
        QVERIFY(results_->isVisible());
        verifyShows(next);
    }

    void closingFromTheTitleBarDoesTheSame()
    {
        TComblineData data = KnownDesign(6);
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        QPointer<TComblineResultsForm> alive = results_.get();
        // What the title bar's close button and the system close key send.
        QCloseEvent close;
        QApplication::sendEvent(results_.get(), &close);
        QVERIFY(alive);
        QVERIFY(results_->isHidden());
        QVERIFY(QTest::qWaitForWindowActive(input_.get()));
        // QWidget::close() (what the platform's close request ends in) too.
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        results_->close();
        QVERIFY(alive);
        QVERIFY(results_->isHidden());
        QVERIFY(QTest::qWaitForWindowActive(input_.get()));
    }

    // Enter or Space presses the button that has the focus; the keyboard
    // order is Close, Print (then the Response button).
    void keyboardPressesTheFocusedButton()
    {
        TComblineData data = KnownDesign(2);
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        QCOMPARE(QApplication::focusWidget(), button("CloseButton"));
        QCOMPARE(button("CloseButton")->nextInFocusChain(), button("PrintButton"));
        QTest::keyClick(button("CloseButton"), Qt::Key_Return);
        QVERIFY(results_->isHidden());
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        QTRY_COMPARE(QApplication::focusWidget(), button("CloseButton"));
        QTest::keyClick(button("CloseButton"), Qt::Key_Space);
        QVERIFY(results_->isHidden());
        // Escape has no window-wide meaning.
        results_->ShowResults(data);
        QVERIFY(QTest::qWaitForWindowActive(results_.get()));
        QTest::keyClick(results_.get(), Qt::Key_Escape);
        QVERIFY(results_->isVisible());
    }

    // --- Self-sizing labels, scaling and scrolling ---------------------------

    void rightAlignedLabelsKeepTheirRightEdge()
    {
        TComblineData wide = KnownDesign(20);
        wide.CentreFreq = 123456;
        wide.Bandwidth = 12345;
        results_->ShowResults(wide);
        const std::vector<TRow> rows = StoredLayoutRows();
        auto check = [&] {
            for (const TRow& row : rows) {
                TAutoLabel* value = label(row.name);
                QCOMPARE(value->width(), advance(value->text()));
                if (row.right >= 0)
                    QCOMPARE(value->x() + value->width(), row.right);
                else
                    QCOMPARE(value->x(), row.left);
            }
        };
        check();
        TComblineData narrow = KnownDesign(20);
        results_->ShowResults(narrow);
        check();
    }

    void anAutoLabelFitsEveryTextItIsGiven()
    {
        QWidget window;
        window.setFont(WindowFont());
        TAutoLabel right(Alignment::Right, &window);
        right.setGeometry(100, 10, 30, 13);
        TAutoLabel left(Alignment::Left, &window);
        left.setGeometry(10, 10, 30, 13);
        // A text that looks like markup is shown as it is: a label may show what the user typed.
        for (const QString& text : {L("a much longer text than before"), L("x"), QString(), L("<b>Cu</b> & Zn"), L("12.34")}) {
            right.SetCaption(text);
            left.SetCaption(text);
            QCOMPARE(right.textFormat(), Qt::PlainText);
            QCOMPARE(right.geometry().right() + 1, 130);
            QCOMPARE(right.width(), advance(text));
            QCOMPARE(left.x(), 10);
            QCOMPARE(left.width(), advance(text));
            QCOMPARE(left.height(), 13);
        }
        // A font that arrives later refits the text, keeping the edges.
        QFont bigger = WindowFont();
        bigger.setPointSize(16);
        window.setFont(bigger);
        QCOMPARE(right.geometry().right() + 1, 130);
        QCOMPARE(right.width(), QFontMetrics(bigger).horizontalAdvance(L("12.34")));
        QCOMPARE(left.width(), QFontMetrics(bigger).horizontalAdvance(L("12.34")));
    }

    // Positions and sizes scale with the text height over 13, the right
    // edge of a right-aligned label included.
    void placeControlsScalesEveryPositionAndSize()
    {
        QWidget window;
        window.setFont(WindowFont());
        const std::vector<ControlSpec> layout = {
            {L("Box"), ControlKind::Panel, 10, 20, 100, 50, {}},
            {L("Inside"), ControlKind::Label, 5, 7, 30, 13, L("text"), Alignment::Left, L("Box")},
            {L("Value"), ControlKind::Label, 51, 20, 49, 13, L("1.00"), Alignment::Right},
            {L("Button"), ControlKind::Button, 3, 4, 81, 33, L("OK")},
        };
        const double scale = 1.5;
        PlaceControls(&window, layout, scale);
        QCOMPARE(window.findChild<QWidget*>(L("Box"))->geometry(), QRect(15, 30, 150, 75));
        auto* inside = window.findChild<TAutoLabel*>(L("Inside"));
        QCOMPARE(inside->parentWidget()->objectName(), L("Box"));
        QCOMPARE(inside->pos(), QPoint(8, 11));  // 7.5 rounds away from zero
        QCOMPARE(inside->height(), 20);          // 19.5
        auto* value = window.findChild<TAutoLabel*>(L("Value"));
        QCOMPARE(value->x() + value->width(), 150);  // Scaled(51 + 49)
        QCOMPARE(window.findChild<QWidget*>(L("Button"))->geometry(), QRect(5, 6, 122, 50));
        QCOMPARE(Scaled(13, LayoutScale(WindowFont())), 13);
        // A row naming a panel that is not there is a table error.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PlaceControls(&window, {{L("Lost"), ControlKind::Label, 0, 0, 1, 13, L("x"),
                                                          Alignment::Left, L("NoSuchPanel")}},
                                               1.0));
    }

    void labelsOfARealDesignStayApartAndInsideTheirParents()
    {
        TComblineData data = KnownDesign(20, "Tchebyscheff");
        data.Material = "Aluminium";
        results_->ShowResults(data);
        for (const char* parent : {"ResultsClientArea", "Panel1"})
            QCOMPARE(LayoutFaults(results_->findChild<QWidget*>(L(parent)), results_.get()), QStringList());
    }

    // Beneath the first client area: the loading capacitance Y_a / (2 pi f0 tan
    // theta0) = 0.0143 / (2 pi 1000e6 tan 45 deg) F = 2.27592 pF to 0.001
    // pF, and how the printed design performs, with what builds it.
    void rowsBeneathGiveTheExactCapacitanceAndThePrintedPerformance()
    {
        TComblineData data = KnownDesign(8, "Tchebyscheff");
        QSignalSpy shown(results_.get(), &TComblineResultsForm::PrintedPerformanceShown);
        results_->ShowResults(data);
        // Meanwhile the line says it is being found.
        auto* performance = results_->findChild<QLabel*>(L("PrintedPerformance"));
        QCOMPARE(performance->text(), QStringLiteral("Simulating the printed design\u2026"));
        QVERIFY(shown.wait(30000));
        QCOMPARE(label(L("ExactEndCap"))->text(), L("2") + QLatin1Char(DecimalSeparator()) + L("276"));
        QCOMPARE(label(L("ExactEndCapLabel"))->text(), L("Exact end capacitance"));
        QCOMPARE(label(L("pFLabel2"))->text(), L("pF"));
        // Below the lowest controls, the Bars, Export and Response buttons (509).
        QVERIFY(label(L("ExactEndCap"))->y() > 509);
        QVERIFY(performance->isVisible());
        QVERIFY2(performance->text().startsWith(L("Simulated as printed: centred on ")), qPrintable(performance->text()));
        QVERIFY2(performance->text().contains(L(" asked), worst in-band return loss ")), qPrintable(performance->text()));
        QVERIFY2(performance->text().contains(L("The Bar Dimensions window gives bars and a capacitance that land on ")),
                 qPrintable(performance->text()));
        QVERIFY(!results_->findChild<QLabel*>(L("PrintedBarsWarning"))->isVisible());
        verifyNotesShownWhole();
    }

    // A later Calculate supersedes a simulation still running: the line
    // is the later design's.
    void aLaterCalculateSupersedesTheSimulation()
    {
        QSignalSpy shown(results_.get(), &TComblineResultsForm::PrintedPerformanceShown);
        TComblineData first = KnownDesign(20, "Tchebyscheff");
        results_->ShowResults(first);
        TComblineData second = KnownDesign(3);
        second.CentreFreq = 2000;
        results_->ShowResults(second);
        QVERIFY(shown.wait(30000));
        QTest::qWait(200);  // the first simulation's end, had it been shown
        QCOMPARE(shown.size(), 1);
        const QString text = results_->findChild<QLabel*>(L("PrintedPerformance"))->text();
        QVERIFY2(text.contains(L(" (2000") + QLatin1Char(DecimalSeparator()) + L("00 MHz asked)")), qPrintable(text));
    }

    // A design with two impossible inputs: the warning names each, wraps
    // over as many lines as it takes, and shows whole without scrolling.
    void longWarningsWrapAndAreNeverCutOff()
    {
        TComblineData data = KnownDesign(3);
        data.Dielectric = 0.5L;
        data.Bandwidth = 2100;
        showAndSimulate(data);
        auto* warning = results_->findChild<QLabel*>(L("PrintedBarsWarning"));
        QVERIFY(warning->isVisible());
        const QString text = warning->text();
        QVERIFY2(text.startsWith(L("The bandwidth 2100 MHz is at least twice the centre frequency 1000 MHz")),
                 qPrintable(text));
        QVERIFY2(text.contains(L(" The dielectric constant 0") + QLatin1Char(DecimalSeparator()) + L("5 is below 1")),
                 qPrintable(text));
        QVERIFY(warning->height() >= 3 * QFontMetrics(warning->font()).lineSpacing());
        verifyNotesShownWhole();
        // A design without them hides the warning again.
        TComblineData plain = KnownDesign(3);
        showAndSimulate(plain);
        QVERIFY(!warning->isVisible());
    }

    void scrollBarsAppearWhenTheWindowIsSmallerThanItsContents()
    {
        // Twenty equal-ripple resonators: every row shows, and the bars
        // are quickly solved (the maximally flat twenty need the tapped
        // design for their refusal, several times as long).
        TComblineData data = KnownDesign(20, "Tchebyscheff");
        showAndSimulate(data);
        auto* scroll = results_->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        // The window grew to its notes: the client area shows all of it.
        const QSize whole = results_->findChild<QWidget*>(L("ResultsClientArea"))->minimumSize();
        QVERIFY(whole.height() > 541);
        QCOMPARE(results_->ClientArea()->size(), QSize(536, whole.height()));
        results_->resize(300, 250);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // The rest is reachable: the far corner scrolls into view.
        scroll->ensureWidgetVisible(button("ResponseButton"));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QVERIFY(scroll->horizontalScrollBar()->value() > 0);
        results_->resize(whole);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TResultsWindowTest)
#include "ResultsWindowTests.moc"
