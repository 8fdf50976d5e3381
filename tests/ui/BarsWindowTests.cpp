// The Bar Dimensions window and the workshop drawing on the offscreen
// platform, driven the way a user drives them: the design typed into the
// input window, Calculate, the results window's Bars button, Close and
// Esc; the drawing written as SVG and PDF and rendered back to pixels.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "BarsWindow.h"
#include "Combline.h"
#include "ComblineResults.h"
#include "Design.h"
#include "Drawing.h"
#include "FileReplace.h"
#include "NumberText.h"
#include "Realisation.h"
#include "Regional.h"
#include "Tapped.h"
#include "TappedTable.h"
#include "Touchstone.h"
#include "WindowTestSupport.h"

namespace {

QString L(const char* text) { return QString::fromLatin1(text); }

// The artifacts folder of the build (images for a person to look at).
QString Artifact(const char* name)
{
    const QString folder = QStringLiteral(COMBLINE_ARTIFACTS);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// A number cell read back; NaN for an empty or non-numeric one.
double Number(const QString& text)
{
    bool ok = false;
    QString bare = text;
    const double value = bare.remove(QStringLiteral(" *")).toDouble(&ok);
    return ok ? value : NAN;
}

// Dark pixels of an image: a blank page has none.
int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// An SVG drawn on a white image of `size`, saved as `png`; a null image
// when the file cannot be read.
QImage RenderSvg(const QString& svgPath, QSize size, const QString& png)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(png) ? image : QImage();
}

// A PDF's page rendered by pdftoppm at `dpi` to `pngBase`.png; a null
// image when pdftoppm fails.
QImage RenderPdf(const QString& pdftoppm, const QString& pdfPath, int dpi, const QString& pngBase)
{
    QProcess render;
    render.start(pdftoppm, {L("-png"), L("-r"), QString::number(dpi), L("-singlefile"), pdfPath, pngBase});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    return QImage(pngBase + L(".png"));
}

// The refusal of a design ExportDrawing cannot draw (a DesignError's
// what()), after removing any old file at `path`; empty when it draws.
QString DrawingRefusal(const TComblineData& design, const QString& path, TFeed feed)
{
    QFile::remove(path);
    try {
        ExportDrawing(TDesignBuild(design), path, feed);
    } catch (const DesignError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(TInputs)

class TBarsWindowTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFromTheBarsButton();
    void tableAddsUpAndCarriesTheExactLoadingCapacitance();
    void printedColumnsAreTheResultsWindowsValues();
    void crossSectionIsToScaleInTheView();
    void loadingCapacitanceIsTheClosedForm_data();
    void loadingCapacitanceIsTheClosedForm();
    void followsANewCalculate();
    void keepsItsDesignWhenACalculateFaults();
    void namesEachPracticalLimit_data();
    void namesEachPracticalLimit();
    void saysWhenNoBarsCanBeBuilt();
    void resultsWindowWarnsOfNegativePrintedWidths();
    void closeAndEscapeHide();
    void handsActivationBack();
    void staysAnsweringWhileTheTappedDesignIsFound();
    void tableIsCopiedAsTabSeparatedRows();
    void showsTheRegionalSeparator();
    void printedBarsAreTheResultsWindowsWithFieldSolvedEnds();
    void printedBarsThatCannotBeCutAreNamed_data();
    void printedBarsThatCannotBeCutAreNamed();
    void solverMessagesTakeTheRegionalSeparator_data();
    void solverMessagesTakeTheRegionalSeparator();
    void printedBarsWarningNamesEachCase_data();
    void printedBarsWarningNamesEachCase();
    void zeroPrintedWidthsAreWarnedOfAndRefused();
    void exportWritesSvgAndPdf();
    void exportRefusesWhatItCannotWrite();
    void drawingGivesEveryResonatorsTuning();
    void screenshot();
    void choiceSwitchesBetweenTheRealisations();
    void tappedTableIsTapDesigns();
    void flagsATappedDesignThatDidNotSettle();
    void tappedDesignIsFoundOnlyWhenShownAndKept();
    void saysWhenNoTappedDesignExists();
    void namesAnImpracticalTapOnARealDesign();
    void tapLimitNamesEachEnd_data();
    void tapLimitNamesEachEnd();
    void exportWritesTheTappedSheet();
    void exportButtonWritesTheDrawingShown();
    void openEmsButtonWritesTheModelShown();
    void tappedScreenshot();
    void housingEditsFindTheBarsAgainInTheirHousing();

private:
    // Types a design into the input window and presses Calculate; returns
    // the texts of the boxes it brought up.
    QStringList calculate(const TInputs& inputs);
    TBarsForm* openBars();
    // The Bars window opened on a design typed in and calculated as a user
    // does it; nullptr, with a warning, when the Calculate brought up a box
    // or the window did not open.
    TBarsForm* barsOn(const TInputs& inputs);
    QTableWidget* table() const { return results_->BarsForm()->findChild<QTableWidget*>(L("BarTable")); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    QString note(const char* name) const { return results_->BarsForm()->findChild<QLabel*>(L(name))->text(); }
    QTableWidget* tappedTable() const { return results_->BarsForm()->findChild<QTableWidget*>(L("TappedTable")); }
    QString tappedCell(int row, int column) const
    {
        const QTableWidgetItem* item = tappedTable()->item(row, column);
        return item ? item->text() : QString();
    }
    // What an export button writes to the artifact `name`, the save dialog
    // answered; empty when it writes nothing.
    QString exportedBy(QPushButton* button, const char* name)
    {
        const QString path = Artifact(name);
        QFile::remove(path);
        boxes_->AnswerFileDialog(path);
        QTest::mouseClick(button, Qt::LeftButton);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Clicks one of the two choices of input and output.
    void choose(const char* name)
    {
        QTest::mouseClick(results_->BarsForm()->findChild<QRadioButton*>(L(name)), Qt::LeftButton);
        if (!WaitForWorkers())
            qWarning("the Bars window stayed busy");
    }

    std::unique_ptr<TBoxCatcher> boxes_;
    std::unique_ptr<TInputForm> input_;
    std::unique_ptr<TComblineResultsForm> results_;
};

// Three maximally flat resonators at 100 MHz, 1 MHz wide, 45 degree lines,
// b 12.7 mm, air, copper: a narrow band, whose couplings are all weak
// enough for bars and gaps well above the practical limits.
const TInputs ThreeAt100MHz = {L("3"), L("Maximally Flat"), L("0.1"), L("100"), L("1"),
                               L("45"), L("12.7"), L("1"), L("Copper")};

// The same ten times wider: the input line must couple to resonator 1 so
// strongly (C_01 / eps = 3.23) that Getsinger's closed form, -ln tanh(0.7856
// C_01 / eps) / pi, already puts gap 0 at 0.4 % of b.
const TInputs TinyEndGap = {L("3"), L("Maximally Flat"), L("0.1"), L("100"), L("10"),
                            L("45"), L("12.7"), L("1"), L("Copper")};

// Twenty maximally flat resonators, 10 % wide at 1000 MHz, b 12.7 mm: the
// network asks the terminating lines for a negative self capacitance
// (C_0 / eps = -0.62), which no bar has; the closed form prints negative
// widths (about -0.87 mm) for resonators 1 and 20.
const TInputs NoBars = {L("20"), L("Maximally Flat"), L("0.1"), L("1000"), L("100"),
                        L("45"), L("12.7"), L("1"), L("Copper")};

// Five maximally flat resonators, 10 % wide at 1000 MHz, 45 degree lines,
// b 12.7 mm, air: KnownDesign(5), whose tapped design is found in about
// 0.35 s (2 s under the sanitizers).
const TInputs FiveTapped = {L("5"), L("Maximally Flat"), L("0.1"), L("1000"), L("100"),
                            L("45"), L("12.7"), L("1"), L("Copper")};

// The bar length of a 45 degree line at 1000 MHz in air by the closed form
// c / (f0 sqrt(eps_r)) theta0 / 360 degrees with c = 299 792 458 m/s:
// 37.474 mm. The run rounds to 0.01 mm with its own 299.8 m*MHz (37.48 mm),
// 0.026 % longer: a tap fraction below 1 reads at most 0.0003 high or low
// against this length.
constexpr double BarLength45DegAt1GHzMm = 299.792458 / 1000 * 1000 * 45 / 360;
constexpr double BarLengthTolerance = 0.0003;

// Every test starts from the program's two windows as main() builds them,
// no Bars window yet, and the full stop as the decimal separator: each
// calculates the design it shows, so the tests pass alone and in any order.
void TBarsWindowTests::init()
{
    ReadDecimalSeparator(QLocale::c());
    OpenWindows(boxes_, input_, results_);
    QVERIFY(QTest::qWaitForWindowExposed(input_.get()));
}

// Both windows go, the results window with the Bars window it owns; a box
// that came up and that the test did not take fails it.
void TBarsWindowTests::cleanup()
{
    ReadDecimalSeparator(QLocale::c());
    QVERIFY(CloseWindowsWithNoBoxLeft(boxes_, input_, results_));
}

QStringList TBarsWindowTests::calculate(const TInputs& inputs)
{
    EnterInputs(input_.get(), inputs);
    QStringList texts;
    for (const TCapturedBox& box : PressCalculate(input_.get(), *boxes_))
        texts << box.text;
    if (!WaitForWorkers())
        texts << L("<still busy>");
    return texts;
}

TBarsForm* TBarsWindowTests::openBars()
{
    QTest::mouseClick(results_->findChild<QPushButton*>(L("BarsButton")), Qt::LeftButton);
    return WaitForWorkers() ? results_->BarsForm() : nullptr;
}

TBarsForm* TBarsWindowTests::barsOn(const TInputs& inputs)
{
    const QStringList boxes = calculate(inputs);
    for (const QString& box : boxes)
        qWarning("the Calculate brought up: %s", qPrintable(box));
    return boxes.isEmpty() ? openBars() : nullptr;
}

// The Bars button sits on the Response button's row, where the layout puts
// it, overlapping nothing; before it is pressed there is no window.
void TBarsWindowTests::opensFromTheBarsButton()
{
    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    QVERIFY(results_->isVisible());
    QCOMPARE(results_->BarsForm(), nullptr);
    auto* button = results_->findChild<QPushButton*>(L("BarsButton"));
    QVERIFY(button);
    QCOMPARE(button->text(), L("Bars"));
    QCOMPARE(button->geometry(), QRect(272, 484, 81, 25));
    for (QWidget* other : button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != button && other->isVisibleTo(results_.get()))
            QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));

    // Tab keeps the layout table's order (Close, Print, Response) and goes
    // on to the buttons added on Response's row, leftwards: Export, then Bars.
    QVERIFY(QTest::qWaitForWindowActive(results_.get()));
    results_->findChild<QPushButton*>(L("ExportButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), button);

    TBarsForm* form = openBars();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->objectName(), L("BarsForm"));
    QCOMPARE(form->windowTitle(), L("Bar Dimensions"));
    QVERIFY(form->isWindow());
    QCOMPARE(form->Design().NumElements, 3);
    QCOMPARE(table()->rowCount(), 5);
    QCOMPARE(cell(0, TBarsForm::LineColumn), L("Input line"));
    QCOMPARE(cell(2, TBarsForm::LineColumn), L("Resonator 2"));
    QCOMPARE(cell(4, TBarsForm::LineColumn), L("Output line"));
    QVERIFY(!form->findChild<QLabel*>(L("RefusalNote"))->isVisibleTo(form));
    QVERIFY(!form->findChild<QLabel*>(L("LimitNote"))->isVisibleTo(form));
    for (int k = 0; k < 5; ++k)
        for (int column = 0; column < TBarsForm::ColumnCount; ++column)
            QVERIFY2(!cell(k, column).endsWith(L(" *")), qPrintable(cell(k, column)));
}

// Independent sums, on the three resonators at 100 MHz: each left edge is
// the one before plus that line's width and gap, the total is the last edge
// plus the output line's width, and the widths and gaps add up to it. Every
// text is rounded to 0.01 mm, so each sum of m texts may miss by
// m x 0.005 mm. The loading capacitance is 0.0143 S / (2 pi 1e8 Hz tan 45
// degrees) = 22.759 pF by hand, on every resonator and on no terminating
// line.
void TBarsWindowTests::tableAddsUpAndCarriesTheExactLoadingCapacitance()
{
    QVERIFY(barsOn(ThreeAt100MHz));
    const int rows = table()->rowCount();
    double sum = 0;
    for (int k = 0; k < rows; ++k) {
        const double width = Number(cell(k, TBarsForm::WidthColumn));
        QVERIFY2(width > 0, qPrintable(cell(k, TBarsForm::WidthColumn)));
        sum += width;
        if (k + 1 < rows) {
            const double gap = Number(cell(k, TBarsForm::GapColumn));
            QVERIFY2(gap > 0, qPrintable(cell(k, TBarsForm::GapColumn)));
            sum += gap;
            const double next = Number(cell(k + 1, TBarsForm::EdgeColumn));
            QVERIFY2(std::fabs(Number(cell(k, TBarsForm::EdgeColumn)) + width + gap - next) <= 4 * 0.005 + 1e-9,
                     qPrintable(QStringLiteral("line %1").arg(k)));
        } else {
            QCOMPARE(cell(k, TBarsForm::GapColumn), QString());
        }
    }
    QCOMPARE(Number(cell(0, TBarsForm::EdgeColumn)), 0.0);
    const QString total = note("TotalWidth");
    const QStringList words = total.split(QLatin1Char(' '));
    QVERIFY2(words.size() >= 2 && words.last() == L("mm"), qPrintable(total));
    const double totalWidth = words[words.size() - 2].toDouble();
    QVERIFY2(std::fabs(sum - totalWidth) <= (2 * rows) * 0.005 + 1e-9, qPrintable(total));
    QVERIFY(std::fabs(Number(cell(rows - 1, TBarsForm::EdgeColumn)) + Number(cell(rows - 1, TBarsForm::WidthColumn)) -
                      totalWidth) <= 3 * 0.005 + 1e-9);

    QCOMPARE(cell(0, TBarsForm::CapacitanceColumn), QString());
    QCOMPARE(cell(rows - 1, TBarsForm::CapacitanceColumn), QString());
    for (int k = 1; k < rows - 1; ++k)
        QCOMPARE(cell(k, TBarsForm::CapacitanceColumn), L("22.759"));
    // The results window shows it to 0.1 pF.
    QCOMPARE(ResultText("EndCap"), L("22.80"));
}

// The printed columns are the results window's own texts (its row k shows
// the gap before resonator k), each with how far those bars' field-solved
// capacitances miss the network's, in per cent; beside the lines and end
// gaps the results window does not print, nothing. Three resonators.
void TBarsWindowTests::printedColumnsAreTheResultsWindowsValues()
{
    QVERIFY(barsOn(ThreeAt100MHz));
    const int n = 3;
    for (int k = 1; k <= n; ++k) {
        QCOMPARE(cell(k, TBarsForm::PrintedWidthColumn), ResultText(qPrintable(QStringLiteral("Width%1").arg(k))));
        QVERIFY(!std::isnan(Number(cell(k, TBarsForm::SelfMissColumn))));
    }
    for (int k = 1; k < n; ++k) {
        QCOMPARE(cell(k, TBarsForm::PrintedGapColumn), ResultText(qPrintable(QStringLiteral("Spacing%1").arg(k + 1))));
        QVERIFY(!std::isnan(Number(cell(k, TBarsForm::MutualMissColumn))));
    }
    for (int row : {0, n + 1})
        for (int column : {TBarsForm::PrintedWidthColumn, TBarsForm::SelfMissColumn})
            QCOMPARE(cell(row, column), QString());
    for (int row : {0, n, n + 1})
        for (int column : {TBarsForm::PrintedGapColumn, TBarsForm::MutualMissColumn})
            QCOMPARE(cell(row, column), QString());
}

// The view paints the bars to one scale: the whole array, b and the
// dimension rows inside the view, the scale the same across and down.
void TBarsWindowTests::crossSectionIsToScaleInTheView()
{
    QVERIFY(barsOn(ThreeAt100MHz));
    auto* view = results_->BarsForm()->findChild<TCrossSectionView*>(L("CrossSection"));
    QVERIFY(view && view->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(results_->BarsForm()));
    view->repaint();
    const double scale = view->UnitsPerMm();
    QVERIFY(scale > 0);
    const QStringList words = note("TotalWidth").split(QLatin1Char(' '));
    const double total = words.at(words.size() - 2).toDouble();
    QVERIFY(total * scale <= view->width());
    QVERIFY(12.7 * scale <= view->height());
    QImage image(view->size(), QImage::Format_RGB32);
    view->render(&image);
    QVERIFY(DarkPixels(image) > 100);
}

// C = Y_a cot theta0 / (2 pi f0) with Y_a = 0.0143 S, worked by hand to
// three decimals of a pF on every resonator's row, beside the results
// window's 0.1 pF; three resonators 1 % wide, so the bars are easy to give.
void TBarsWindowTests::loadingCapacitanceIsTheClosedForm_data()
{
    QTest::addColumn<QString>("degrees");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("exact");
    QTest::addColumn<QString>("rounded");
    // 0.0143 x 1.7320508 / (2 pi 1e9) F = 3.94200 pF
    QTest::newRow("30 degrees at 1 GHz") << L("30") << L("1000") << L("3.942") << L("3.90");
    // 0.0143 x 0.5773503 / (2 pi 1e9) F = 1.31400 pF
    QTest::newRow("60 degrees at 1 GHz") << L("60") << L("1000") << L("1.314") << L("1.30");
    // 0.0143 / (2 pi 1e8) F = 22.7592 pF
    QTest::newRow("45 degrees at 100 MHz") << L("45") << L("100") << L("22.759") << L("22.80");
}

void TBarsWindowTests::loadingCapacitanceIsTheClosedForm()
{
    QFETCH(QString, degrees);
    QFETCH(QString, centre);
    QFETCH(QString, exact);
    QFETCH(QString, rounded);
    TInputs inputs = ThreeAt100MHz;
    inputs.length = degrees;
    inputs.centre = centre;
    inputs.bandwidth = QString::number(centre.toDouble() / 100);
    QCOMPARE(calculate(inputs), QStringList());
    openBars();
    QCOMPARE(table()->rowCount(), 5);
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(cell(k, TBarsForm::CapacitanceColumn), exact);
    QCOMPARE(ResultText("EndCap"), rounded);
}

// A new Calculate while the window is open shows the new design: five
// resonators at 1000 MHz after three at 100 MHz.
void TBarsWindowTests::followsANewCalculate()
{
    QVERIFY(barsOn(ThreeAt100MHz));
    TInputs five = ThreeAt100MHz;
    five.count = L("5");
    five.centre = L("1000");
    five.bandwidth = L("100");
    QCOMPARE(calculate(five), QStringList());
    TBarsForm* form = results_->BarsForm();
    QVERIFY(form->isVisible());
    QCOMPARE(form->Design().NumElements, 5);
    QCOMPARE(table()->rowCount(), 7);
    // 0.0143 / (2 pi 1e9 tan 45 degrees) F = 2.276 pF.
    QCOMPARE(cell(3, TBarsForm::CapacitanceColumn), L("2.276"));
}

// A Calculate whose run faults (f0 = 0) leaves the window as it was, on
// five resonators at 1000 MHz: the faulting record has three.
void TBarsWindowTests::keepsItsDesignWhenACalculateFaults()
{
    QVERIFY(barsOn(FiveTapped));
    QStringList before;
    for (int k = 0; k < table()->rowCount(); ++k)
        before << cell(k, TBarsForm::WidthColumn);
    TInputs faulting = ThreeAt100MHz;
    faulting.centre = L("0");
    QCOMPARE(calculate(faulting), QStringList{L("Floating point division by zero.")});
    QCOMPARE(results_->BarsForm()->Design().NumElements, 5);
    QCOMPARE(static_cast<double>(results_->BarsForm()->Design().CentreFreq), 1000.0);
    QStringList after;
    for (int k = 0; k < table()->rowCount(); ++k)
        after << cell(k, TBarsForm::WidthColumn);
    QCOMPARE(after, before);
}

// Each kind of practical limit, on a design whose field-solved bars cross
// it: the end gaps of a wide band, an inner gap of a long-line two-resonator
// band, the bar of a single long resonator. Every cell carries its star
// exactly when the value it shows is under its limit (a text rounded to
// 0.01 mm may sit 0.005 mm either side), and the lines under the table are
// one per star and starred themselves, gaps before widths, each with its
// value to 0.001 mm (within the same 0.005 mm of the cell) and the words
// for that line.
void TBarsWindowTests::namesEachPracticalLimit_data()
{
    QTest::addColumn<TInputs>("inputs");
    QTest::addColumn<QStringList>("kinds");  // what the row exists to show
    QTest::newRow("end gaps") << TinyEndGap << QStringList{L("end gap")};
    QTest::newRow("an inner gap") << TInputs{L("2"), L("Tchebyscheff"), L("0.1"), L("100"), L("12"), L("55"),
                                             L("12.7"), L("1"), L("Copper")}
                                  << QStringList{L("end gap"), L("inner gap")};
    QTest::newRow("a narrow bar") << TInputs{L("1"), L("Maximally Flat"), L("0.1"), L("100"), L("4"), L("72.5"),
                                             L("12.7"), L("1"), L("Copper")}
                                  << QStringList{L("end gap"), L("width")};
}

void TBarsWindowTests::namesEachPracticalLimit()
{
    QFETCH(TInputs, inputs);
    QFETCH(QStringList, kinds);
    QCOMPARE(calculate(inputs), QStringList());
    openBars();
    const int n = inputs.count.toInt();
    const double b = 12.7;
    const QString relax = L("; a narrower bandwidth or a shorter line length relaxes it.");
    const double rounding = 0.005 + 1e-9;  // half the last place of a two-decimal text
    // The note for a starred value: its three-decimal value, then `words`.
    QStringList expected;
    QList<double> values;
    QStringList shown;
    const auto check = [&](const QString& text, double limit, const QString& opening, const QString& words,
                           const QString& kind) {
        const double value = Number(text);
        const bool starred = text.endsWith(L(" *"));
        QVERIFY2(starred ? value < limit + rounding : value >= limit - rounding, qPrintable(text));
        if (starred) {
            expected << opening + L("|") + words;
            values << value;
            shown << kind;
        }
    };
    for (int k = 0; k <= n; ++k) {
        QString who = QStringLiteral("resonators %1 and %2 cannot couple this strongly").arg(k).arg(k + 1);
        if (k == 0)
            who = L("the input line cannot couple this strongly to resonator 1");
        else if (k == n)
            who = QStringLiteral("the output line cannot couple this strongly to resonator %1").arg(n);
        check(cell(k, TBarsForm::GapColumn), 0.01 * b, QStringLiteral("* Gap %1 would be ").arg(k),
              L(" mm, under 1 % of b: ") + who + relax, k == 0 || k == n ? L("end gap") : L("inner gap"));
    }
    for (int k = 0; k <= n + 1; ++k)
        check(cell(k, TBarsForm::WidthColumn), 0.02 * b, L("* ") + cell(k, TBarsForm::LineColumn) + L(" would be "),
              L(" mm wide, under 2 % of b: too narrow a bar to cut and hold") + relax, L("width"));
    if (QTest::currentTestFailed())
        return;  // a check in the lambda failed
    for (const QString& kind : kinds)
        QVERIFY2(shown.contains(kind), qPrintable(kind));

    QVERIFY(results_->BarsForm()->findChild<QLabel*>(L("LimitNote"))->isVisible());
    const QStringList limits = note("LimitNote").split(QLatin1Char('\n'));
    QCOMPARE(limits.size(), expected.size());
    for (int i = 0; i < limits.size(); ++i) {
        const QString opening = expected[i].section(QLatin1Char('|'), 0, 0);
        const QString words = expected[i].section(QLatin1Char('|'), 1);
        QVERIFY2(limits[i].startsWith(opening) && limits[i].endsWith(words), qPrintable(limits[i]));
        const QString value = limits[i].mid(opening.size()).section(QLatin1Char(' '), 0, 0);
        QCOMPARE(value.section(QLatin1Char('.'), 1).size(), 3);
        QVERIFY2(std::fabs(value.toDouble() - values[i]) <= rounding, qPrintable(limits[i]));
    }
}

// With the window open on bars, a design none can give: the window says
// why in place of the table and the section.
void TBarsWindowTests::saysWhenNoBarsCanBeBuilt()
{
    QVERIFY(barsOn(ThreeAt100MHz));
    QCOMPARE(calculate(NoBars), QStringList());
    TBarsForm* form = results_->BarsForm();
    auto* refusal = form->findChild<QLabel*>(L("RefusalNote"));
    QVERIFY(refusal->isVisible());
    QVERIFY2(refusal->text().startsWith(L("These bars cannot be built: ")), qPrintable(refusal->text()));
    // The network's negative C_0 / eps, named for the line that asks for it.
    QVERIFY2(refusal->text().contains(L("Line 0 asks for a self capacitance of -0.62")), qPrintable(refusal->text()));
    QVERIFY2(refusal->text().contains(L("Line 0 is the input line, lines 1 to 20 the resonators and line 21 the "
                                        "output line")),
             qPrintable(refusal->text()));
    QVERIFY(!table()->isVisible());
    QVERIFY(!form->findChild<TCrossSectionView*>(L("CrossSection"))->isVisible());
    for (const char* name : {"TotalWidth", "LimitNote", "PrintedNote"})
        QVERIFY2(!form->findChild<QLabel*>(L(name))->isVisible(), name);

    // A design with bars brings the table back.
    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    QVERIFY(table()->isVisible() && !refusal->isVisible());
    QCOMPARE(table()->rowCount(), 5);
}

// The design no bars can give prints negative widths: the warning names
// exactly the resonators whose printed width has a minus sign, fits its two
// lines, overlaps nothing, and the window still opens without scroll bars;
// a design with positive widths has none.
void TBarsWindowTests::resultsWindowWarnsOfNegativePrintedWidths()
{
    QSignalSpy simulated(results_.get(), &TComblineResultsForm::PrintedPerformanceShown);
    QCOMPARE(calculate(NoBars), QStringList());
    QVERIFY(!simulated.isEmpty() || simulated.wait(30000));
    QStringList negative;
    for (int k = 1; k <= 20; ++k)
        if (ResultText(qPrintable(QStringLiteral("Width%1").arg(k))).startsWith(QLatin1Char('-')))
            negative << QString::number(k);
    QCOMPARE(negative, (QStringList{L("1"), L("20")}));
    // The warning changes no value: every printed width and gap is the
    // record's own, run here without the window (NoBars is KnownDesign(20)).
    TComblineData record = KnownDesign(20);
    CalcFilter(record);
    for (int k = 1; k <= 20; ++k) {
        QCOMPARE(ResultText(qPrintable(QStringLiteral("Width%1").arg(k))),
                 QString::fromStdString(FormatReal(record.Width[k], '.')));
        if (k > 1)
            QCOMPARE(ResultText(qPrintable(QStringLiteral("Spacing%1").arg(k))),
                     QString::fromStdString(FormatReal(record.Spacing[k - 1], '.')));
    }
    auto* warning = results_->findChild<QLabel*>(L("PrintedBarsWarning"));
    QVERIFY(warning && warning->isVisible());
    QCOMPARE(warning->text(), L("Resonators 1 and 20 would have negative widths: not buildable as printed; see Bars."));
    QVERIFY(warning->heightForWidth(warning->width()) <= warning->height());
    for (QWidget* other : warning->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != warning && other->isVisible())
            QVERIFY2(!other->geometry().intersects(warning->geometry()), qPrintable(other->objectName()));
    auto* scroll = results_->findChild<QScrollArea*>();
    QVERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
    QVERIFY(results_->grab().save(Artifact("results-window-warning.png")));

    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    QVERIFY(!warning->isVisible());
}

// Close and Esc hide the window opened on three resonators.
void TBarsWindowTests::closeAndEscapeHide()
{
    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    TBarsForm* form = openBars();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>(L("CloseButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(openBars(), form);
    QVERIFY(form->isVisible());
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    // Hidden, it does not follow Calculate.
    TInputs four = ThreeAt100MHz;
    four.count = L("4");
    QCOMPARE(calculate(four), QStringList());
    QCOMPARE(form->Design().NumElements, 3);
    QCOMPARE(openBars()->Design().NumElements, 4);
}

// Close, Esc and the title-bar close hand activation back to the window
// that was active when it opened, the results window here.
void TBarsWindowTests::handsActivationBack()
{
    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    QVERIFY(QTest::qWaitForWindowActive(results_.get()));
    for (int way = 0; way < 3; ++way) {
        TBarsForm* form = openBars();
        QVERIFY(QTest::qWaitForWindowActive(form));
        CloseTheWay(form, way);
        QVERIFY(!form->isVisible());
        QVERIFY2(QTest::qWaitForWindowActive(results_.get()), qPrintable(QString::number(way)));
    }
}

// While the tapped design is found on its worker thread the window says
// so in place of the table, and every control answers: Close hides it at
// once. A Calculate meanwhile supersedes the work: what is shown in the
// end is the newer design's, never the older one's. Twenty resonators
// (half a second optimised); five under the sanitizers, where twenty take
// half a minute.
void TBarsWindowTests::staysAnsweringWhileTheTappedDesignIsFound()
{
#ifdef COMBLINE_SANITIZE_SAMPLE
    const TInputs slow = FiveTapped;
#else
    TInputs slow = FiveTapped;
    slow.count = L("20");
    slow.response = L("Tchebyscheff");
    slow.bandwidth = L("50");  // 5 %: the 10 % design has no bars
#endif
    QCOMPARE(calculate(slow), QStringList());
    TBarsForm* form = openBars();
    choose("CoupledChoice");
    QTest::mouseClick(form->findChild<QRadioButton*>(L("TappedChoice")), Qt::LeftButton);
    QVERIFY(form->Busy());
    auto* busy = form->findChild<QLabel*>(L("BusyNote"));
    QVERIFY(busy->isVisible());
    QCOMPARE(busy->text(), QStringLiteral("Finding the tapped bars\u2026"));
    QVERIFY(!tappedTable()->isVisible());
    QVERIFY(!form->findChild<QPushButton*>(L("ExportDrawingButton"))->isEnabled());
    QTest::mouseClick(form->findChild<QPushButton*>(L("CloseButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(form->Busy());  // the work goes on, and its result is kept
    QVERIFY(WaitForWorkers());
    QCOMPARE(openBars(), form);
    QCOMPARE(tappedTable()->rowCount(), form->Design().NumElements);

    // A newer design while the older one's tapped design is being found.
    TInputs newer = FiveTapped;
    newer.count = L("3");
    TInputs older = slow;
    older.centre = L("1100");
    EnterInputs(input_.get(), older);
    QVERIFY(PressCalculate(input_.get(), *boxes_).isEmpty());
    QVERIFY(form->Busy());
    EnterInputs(input_.get(), newer);
    QVERIFY(PressCalculate(input_.get(), *boxes_).isEmpty());
    QVERIFY(WaitForWorkers());
    QCOMPARE(form->Design().NumElements, 3);
    QCOMPARE(tappedTable()->rowCount(), 3);
    QCOMPARE(tappedCell(0, TBarsForm::TappedLineColumn), L("Resonator 1"));
    choose("CoupledChoice");
}

// Ctrl+A selects the table shown and Ctrl+C copies it as tab-separated
// rows under its headings (each on one line), as a spreadsheet pastes
// them; the starred cells keep their star.
void TBarsWindowTests::tableIsCopiedAsTabSeparatedRows()
{
    QCOMPARE(calculate(TinyEndGap), QStringList());
    TBarsForm* form = openBars();
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());  // nothing selected
    QTest::keyClick(form, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(L("\n"));
    QCOMPARE(lines.size(), 1 + 5 + 1);  // headings, five lines, the final line end
    QCOMPARE(lines.front(), L("Line\tWidth (mm)\tGap to next (mm)\tLeft edge (mm)\tLoading C (pF)\t"
                              "Printed width (mm)\tSelf C miss (%)\tPrinted gap (mm)\tMutual C miss (%)\t"
                              "C to fit (pF)\tTuning (") + QChar(0x00b1) + L(" pF)"));
    for (int row = 0; row < 5; ++row) {
        QStringList cells;
        for (int column = 0; column < TBarsForm::ColumnCount; ++column)
            cells << cell(row, column);
        QCOMPARE(lines[row + 1], cells.join(QLatin1Char('\t')));
    }
    QVERIFY(lines[1].contains(L(" *")));  // gap 0 under 1 % of b
    QCOMPARE(lines.back(), QString());
}

// Under a regional setting with a decimal comma every number of the table
// and of the notes carries the comma, in either choice of input and output.
void TBarsWindowTests::showsTheRegionalSeparator()
{
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    const std::unique_ptr<void, void (*)(void*)> restore(this, [](void*) { ReadDecimalSeparator(QLocale::c()); });
    TInputs comma = TinyEndGap;
    comma.ripple = L("0,1");
    comma.spacing = L("12,7");
    QCOMPARE(calculate(comma), QStringList());
    TBarsForm* form = openBars();
    QCOMPARE(cell(1, TBarsForm::CapacitanceColumn), L("22,759"));
    for (int column : {TBarsForm::WidthColumn, TBarsForm::GapColumn, TBarsForm::EdgeColumn,
                       TBarsForm::PrintedWidthColumn, TBarsForm::SelfMissColumn})
        QVERIFY2(cell(1, column).contains(QLatin1Char(',')) && !cell(1, column).contains(QLatin1Char('.')),
                 qPrintable(cell(1, column)));
    QVERIFY(note("TotalWidth").contains(QLatin1Char(',')));
    QVERIFY(note("LimitNote").startsWith(L("* Gap 0 would be 0,0")));
    QVERIFY(form->isVisible());
    // The tapped table's too.
    choose("TappedChoice");
    for (int column : {TBarsForm::TappedWidthColumn, TBarsForm::TappedGapColumn, TBarsForm::TappedCapacitanceColumn,
                       TBarsForm::TapHeightColumn, TBarsForm::TapFractionColumn})
        QVERIFY2(tappedCell(0, column).contains(QLatin1Char(',')) && !tappedCell(0, column).contains(QLatin1Char('.')),
                 qPrintable(tappedCell(0, column)));
    QVERIFY(note("TotalWidth").contains(QLatin1Char(',')));
    choose("CoupledChoice");
    // The refusal's numbers too.
    TInputs refused = NoBars;
    refused.ripple = L("0,1");
    refused.spacing = L("12,7");
    QCOMPARE(calculate(refused), QStringList());
    QVERIFY2(note("RefusalNote").contains(L("of -0,62")), qPrintable(note("RefusalNote")));
}

// The bars a workshop cuts from the results window: its resonator widths
// and inner gaps, the input and output lines and the end gaps, which it
// does not print, from the field solution.
void TBarsWindowTests::printedBarsAreTheResultsWindowsWithFieldSolvedEnds()
{
    TComblineData design = KnownDesign(5, "Tchebyscheff");
    CalcFilter(design);
    const TBarSection solved = SynthesiseBars(design);
    const std::optional<TBarSection> printed = PrintedBars(design, solved, '.');
    QVERIFY(printed);
    QCOMPARE(printed->GPSpacing, 12.7);
    QCOMPARE(printed->Width.size(), std::size_t(7));
    QCOMPARE(printed->Gap.size(), std::size_t(6));
    for (std::size_t k : {std::size_t(0), std::size_t(6)})
        QCOMPARE(printed->Width[k], solved.Width[k]);
    for (std::size_t k : {std::size_t(0), std::size_t(5)})
        QCOMPARE(printed->Gap[k], solved.Gap[k]);
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(printed->Width[std::size_t(k)], static_cast<double>(design.Width[k]));
    for (int k = 1; k < 5; ++k)
        QCOMPARE(printed->Gap[std::size_t(k)], static_cast<double>(design.Spacing[k]));
}

// A record whose printed bars are edited to what no workshop can cut (the
// network, and so the field-solved bars, stay as they are): the table is
// still there, its miss columns empty, and the note under it names the bar.
void TBarsWindowTests::printedBarsThatCannotBeCutAreNamed_data()
{
    QTest::addColumn<int>("width");  // the resonator given a negative width, or 0
    QTest::addColumn<int>("gap");    // the inner gap closed, or 0
    QTest::addColumn<QString>("expected");
    QTest::newRow("a negative width") << 2 << 0
                                      << L("The printed bars cannot be built: resonator 2 is printed -0.50 mm wide, and a bar needs a width.");
    QTest::newRow("a closed gap") << 0 << 3
                                  << L("The printed bars cannot be built: the gap between resonators 3 and 4 is printed 0.00 mm, and bars need a "
                                    "gap between them.");
}

void TBarsWindowTests::printedBarsThatCannotBeCutAreNamed()
{
    QFETCH(int, width);
    QFETCH(int, gap);
    QFETCH(QString, expected);
    TComblineData design = KnownDesign(5, "Tchebyscheff");
    CalcFilter(design);
    if (width > 0)
        design.Width[width] = -0.5L;
    if (gap > 0)
        design.Spacing[gap] = 0;
    const TBarTable bars = MakeBarTable(TDesignBuild(design), '.');
    QCOMPARE(bars.Bars.Width.size(), std::size_t(7));
    QVERIFY(bars.PrintedSelfMiss.empty() && bars.PrintedMutualMiss.empty());
    QCOMPARE(QString::fromStdString(bars.PrintedNote), expected);
    QVERIFY(!PrintedBars(design, bars.Bars, '.'));

    // The window shows the same, under the table: opened on a design that
    // ran, then handed the edited record's build.
    TBarsForm* form = barsOn(ThreeAt100MHz);
    QVERIFY(form);
    form->SetBuild(Built(design));
    QVERIFY(WaitForWorkers());
    QVERIFY(table()->isVisible());
    QCOMPARE(note("PrintedNote"), expected);
    QVERIFY(form->findChild<QLabel*>(L("PrintedNote"))->isVisible());
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(cell(k, TBarsForm::SelfMissColumn), QString());
}

// Only a point between two digits is a decimal point; the full stop that
// ends a sentence, or one before a letter, stays.
void TBarsWindowTests::solverMessagesTakeTheRegionalSeparator_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a number") << L("asks for a self capacitance of -0.6201, which")
                              << L("asks for a self capacitance of -0,6201, which");
    QTest::newRow("two numbers and a full stop") << L("Gap 3 is 0.25 mm, under 1.5.") << L("Gap 3 is 0,25 mm, under 1,5.");
    QTest::newRow("an exponent") << L("1.5e-05 b") << L("1,5e-05 b");
    QTest::newRow("points that are no decimal point") << L(".5 and 5. and a.b") << L(".5 and 5. and a.b");
    QTest::newRow("nothing") << QString() << QString();
}

void TBarsWindowTests::solverMessagesTakeTheRegionalSeparator()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(WithSeparator(message.toStdString(), ',')), shown);
    QCOMPARE(QString::fromStdString(WithSeparator(message.toStdString(), '.')), message);
}

// The results window's warning, from printed widths and gaps set by hand:
// a minus sign on a width, or an inner gap of zero or less, each named;
// the end gaps, which the window does not print, never.
void TBarsWindowTests::printedBarsWarningNamesEachCase_data()
{
    QTest::addColumn<QList<double>>("widths");  // resonators 1 .. n
    QTest::addColumn<QList<double>>("gaps");    // gaps 0 .. n
    QTest::addColumn<QString>("warning");
    QTest::newRow("all positive") << QList<double>{5, 6, 5} << QList<double>{0.05, 3, 3, 0.05} << QString();
    QTest::newRow("end gaps of zero are not printed") << QList<double>{5, 6, 5} << QList<double>{0, 3, 3, 0} << QString();
    QTest::newRow("one negative width") << QList<double>{-0.5, 6, 5} << QList<double>{0.05, 3, 3, 0.05}
                                        << L("Resonator 1 would have a negative width: not buildable as printed; see Bars.");
    QTest::newRow("three negative widths") << QList<double>{-0.5, -0.1, -2} << QList<double>{0.05, 3, 3, 0.05}
                                           << L("Resonators 1, 2 and 3 would have negative widths: not buildable as "
                                                "printed; see Bars.");
    // A width of 0.00 mm is refused for a simulation, and warned of alike.
    QTest::newRow("a zero width") << QList<double>{0, 6, 5} << QList<double>{0.05, 3, 3, 0.05}
                                  << L("Resonator 1 would have no width: not buildable as printed; see Bars.");
    QTest::newRow("zero and negative widths")
        << QList<double>{0, -1, 0} << QList<double>{0.05, 3, 3, 0.05}
        << L("Resonator 2 would have a negative width; resonators 1 and 3 would have no width: not buildable as "
             "printed; see Bars.");
    QTest::newRow("a closed inner gap") << QList<double>{5, 6, 5} << QList<double>{0.05, 0, 3, 0.05}
                                        << L("Resonators 1 and 2 would touch: not buildable as printed; see Bars.");
    QTest::newRow("both") << QList<double>{-1, 6, 5} << QList<double>{0.05, 3, -0.01, 0.05}
                          << L("Resonator 1 would have a negative width; resonators 2 and 3 would touch: not "
                               "buildable as printed; see Bars.");
}

void TBarsWindowTests::printedBarsWarningNamesEachCase()
{
    QFETCH(QList<double>, widths);
    QFETCH(QList<double>, gaps);
    QFETCH(QString, warning);
    TComblineData design{};
    design.NumElements = int(widths.size());
    for (int k = 1; k <= design.NumElements; ++k)
        design.Width[k] = widths[k - 1];
    for (int k = 0; k <= design.NumElements; ++k)
        design.Spacing[k] = gaps[k];
    QCOMPARE(QString::fromStdString(PrintedBarsWarning(design)), warning);
    // The simulation of the printed bars refuses exactly what is warned of.
    const int n = design.NumElements;
    const TBarSection solved{10, std::vector<double>(std::size_t(n + 2), 1.0), std::vector<double>(std::size_t(n + 1), 1.0)};
    bool refused = false;
    try {
        PrintedSection(design, solved);
    } catch (const SimulationError&) {
        refused = true;
    }
    QCOMPARE(refused, !warning.isEmpty());
}

// Two resonators, 0.1 dB, 1000 MHz, 65 MHz wide, 70 degrees, b = 2 mm: the
// run prints both widths as 0.00 mm. The results window warns of it, as the
// simulation of the printed bars refuses it.
void TBarsWindowTests::zeroPrintedWidthsAreWarnedOfAndRefused()
{
    const TInputs zero = {L("2"), L("Tchebyscheff"), L("0.1"), L("1000"), L("65"),
                          L("70"), L("2"), L("1"), L("Copper")};
    QCOMPARE(calculate(zero), QStringList());
    QCOMPARE(ResultText("Width1"), L("0.00"));
    QCOMPARE(ResultText("Width2"), L("0.00"));
    auto* warning = results_->findChild<QLabel*>(L("PrintedBarsWarning"));
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), L("Resonators 1 and 2 would have no width: not buildable as printed; see Bars."));
    try {
        PrintedSection(DesignData, TBarSection{2, {1, 1, 1, 1}, {1, 1, 1}});
        QFAIL("the printed bars were not refused");
    } catch (const SimulationError& refusal) {
        QCOMPARE(QString::fromUtf8(refusal.what()),
                 L("The printed bars cannot be built: resonator 1 is printed 0.00 mm wide, and a bar needs a width."));
    }
}

// The sheet as SVG and PDF, kept in build/artifacts: both carry the
// program's name and version and every field-solved width; each renders to
// a page with a drawing on it (the PDF through pdftoppm). Five and twenty
// resonators at 1 GHz, and one 72.5 degree resonator at 100 MHz, whose bars
// are 375 mm long and whose resonator bar is under 2 % of b.
void TBarsWindowTests::exportWritesSvgAndPdf()
{
    TComblineData single = KnownDesign(1);
    single.CentreFreq = 100;
    single.Bandwidth = 4;
    single.LineLength = 72.5L;
    for (const auto& [record, base] : {std::pair{KnownDesign(5, "Tchebyscheff"), L("bars-drawing-n5")},
                                       std::pair{KnownDesign(20, "Tchebyscheff"), L("bars-drawing-n20")},
                                       std::pair{single, L("bars-drawing-n1")}}) {
        TComblineData design = record;
        CalcFilter(design);
        const int n = design.NumElements;
        const TBarTable bars = MakeBarTable(TDesignBuild(design), '.');

        const QString svgPath = Artifact(qPrintable(base + L(".svg")));
        ExportDrawing(TDesignBuild(design), svgPath);
        QFile svgFile(svgPath);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        const QString svgText = QString::fromUtf8(svgFile.readAll());
        QVERIFY(svgText.contains(L("combline 1.0")));
        // A4 landscape, exactly: the views' scales hold on the printed sheet.
        QVERIFY(svgText.contains(L("<svg width=\"297mm\" height=\"210mm\"")));
        // Every practical limit is named on the sheet (its opening words, which
        // the notes' word wrap keeps on one line); n = 20 has two.
        QVERIFY(n < 20 || bars.Limits.size() == 2);
        for (const std::string& limit : bars.Limits) {
            const QString opening = QString::fromStdString(limit).section(QLatin1Char(','), 0, 0);
            QVERIFY2(svgText.contains(opening), qPrintable(opening));
        }
        for (double width : bars.Bars.Width)
            QVERIFY2(svgText.contains(QString::fromStdString(FormatReal(width, '.'))), qPrintable(QString::number(width)));
        // A4 landscape at 150 dpi.
        const QImage image = RenderSvg(svgPath, QSize(1754, 1240), Artifact(qPrintable(base + L("-svg.png"))));
        QVERIFY(!image.isNull() && DarkPixels(image) > 2000);

        const QString pdfPath = Artifact(qPrintable(base + L(".pdf")));
        ExportDrawing(TDesignBuild(design), pdfPath);
        QFile pdfFile(pdfPath);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QVERIFY(pdfFile.read(5) == "%PDF-");
        const QString pdftoppm = QStandardPaths::findExecutable(L("pdftoppm"));
        const QString pdftotext = QStandardPaths::findExecutable(L("pdftotext"));
        if (pdftoppm.isEmpty() || pdftotext.isEmpty())
            QSKIP("pdftoppm or pdftotext (poppler-utils) missing");
        const QImage page = RenderPdf(pdftoppm, pdfPath, 100, Artifact(qPrintable(base + L("-pdf"))));
        QVERIFY(!page.isNull());
        // A4 landscape at 100 dpi: 297 mm x 210 mm is 1169.3 x 826.8 pixels,
        // which pdftoppm rounds to a whole pixel either way.
        QVERIFY2(std::abs(page.width() - 1169) <= 1 && std::abs(page.height() - 827) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
        QVERIFY(DarkPixels(page) > 1000);
        QProcess text;
        text.start(pdftotext, {pdfPath, L("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(words.contains(L("combline 1.0")));
        QVERIFY(words.contains(QString::fromStdString(FormatReal(bars.Bars.Width[1], '.'))));
    }
}

// A tuning range of every resonator adds one note, after the limits: each
// capacitor's text whole on one line and the basis, on the sheet of either
// realisation, for n = 20 too (the most notes and the tallest table);
// without one the sheet says nothing of tuning.
void TBarsWindowTests::drawingGivesEveryResonatorsTuning()
{
    // The coupled lines' sheet of n = 20 has 22 rows in its table: its last
    // notes, the housing's, give way to the tuning, and the sheet says so.
    // The tapped sheet of twenty resonators, whose design takes most of a
    // minute unoptimised, is left out under the sanitizers.
    std::vector<std::tuple<int, TFeed, const char*, bool>> sheets = {
        {5, TFeed::CoupledLines, "bars-drawing-tuning-n5", true},
        {20, TFeed::CoupledLines, "bars-drawing-tuning-n20", false}};
#ifndef COMBLINE_SANITIZE_SAMPLE
    sheets.emplace_back(20, TFeed::Tapped, "bars-drawing-tuning-n20-tapped", true);
#endif
    for (const auto& [n, feed, base, allFit] : sheets) {
        TComblineData design = KnownDesign(n, "Tchebyscheff");
        CalcFilter(design);
        const TDesignBuild build(design);
        // Ranges of two decimals, each resonator's its own: 0.01 n pF.
        TCutListTuning tuning{{}, "99 % of 5 builds of the test"};
        for (int k = 1; k <= n; ++k)
            tuning.RangePf.push_back(0.01 * k);
        const QString svgPath = Artifact(qPrintable(L(base) + L(".svg")));
        const QByteArray svg = DrawingContents(build, svgPath, feed, tuning);
        QFile file(svgPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size());
        file.close();
        const QString text = QString::fromUtf8(svg);
        const std::vector<double> fits = feed == TFeed::Tapped ? MakeTappedTable(build, '.').CapacitorToFitPf
                                                               : MakeBarTable(build, '.').CapacitorToFitPf;
        for (int k = 1; k <= n; ++k) {
            const double fit = fits[std::size_t(feed == TFeed::Tapped ? k - 1 : k)];
            const QString drawn = QString::fromUtf8("C%1\u00a0%2\u00a0pF,\u00a0tuning\u00a0\u00b1%3\u00a0pF")
                                      .arg(k)
                                      .arg(QString::fromStdString(FormatRealDecimals(fit, 3, '.')),
                                           QString::fromStdString(FormatReal(0.01 * k, '.')));
            QVERIFY2(text.contains(drawn), qPrintable(drawn));
        }
        // The words of the sheet, its lines joined: the word wrap may break the basis anywhere.
        QVERIFY(QString(text).remove(QRegularExpression(L("<[^>]*>"))).simplified().contains(L("centre frequency 99 % of 5 builds of the test: C1")));
        QCOMPARE(!text.contains(L("Not every note fits")), allFit);
        QVERIFY(!RenderSvg(svgPath, QSize(1754, 1240), Artifact(qPrintable(L(base) + L("-svg.png")))).isNull());
        const QString untuned = QString::fromUtf8(DrawingContents(build, svgPath, feed));
        QVERIFY(!untuned.contains(L("uning")) && !untuned.contains(L("Not every note fits")));
    }
}

void TBarsWindowTests::exportRefusesWhatItCannotWrite()
{
    TComblineData design = KnownDesign(3);
    CalcFilter(design);
    const auto message = [&](const QString& path) -> QString {
        try {
            ExportDrawing(TDesignBuild(design), path);
        } catch (const EDrawingError& refusal) {
            return QString::fromUtf8(refusal.what());
        } catch (const EFileError& refusal) {
            return QString::fromUtf8(refusal.what());
        }
        return L("written");
    };
    QCOMPARE(message(L("/nonexistent-folder/x.svg")), L("'x.svg' cannot be written: No such file or directory"));
    QCOMPARE(message(L("/nonexistent-folder/x.PDF")), L("'x.PDF' cannot be written: No such file or directory"));
    QCOMPARE(message(L("x.png")), L("The drawing is written as .svg or .pdf, not as 'x.png'"));
    QVERIFY(!QFile::exists(L("x.png")));
    // A design no bars can give is refused with the Bars window's words.
    TComblineData refused = KnownDesign(20);
    CalcFilter(refused);
    const QString path = Artifact("bars-drawing-refused.svg");
    const QString refusal = DrawingRefusal(refused, path, TFeed::CoupledLines);
    QVERIFY2(refusal.startsWith(L("These bars cannot be built: Line 0 asks for a self capacitance of -0.62")),
             qPrintable(refusal));
    QVERIFY(refusal.endsWith(L("line 21 the output line; gap k lies between lines k and k + 1.")));
    QVERIFY(!QFile::exists(path));
}

// One image of the window after a real design, for a person to look at.
void TBarsWindowTests::screenshot()
{
    TInputs eight = ThreeAt100MHz;
    eight.count = L("8");
    eight.response = L("Tchebyscheff");
    eight.centre = L("1000");
    eight.bandwidth = L("100");
    QCOMPARE(calculate(eight), QStringList());
    TBarsForm* form = openBars();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(form->grab().save(Artifact("bars-window.png")));
    // The extremes beside it: one resonator, twenty, and a design refused.
    TInputs one = TinyEndGap;
    one.count = L("1");
    TInputs twenty = eight;
    twenty.count = L("20");
    for (const auto& [inputs, name] : {std::pair{one, "bars-window-n1.png"}, std::pair{twenty, "bars-window-n20.png"},
                                       std::pair{NoBars, "bars-window-refused.png"}}) {
        QCOMPARE(calculate(inputs), QStringList());
        QTest::qWait(50);  // the layout settles in the event loop
        QVERIFY(form->grab().save(Artifact(name)));
    }
}

// The choice sits on the Close button's row, left of it, overlapping
// nothing; coupled lines are shown first. Tapped shows the tapped table of
// resonators 1 .. n in place of the coupled one, the section and the total
// width still there; coupled lines bring the coupled table back as it was.
void TBarsWindowTests::choiceSwitchesBetweenTheRealisations()
{
    QCOMPARE(calculate(FiveTapped), QStringList());
    TBarsForm* form = openBars();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto* coupled = form->findChild<QRadioButton*>(L("CoupledChoice"));
    auto* tapped = form->findChild<QRadioButton*>(L("TappedChoice"));
    QVERIFY(coupled && tapped);
    QCOMPARE(form->findChild<QLabel*>(L("FeedLabel"))->text(), L("Input and output:"));
    QCOMPARE(coupled->text(), L("coupled lines"));
    QCOMPARE(tapped->text(), L("tapped"));
    QVERIFY(coupled->isChecked() && !form->TappedShown());
    const auto overlaps = [form](QWidget* widget) {
        const QRect place(widget->mapTo(form, QPoint(0, 0)), widget->size());
        for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != widget && other->isVisible() && QRect(other->mapTo(form, QPoint(0, 0)), other->size()).intersects(place))
                return other->objectName();
        return QString();
    };
    for (QWidget* part : {static_cast<QWidget*>(coupled), static_cast<QWidget*>(tapped),
                          static_cast<QWidget*>(form->findChild<QLabel*>(L("FeedLabel")))})
        QCOMPARE(overlaps(part), QString());
    QVERIFY(table()->isVisible() && !tappedTable()->isVisible());
    QCOMPARE(table()->rowCount(), 7);
    const QString coupledTotal = note("TotalWidth");

    choose("TappedChoice");
    QVERIFY(tapped->isChecked() && form->TappedShown());
    QVERIFY(tappedTable()->isVisible() && !table()->isVisible());
    QVERIFY(form->findChild<TCrossSectionView*>(L("CrossSection"))->isVisible());
    QCOMPARE(tappedTable()->rowCount(), 5);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(tappedCell(k, TBarsForm::TappedLineColumn), QStringLiteral("Resonator %1").arg(k + 1));
    QVERIFY2(note("TotalWidth").startsWith(L("Total width, outer edge of resonator 1 to outer edge of resonator 5: ")),
             qPrintable(note("TotalWidth")));
    QVERIFY(!form->findChild<QLabel*>(L("PrintedNote"))->isVisible());

    choose("CoupledChoice");
    QVERIFY(table()->isVisible() && !tappedTable()->isVisible());
    QCOMPARE(table()->rowCount(), 7);
    QCOMPARE(cell(0, TBarsForm::LineColumn), L("Input line"));
    QCOMPARE(note("TotalWidth"), coupledTotal);
    QVERIFY(boxes_->Take().isEmpty());
}

// Every cell of the tapped table against TapDesign of the same record: the
// widths, gaps, taps to 0.01 mm and the capacitances and tap fractions to
// 0.001 (half the last place either way); the left edges and the total
// width are sums of TapDesign's own widths and gaps, made here; the tap
// fractions are its taps over the closed-form bar length. Only resonators
// 1 and n carry a tap.
void TBarsWindowTests::tappedTableIsTapDesigns()
{
    QCOMPARE(calculate(FiveTapped), QStringList());
    openBars();
    choose("TappedChoice");
    TComblineData record = KnownDesign(5);
    CalcFilter(record);
    const TTappedDesign tapped = TapDesign(record);
    const int n = 5;
    QCOMPARE(tappedTable()->rowCount(), n);
    const double mm = 0.005 + 1e-9;      // half the last place of a two-decimal text
    const double fine = 0.0005 + 1e-9;   // of a three-decimal one
    const auto near = [](const QString& text, double value, double tolerance) {
        return std::fabs(Number(text) - value) <= tolerance;
    };
    double edge = 0;
    for (int k = 0; k < n; ++k) {
        const std::size_t i = std::size_t(k);
        QVERIFY2(near(tappedCell(k, TBarsForm::TappedWidthColumn), tapped.Bars.Width[i], mm), qPrintable(QString::number(k)));
        QVERIFY2(near(tappedCell(k, TBarsForm::TappedEdgeColumn), edge, mm), qPrintable(QString::number(k)));
        edge += tapped.Bars.Width[i];
        if (k + 1 < n) {
            QVERIFY(near(tappedCell(k, TBarsForm::TappedGapColumn), tapped.Bars.Gap[i], mm));
            edge += tapped.Bars.Gap[i];
        } else {
            QCOMPARE(tappedCell(k, TBarsForm::TappedGapColumn), QString());
        }
        const QString capacitance = tappedCell(k, TBarsForm::TappedCapacitanceColumn);
        QCOMPARE(capacitance.section(QLatin1Char('.'), 1).size(), 3);
        QVERIFY2(near(capacitance, tapped.EndCapPf[i], fine), qPrintable(capacitance));
    }
    const QStringList words = note("TotalWidth").split(QLatin1Char(' '));
    QVERIFY(near(words.at(words.size() - 2), edge, mm));

    QVERIFY(near(tappedCell(0, TBarsForm::TapHeightColumn), tapped.TapInMm, mm));
    QVERIFY(near(tappedCell(n - 1, TBarsForm::TapHeightColumn), tapped.TapOutMm, mm));
    QVERIFY(near(tappedCell(0, TBarsForm::TapFractionColumn), tapped.TapInMm / BarLength45DegAt1GHzMm,
                 fine + BarLengthTolerance));
    QVERIFY(near(tappedCell(n - 1, TBarsForm::TapFractionColumn), tapped.TapOutMm / BarLength45DegAt1GHzMm,
                 fine + BarLengthTolerance));
    for (int k = 1; k < n - 1; ++k)
        for (int column : {TBarsForm::TapHeightColumn, TBarsForm::TapFractionColumn})
            QCOMPARE(tappedCell(k, column), QString());
    // Well inside the bar and the practical limits: nothing starred or named.
    for (int k = 0; k < n; ++k)
        for (int column = 0; column < TBarsForm::TappedColumnCount; ++column)
            QVERIFY2(!tappedCell(k, column).endsWith(L(" *")), qPrintable(tappedCell(k, column)));
    QVERIFY(!results_->BarsForm()->findChild<QLabel*>(L("LimitNote"))->isVisible());
    QVERIFY(tapped.Settling.Settled());
    QVERIFY(!results_->BarsForm()->findChild<QLabel*>(L("SettleNote"))->isVisible());
}

// Eight equal-ripple resonators 10 % wide on 45 degree lines, b = 10 mm:
// the tapped ends cannot bring the ripple within 0.02 dB of 0.1 dB (the
// design table pins this row as unsettled). One line under the tapped
// table says so, with the miss and the aim in the regional separator; the
// coupled choice has no such line.
void TBarsWindowTests::flagsATappedDesignThatDidNotSettle()
{
    const TInputs eight = {L("8"), L("Tchebyscheff"), L("0.1"), L("1000"), L("100"),
                           L("45"), L("10"), L("1"), L("Copper")};
    QCOMPARE(calculate(eight), QStringList());
    TBarsForm* form = openBars();
    choose("TappedChoice");
    auto* line = form->findChild<QLabel*>(L("SettleNote"));
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith(L("This tapped design did not settle: ")), qPrintable(line->text()));
    QVERIFY2(line->text().contains(L("its in-band loss exceeds the ripple by 0.")), qPrintable(line->text()));
    QVERIFY2(line->text().endsWith(L(" dB (aim 0.020 dB).")), qPrintable(line->text()));
    QVERIFY(!line->text().contains(L("external Q")));
    choose("CoupledChoice");
    QVERIFY(!line->isVisible());
}

// The tapped design is looked for only while it is shown, once for each
// design: switching back and forth and reopening the window keep it; a
// Calculate while coupled lines are shown does not look for one, a
// Calculate while tapped is shown does.
void TBarsWindowTests::tappedDesignIsFoundOnlyWhenShownAndKept()
{
    TInputs two = FiveTapped;
    two.count = L("2");
    QCOMPARE(calculate(two), QStringList());
    TBarsForm* form = openBars();
    choose("CoupledChoice");
    const int before = form->TappedSearches();
    TInputs three = FiveTapped;
    three.count = L("3");
    QCOMPARE(calculate(three), QStringList());
    QCOMPARE(form->Design().NumElements, 3);
    QCOMPARE(form->TappedSearches(), before);

    choose("TappedChoice");
    QCOMPARE(form->TappedSearches(), before + 1);
    QCOMPARE(tappedTable()->rowCount(), 3);
    choose("CoupledChoice");
    choose("TappedChoice");
    form->hide();
    openBars();
    QVERIFY(form->TappedShown());
    QCOMPARE(form->TappedSearches(), before + 1);

    QCOMPARE(calculate(two), QStringList());
    QCOMPARE(form->TappedSearches(), before + 2);
    QCOMPARE(tappedTable()->rowCount(), 2);
    choose("CoupledChoice");
}

// One resonator has no tapped design (both ports would tap the one bar):
// the window says so in place of the section and the table, with no box;
// coupled lines show that design's bars again.
void TBarsWindowTests::saysWhenNoTappedDesignExists()
{
    TInputs one = FiveTapped;
    one.count = L("1");
    QCOMPARE(calculate(one), QStringList());
    TBarsForm* form = openBars();
    choose("TappedChoice");
    auto* refusal = form->findChild<QLabel*>(L("RefusalNote"));
    QVERIFY(refusal->isVisible());
    QCOMPARE(refusal->text(), L("This design has no tapped realisation.\n\nA single resonator has no tapped design "
                                "here: both ports would tap the one bar. Coupled lines build this design: choose "
                                "\"coupled lines\" for the input and output in the Bar Dimensions window."));
    QVERIFY(!tappedTable()->isVisible() && !table()->isVisible());
    QVERIFY(!form->findChild<TCrossSectionView*>(L("CrossSection"))->isVisible());
    for (const char* name : {"TotalWidth", "LimitNote", "PrintedNote"})
        QVERIFY2(!form->findChild<QLabel*>(L(name))->isVisible(), name);
    QVERIFY(boxes_->Take().isEmpty());

    choose("CoupledChoice");
    QVERIFY(!refusal->isVisible() && table()->isVisible());
    QCOMPARE(table()->rowCount(), 3);
}

// Three maximally flat resonators 0.1 % wide at 100 MHz on 45 degree
// lines, 375 mm long, so that the feed pins stand clear of the wall: g0 g1 / w = 1000, and the tap formula (Tapped.h) with Y_a =
// 0.0143 S, G = 0.02 S gives b = 0.00715 (1 + pi / 2) = 0.01838 S,
// sin^2 theta_t = 0.01838 x 0.5 / (0.02 x 1000) = 0.000460, theta_t =
// 1.23 degrees: 0.027 of the bar, inside the 3 % at the short. Both taps
// (the design is symmetric) are starred and named.
void TBarsWindowTests::namesAnImpracticalTapOnARealDesign()
{
    TInputs narrow = FiveTapped;
    narrow.count = L("3");
    narrow.centre = L("100");
    narrow.bandwidth = L("0.1");
    QCOMPARE(calculate(narrow), QStringList());
    openBars();
    choose("TappedChoice");
    QCOMPARE(tappedTable()->rowCount(), 3);
    for (int row : {0, 2}) {
        const QString fraction = tappedCell(row, TBarsForm::TapFractionColumn);
        QVERIFY2(fraction.endsWith(L(" *")) && Number(fraction) < 0.03, qPrintable(fraction));
        QVERIFY(tappedCell(row, TBarsForm::TapHeightColumn).endsWith(L(" *")));
    }
    QVERIFY(results_->BarsForm()->findChild<QLabel*>(L("LimitNote"))->isVisible());
    const QStringList limits = note("LimitNote").split(QLatin1Char('\n'));
    QCOMPARE(limits.size(), 2);
    const QString words = L(" of the bar's length: within 3 % of its short-circuited end, too near the wall to solder "
                            "and set; a wider bandwidth moves it up the bar.");
    QVERIFY2(limits[0].startsWith(L("* The input tap on resonator 1 would be ")) && limits[0].endsWith(words),
             qPrintable(limits[0]));
    QVERIFY2(limits[1].startsWith(L("* The output tap on resonator 3 would be ")) && limits[1].endsWith(words),
             qPrintable(limits[1]));
    choose("CoupledChoice");
}

// The message builder on a fixture: a real tapped design of three
// resonators (37.48 mm bars) with its taps set by hand. A tap is named
// exactly when it lies within 3 % of the bar's length of either end; 3 %
// itself is practical.
void TBarsWindowTests::tapLimitNamesEachEnd_data()
{
    QTest::addColumn<double>("inFraction");
    QTest::addColumn<double>("outFraction");
    QTest::addColumn<QStringList>("limits");
    const QString nearShort = L("within 3 % of its short-circuited end, too near the wall to solder and set; a wider "
                                "bandwidth moves it up the bar.");
    const QString nearOpen = L("within 3 % of its open end, too near the capacitor to solder and set; a narrower "
                               "bandwidth moves it down the bar.");
    QTest::newRow("both in the middle") << 0.5 << 0.5 << QStringList();
    QTest::newRow("on the margins") << 0.03 << 0.97 << QStringList();
    // 0.02 x 37.48 = 0.7496 mm; 0.985 x 37.48 = 36.9178 mm
    QTest::newRow("input near the short, output near the open end")
        << 0.02 << 0.985
        << QStringList{L("The input tap on resonator 1 would be 0.750 mm from the short-circuited end, 0.020 of the "
                         "bar's length: ") + nearShort,
                       L("The output tap on resonator 3 would be 36.918 mm from the short-circuited end, 0.985 of the "
                         "bar's length: ") + nearOpen};
    // 0.99 x 37.48 = 37.1052 mm
    QTest::newRow("input near the open end") << 0.99 << 0.5
                                             << QStringList{L("The input tap on resonator 1 would be 37.105 mm from the "
                                                              "short-circuited end, 0.990 of the bar's length: ") + nearOpen};
}

void TBarsWindowTests::tapLimitNamesEachEnd()
{
    QFETCH(double, inFraction);
    QFETCH(double, outFraction);
    QFETCH(QStringList, limits);
    TComblineData design = KnownDesign(3);
    CalcFilter(design);
    QCOMPARE(static_cast<double>(design.LineLengthMm), 37.48);
    TTappedDesign tapped = TapDesign(design);
    tapped.TapInMm = inFraction * 37.48;
    tapped.TapOutMm = outFraction * 37.48;
    const TTappedTable table = MakeTappedTable(design, tapped, '.');
    QStringList named;
    for (const std::string& limit : table.Limits)
        named << QString::fromStdString(limit);
    QCOMPARE(named, limits);
    QCOMPARE(table.TapInImpractical, inFraction < 0.03 || inFraction > 0.97);
    QCOMPARE(table.TapOutImpractical, outFraction < 0.03 || outFraction > 0.97);
}

// The tapped sheet as SVG and PDF, kept in build/artifacts for a person to
// look at: it says it is the tapped bars, carries every width, both taps
// and every loading capacitance; each renders to a page with a drawing on
// it. Five resonators and, in the optimised build, twenty (the most
// crowded). A design with no
// tapped realisation is refused in the window's words and writes nothing.
void TBarsWindowTests::exportWritesTheTappedSheet()
{
    TComblineData twenty = KnownDesign(20, "Tchebyscheff");
    twenty.Bandwidth = 50;  // 5 %: the twenty-resonator 10 % design has no bars
    std::vector<std::pair<TComblineData, QString>> sheets = {{KnownDesign(5), L("tapped-drawing-n5")}};
#ifndef COMBLINE_SANITIZE_SAMPLE
    // Its tapped design takes half a minute unoptimised under the sanitizers.
    sheets.emplace_back(twenty, L("tapped-drawing-n20"));
#endif
    for (const auto& [record, base] : sheets) {
        TComblineData design = record;
        CalcFilter(design);
        const TDesignBuild build(design);
        const TTappedDesign& tapped = build.TappedDesign();
        const QString svgPath = Artifact(qPrintable(base + L(".svg")));
        ExportDrawing(build, svgPath, TFeed::Tapped);
        QFile svgFile(svgPath);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        const QString svgText = QString::fromUtf8(svgFile.readAll());
        QVERIFY(svgText.contains(L("tapped bars")));
        for (double width : tapped.Bars.Width)
            QVERIFY2(svgText.contains(QString::fromStdString(FormatReal(width, '.'))), qPrintable(QString::number(width)));
        for (double tap : {tapped.TapInMm, tapped.TapOutMm})
            QVERIFY2(svgText.contains(QString::fromStdString(FormatReal(tap, '.'))), qPrintable(QString::number(tap)));
        for (double capacitance : tapped.EndCapPf)
            QVERIFY2(svgText.contains(QString::fromStdString(FormatRealDecimals(capacitance, 3, '.'))),
                     qPrintable(QString::number(capacitance)));
        // A4 landscape at 300 dpi, to read the small texts.
        const QImage image = RenderSvg(svgPath, QSize(3508, 2480), Artifact(qPrintable(base + L("-svg.png"))));
        QVERIFY(!image.isNull() && DarkPixels(image) > 2000);

        const QString pdfPath = Artifact(qPrintable(base + L(".pdf")));
        ExportDrawing(build, pdfPath, TFeed::Tapped);
        const QString pdftoppm = QStandardPaths::findExecutable(L("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) missing");
        const QImage page = RenderPdf(pdftoppm, pdfPath, 150, Artifact(qPrintable(base + L("-pdf"))));
        QVERIFY(!page.isNull() && DarkPixels(page) > 1000);
    }

    TComblineData one = KnownDesign(1);
    CalcFilter(one);
    const QString path = Artifact("tapped-drawing-refused.svg");
    QCOMPARE(DrawingRefusal(one, path, TFeed::Tapped), L("This design has no tapped realisation.\n\nA single resonator has no tapped design here: both "
                        "ports would tap the one bar. Coupled lines build this design: choose \"coupled lines\" "
                        "for the input and output in the Bar Dimensions window."));
    QVERIFY(!QFile::exists(path));
}

// Export drawing writes the sheet of the choice shown: the tapped one with
// the tapped design the table shows (not looked for again), the coupled
// one with the input and output lines. While the window gives a reason
// instead of bars, the button is disabled.
// Export openEMS model writes the 3-D model of the choice shown: the tapped
// bars fed at their taps, or the coupled lines fed at their open ends;
// disabled, like Export drawing, while the window gives a reason.
void TBarsWindowTests::openEmsButtonWritesTheModelShown()
{
    QCOMPARE(calculate(FiveTapped), QStringList());
    TBarsForm* form = openBars();
    auto* button = form->findChild<QPushButton*>(L("ExportOpenEmsButton"));
    QVERIFY(button && button->isEnabled());
    const auto exported = [&](const char* name) { return exportedBy(button, name); };
    TComblineData record = KnownDesign(5);
    CalcFilter(record);
    choose("TappedChoice");
    const QString tapped = exported("bars-window-openems-tapped.py");
    QVERIFY(tapped.contains(L("# Tapped bars, fed at the taps")));
    QVERIFY(tapped.contains(L("\"port_in\": {\"line\": 0, \"height_mm\": ") +
                            QString::fromStdString(SeventeenDigits(TapDesign(record).TapInMm))));
    choose("CoupledChoice");
    const QString coupled = exported("bars-window-openems-coupled.py");
    QVERIFY(coupled.contains(L("# Field-solved bars, fed at the open ends")));
    QVERIFY(coupled.contains(L("\"width_mm\": ") + QString::fromStdString(SeventeenDigits(SynthesiseBars(record).Width[0]))));
    QVERIFY(boxes_->Take().isEmpty());

    TInputs one = FiveTapped;
    one.count = L("1");
    QCOMPARE(calculate(one), QStringList());
    choose("TappedChoice");
    QVERIFY(!button->isEnabled());
}

void TBarsWindowTests::exportButtonWritesTheDrawingShown()
{
    QCOMPARE(calculate(FiveTapped), QStringList());
    TBarsForm* form = openBars();
    choose("TappedChoice");
    const int searches = form->TappedSearches();
    auto* button = form->findChild<QPushButton*>(L("ExportDrawingButton"));
    QVERIFY(button && button->isEnabled());
    const auto exported = [&](const char* name) { return exportedBy(button, name); };
    TComblineData record = KnownDesign(5);
    CalcFilter(record);
    const QString tapped = exported("bars-window-export-tapped.svg");
    QVERIFY(tapped.contains(L("Comb-line band-pass filter: tapped bars")));
    QVERIFY(tapped.contains(QString::fromStdString(FormatReal(TapDesign(record).TapInMm, '.'))));
    QCOMPARE(form->TappedSearches(), searches);
    choose("CoupledChoice");
    const QString coupled = exported("bars-window-export-coupled.svg");
    QVERIFY(coupled.contains(L("Comb-line band-pass filter: bars")) && !coupled.contains(L("tapped")));
    QVERIFY(coupled.contains(QString::fromStdString(FormatReal(SynthesiseBars(record).Width[0], '.'))));
    QVERIFY(boxes_->Take().isEmpty());

    TInputs one = FiveTapped;
    one.count = L("1");
    QCOMPARE(calculate(one), QStringList());
    choose("TappedChoice");
    QVERIFY(!button->isEnabled());
    choose("CoupledChoice");
    QVERIFY(button->isEnabled());
}

// Images of the window showing the tapped choice, for a person to look at:
// eight resonators, twenty (in the optimised build), taps beyond the
// limits, a design refused.
void TBarsWindowTests::tappedScreenshot()
{
    TInputs eight = FiveTapped;
    eight.count = L("8");
    eight.response = L("Tchebyscheff");
    QCOMPARE(calculate(eight), QStringList());
    TBarsForm* form = openBars();
    choose("TappedChoice");
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTest::qWait(50);  // the layout settles in the event loop
    QVERIFY(form->grab().save(Artifact("bars-window-tapped.png")));
#ifndef COMBLINE_SANITIZE_SAMPLE
    // Half a minute unoptimised under the sanitizers.
    TInputs twenty = eight;
    twenty.count = L("20");
    twenty.bandwidth = L("50");
    QCOMPARE(calculate(twenty), QStringList());
    QTest::qWait(50);
    QVERIFY(form->grab().save(Artifact("bars-window-tapped-n20.png")));
#endif
    // Taps named beyond the limits (0.1 % wide), and a design refused.
    TInputs narrow = FiveTapped;
    narrow.count = L("3");
    narrow.bandwidth = L("1");
    TInputs one = FiveTapped;
    one.count = L("1");
    for (const auto& [inputs, name] : {std::pair{narrow, "bars-window-tapped-limits.png"},
                                       std::pair{one, "bars-window-tapped-refused.png"}}) {
        QCOMPARE(calculate(inputs), QStringList());
        QTest::qWait(50);
        QVERIFY(form->grab().save(Artifact(name)));
    }
    choose("CoupledChoice");
}

QTEST_MAIN(TBarsWindowTests)
#include "BarsWindowTests.moc"

// The housing row shows the defaults, b, 2b and 1.27 mm, and the inner size
// they give: the bars' length and the end clearance, the total width and
// two side clearances, b. A nearer end wall catches more of the fringe
// field, so each capacitor to fit shrinks (a wall b / 4 from the tips adds
// a fifth to the end extension; 2b instead of b adds 0.3 %, below the
// 0.001 pF the table shows of these 22 pF capacitors). Each stays below the
// loading capacitance by the tip's fringe, about (b / pi) ln 2 = 2.8 mm of
// a line whose C / eps is 4 to 7 (bars 0.5 to 1.2 b wide, their edges'
// fringe included): 0.1 to 0.17 pF, and by what its current path takes up
// at 100 MHz, omega0^2 L C^2 with L about 0.2 nH: 0.03 pF; within 0.08 to
// 0.23 pF. A pin of no diameter
// is refused in the note, the table staying as it was.
void TBarsWindowTests::housingEditsFindTheBarsAgainInTheirHousing()
{
    QCOMPARE(calculate(ThreeAt100MHz), QStringList());
    TBarsForm* form = openBars();
    choose("CoupledChoice");
    auto* end = form->findChild<QLineEdit*>(L("EndClearanceEdit"));
    auto* side = form->findChild<QLineEdit*>(L("SideClearanceEdit"));
    auto* pin = form->findChild<QLineEdit*>(L("PinDiameterEdit"));
    QVERIFY(end && side && pin);
    QCOMPARE(end->text(), L("12.70"));
    QCOMPARE(side->text(), L("25.40"));
    QCOMPARE(pin->text(), L("1.27"));
    const TComblineData d = form->Design();  // a copy: a new housing makes a new build
    const QString housing = note("HousingNote");
    QVERIFY2(housing.contains(QString::fromStdString(FormatReal(d.LineLengthMm + 12.7L, '.'))), qPrintable(housing));
    QVERIFY2(housing.contains(L("12.70 mm high")), qPrintable(housing));
    const auto fits = [&] {
        std::vector<double> values;
        for (int k = 1; k <= 3; ++k)
            values.push_back(cell(k, TBarsForm::CapacitorToFitColumn).toDouble());
        return values;
    };
    const std::vector<double> near = fits();
    const double loading = cell(1, TBarsForm::CapacitanceColumn).toDouble();
    for (double fit : near) {
        QVERIFY2(loading - fit > 0.08 && loading - fit < 0.23, qPrintable(QString::number(fit)));
    }
    end->setText(L("3.175"));
    QTest::keyClick(end, Qt::Key_Return);
    WaitForWorkers();
    const std::vector<double> nearer = fits();
    for (int k = 0; k < 3; ++k)
        QVERIFY2(nearer[k] < near[k], qPrintable(QString::number(nearer[k]) + " " + QString::number(near[k])));
    QVERIFY(note("HousingNote").contains(QString::fromStdString(FormatReal(d.LineLengthMm + 3.175L, '.'))));
    pin->setText(L("0"));
    QTest::keyClick(pin, Qt::Key_Return);
    WaitForWorkers();
    QVERIFY(note("HousingNote").contains(L("must be positive")));
    QCOMPARE(fits(), nearer);
    QVERIFY(form->grab().save(Artifact("bars-window-housing.png")));
    ResultsWindow()->ChooseHousing(DefaultHousing(12.7));
    WaitForWorkers();
    form->hide();
}
