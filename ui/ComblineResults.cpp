#include "ComblineResults.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include "Background.h"
#include "BarTable.h"
#include "BarsWindow.h"
#include "CutList.h"
#include "Design.h"
#include "DesignFile.h"
#include "ErrorReport.h"
#include "Findings.h"
#include "Exports.h"
#include "FileDialogs.h"
#include "FileReplace.h"
#include "NumberText.h"
#include "Printing.h"
#include "RealisationChoice.h"
#include "Regional.h"
#include "ResponseWindow.h"

namespace {

constexpr int LabelHeight = 13;

// First placement: left 224, top 107 on the screen; outer size 544 x 543,
// which is a client area of 536 x 516 inside a 4-pixel sizing border and a
// 19-pixel caption.
constexpr int ScreenLeft = 224;
constexpr int ScreenTop = 107;
constexpr int ClientWidth = 536;
constexpr int ClientHeight = 516;

// The rows added beneath the window's first client area (536 x 516),
// whose lowest controls (the Bars, Export and Response buttons) end at
// 509: the exact loading capacitance, then the notes from x 42 to Panel1's
// right edge (525), each NoteSpacing below the one before, the last
// BottomMargin above the window's lower edge.
constexpr int ExactEndCapTop = 520;
constexpr int NotesTop = 540;
constexpr int NotesWidth = 483;
constexpr int NoteSpacing = 6;
constexpr int BottomMargin = 8;

ControlSpec Caption(const char* name, int left, int top, int width, const char* text, const QString& parent = {})
{
    return {QString::fromLatin1(name), ControlKind::Label, left, top, width, LabelHeight, QString::fromLatin1(text),
            Alignment::Left, parent};
}

// A right-aligned value label: its right edge is left + width.
ControlSpec RightValue(const QString& name, int left, int top, int width, const QString& placeholder,
                       const QString& parent = {})
{
    return {name, ControlKind::Label, left, top, width, LabelHeight, placeholder, Alignment::Right, parent};
}


// Whether two finished runs build the same: the inputs and every value of
// the run the realisations are made from.
bool SameDesign(const TComblineData& a, const TComblineData& b)
{
    const auto same = [](const long double* x, const long double* y) { return std::equal(x, x + ArraySize, y); };
    return a.NumElements == b.NumElements && a.ResponseType == b.ResponseType && a.Ripple == b.Ripple &&
           a.Bandwidth == b.Bandwidth && a.CentreFreq == b.CentreFreq && a.LineLength == b.LineLength &&
           a.LineLengthMm == b.LineLengthMm && a.GPSpacing == b.GPSpacing && a.Dielectric == b.Dielectric &&
           a.Material == b.Material && a.EndCap == b.EndCap && a.UnloadedQ == b.UnloadedQ && same(a.G, b.G) &&
           same(a.SelfCap, b.SelfCap) && same(a.MutualCap, b.MutualCap) && same(a.Width, b.Width) &&
           same(a.Spacing, b.Spacing);
}

// Whether a build stands in the housing chosen (none: the design's default).
bool SameHousing(const THousing& built, const std::optional<THousing>& chosen, const TComblineData& design)
{
    const THousing wanted = chosen ? *chosen : DefaultHousing(static_cast<double>(design.GPSpacing));
    return built.EndClearanceMm == wanted.EndClearanceMm && built.SideClearanceMm == wanted.SideClearanceMm &&
           built.PinDiameterMm == wanted.PinDiameterMm;
}

// What an export of `realisation` reads of the build, found on a worker
// thread so that the write on the window's thread only reads: the
// realisation's array, the bar table's facts, the field-solved bars'
// capacitors to fit and, for the tapped bars, the tapped design.
void FindExportFacts(const TDesignBuild& build, std::size_t realisation)
{
    const auto quietly = [](auto find) {
        try {
            find();
        } catch (...) {
            // Kept by the build, or thrown again when the export asks.
        }
    };
    quietly([&] { build.Array(realisation); });
    quietly([&] { build.PrintedCapacitance(); });
    quietly([&] { build.FieldSolvedCapacitors(); });
    if (realisation == TappedRealisation)
        quietly([&] { build.TappedDesign(); });
}

}  // namespace

std::vector<ControlSpec> ResultsLayout()
{
    const auto S = [](const char* text) { return QString::fromLatin1(text); };
    const QString panel = S("Panel1");

    // Summary block, row by row: caption, value,
    // unit. The layout table gives the widths of the right-aligned value labels
    // only (their right edge is 222); the other widths are those the texts
    // take in the window font, which the labels refit to anyway.
    std::vector<ControlSpec> layout = {
        Caption("CentreFreqLabel", 42, 18, 87, "Centre Frequency"),
        RightValue(S("CentreFreq"), 170, 18, 52, S("CentreFreq")),
        Caption("MHzLabel1", 228, 18, 21, "MHz"),
        Caption("LowerFreqLabel", 42, 38, 84, "Lower Frequency"),
        RightValue(S("LowerFreq"), 172, 38, 50, S("LowerFreq")),
        Caption("MHzLabel3", 230, 38, 21, "MHz"),
        Caption("BandwidthLabel", 260, 18, 53, "Bandwidth"),
        Caption("Bandwidth", 360, 18, 53, "Bandwidth"),
        Caption("MHzLabel2", 416, 18, 21, "MHz"),
        Caption("UpperFreqqLabel", 260, 38, 84, "Upper Frequency"),
        Caption("UpperFreq", 360, 38, 51, "UpperFreq"),
        Caption("MHzLabel4", 416, 38, 21, "MHz"),
        Caption("NumElementsLabel", 42, 58, 111, "Number of Resonators"),
        RightValue(S("NumElements"), 177, 58, 45, S("NumElem")),
        Caption("RippleLabel", 260, 58, 85, "Pass Band Ripple"),
        Caption("Ripple", 378, 58, 31, "Ripple"),
        Caption("dBLabel1", 414, 58, 13, "dB"),
        Caption("LineLengthLabel1", 42, 78, 58, "Line Length"),
        RightValue(S("LineLenDeg"), 184, 78, 38, S("LineLen")),
        Caption("DegreesLabel", 230, 78, 41, "Degrees"),
        Caption("LineLengthLabel2", 42, 98, 58, "Line Length"),
        RightValue(S("LineLenmm"), 184, 98, 38, S("LineLen")),
        Caption("mmLabel1", 230, 98, 19, "mm"),
        Caption("SpacingLabel", 42, 118, 109, "Ground Plane Spacing"),
        RightValue(S("GPSpacing"), 168, 118, 54, S("GPSpacing")),
        Caption("mmLabel2", 230, 118, 19, "mm"),
        Caption("EndCapLabel", 42, 138, 82, "End capacitance"),
        RightValue(S("EndCap"), 184, 138, 38, S("EndCap")),
        Caption("pFLabel", 230, 138, 12, "pF"),
        Caption("DielectricLabel", 42, 158, 138, "Insulator dielectric constant"),
        RightValue(S("Dielectric"), 178, 158, 44, S("Dielectric")),
        Caption("MaterialLabel", 42, 178, 121, "Resonator material used"),
        RightValue(S("Material"), 185, 178, 37, S("Material")),
        Caption("UnloadedQLabel", 42, 198, 129, "Unloaded Q of Resonators"),
        RightValue(S("UnloadedQ"), 168, 198, 54, S("UnloadedQ")),
        Caption("LossLabel", 42, 218, 119, "Estimated insertion loss"),
        RightValue(S("InsertionLoss"), 200, 218, 22, S("Loss")),
        Caption("dBLabel2", 230, 218, 13, "dB"),

        Caption("Label1", 42, 244, 121, "Calculated G values are:"),
    };

    // Prototype block: pair k in row k/2; even k on the left (caption 42,
    // value right edge 125), odd k on the right (caption 136, right edge
    // 219); one-digit placeholders are 14 wide, two-digit ones 20.
    for (int k = 0; k <= 21; ++k) {
        const int top = 262 + 16 * (k / 2);
        const bool left = k % 2 == 0;
        const int captionX = left ? 42 : 136;
        const int rightEdge = left ? 125 : 219;
        const int width = k < 10 ? 14 : 20;
        const int valueTop = (k == 4 || k == 6 || k == 7) ? top + 2 : top;  // two pixels low in the layout table
        const QString caption = k == 2 ? S("G2Label3") : QStringLiteral("G%1Label").arg(k);
        layout.push_back({caption, ControlKind::Label, captionX, top, k < 10 ? 33 : 39, LabelHeight,
                          QStringLiteral("G(%1) =").arg(k)});
        layout.push_back(RightValue(QStringLiteral("G%1").arg(k), rightEdge - width, valueTop, width,
                                    QStringLiteral("G%1").arg(k)));
    }

    // Dimensions panel with its headings (positions within the panel).
    layout.push_back({panel, ControlKind::Panel, 274, 114, 251, 363, {}});
    const std::vector<ControlSpec> headings = {
        Caption("Label13", 3, 4, 159, "Calculated line dimensions are::", panel),
        Caption("Label14", 4, 22, 50, "Resonator", panel),
        Caption("Label16", 8, 36, 40, "Number", panel),
        Caption("Label17", 67, 22, 29, "Width", panel),
        Caption("Label18", 71, 36, 27, "(mm)", panel),
        Caption("Label21", 118, 22, 39, "Spacing", panel),
        Caption("Label22", 118, 36, 44, "from last", panel),
        Caption("Label19", 127, 50, 27, "(mm)", panel),
        Caption("Label23", 195, 22, 23, "Total", panel),
        Caption("Label24", 196, 36, 27, "width", panel),
        Caption("Label20", 197, 50, 27, "(mm)", panel),
    };
    layout.insert(layout.end(), headings.begin(), headings.end());

    // Rows 1 to 20: row number, width (right edge 101), gap from the last
    // bar (right edge 163), running total (right edge 237).
    for (int k = 1; k <= MaxElements; ++k) {
        const int top = 70 + 14 * (k - 1);
        layout.push_back({QStringLiteral("ResNoLabel%1").arg(k), ControlKind::Label, k <= 9 ? 26 : 23, top,
                          k <= 9 ? 6 : 13, LabelHeight, QString::number(k), Alignment::Left, panel});
        layout.push_back(RightValue(QStringLiteral("Width%1").arg(k), 76, top, 25, S("width"), panel));
        layout.push_back(RightValue(QStringLiteral("Spacing%1").arg(k), 126, top, 37, S("spacing"), panel));
        layout.push_back(RightValue(QStringLiteral("TotWidth%1").arg(k), 212, top, 25, S("width"), panel));
    }

    layout.push_back({S("PrintButton"), ControlKind::Button, 40, 464, 89, 33, S("Print")});
    layout.push_back({S("CloseButton"), ControlKind::Button, 168, 464, 81, 33, S("Close")});
    // An addition to the layout table: opens the response window. Below Panel1 (bottom
    // 477), its right edge on the panel's (525), inside the first client
    // area (516 high), moving nothing of the layout table.
    layout.push_back({S("ResponseButton"), ControlKind::Button, 444, 484, 81, 25, S("Response")});
    // The exports, on the same row left of Response, clear of Close (right edge 249).
    layout.push_back({S("ExportButton"), ControlKind::Button, 358, 484, 81, 25, QStringLiteral("Export…")});
    layout.push_back({S("BarsButton"), ControlKind::Button, 272, 484, 81, 25, S("Bars")});
    // Shown while the design is older than the inputs: one line above the
    // summary's first row (top 18), as wide as the summary and Panel1.
    layout.push_back({S("OutOfDateNote"), ControlKind::Note, 16, 2, 509, 15, QString()});
    // Beneath everything above, rows of the window's own: the exact
    // loading capacitance in the summary block's columns, then two notes
    // across the window that wrap to as many lines as their texts take
    // (PlaceNotes): how the printed design performs when simulated, and the
    // warning that names impossible inputs and printed bars that cannot be
    // cut (empty and hidden when there is nothing to warn of).
    layout.push_back(Caption("ExactEndCapLabel", 42, ExactEndCapTop, 111, "Exact end capacitance"));
    layout.push_back(RightValue(S("ExactEndCap"), 184, ExactEndCapTop, 38, S("ExactEndCap")));
    layout.push_back(Caption("pFLabel2", 230, ExactEndCapTop, 12, "pF"));
    layout.push_back({S("PrintedPerformance"), ControlKind::Note, 42, NotesTop, NotesWidth, LabelHeight, QString()});
    layout.push_back({S("PrintedBarsWarning"), ControlKind::Note, 42, NotesTop, NotesWidth, LabelHeight, QString()});
    return layout;
}

TComblineResultsForm::TComblineResultsForm(QWidget* parent)
    : TChildWindow(parent), choice_(new TRealisationChoice(this))
{
    setObjectName(QStringLiteral("ComblineResultsForm"));
    setWindowTitle(QStringLiteral("Comb Line Filter Results"));
    simulations_ = new QThreadPool(QCoreApplication::instance());
    simulations_->setMaxThreadCount(1);
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    const double scale = LayoutScale(font());

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ResultsScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Button);
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll_);

    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("ResultsClientArea"));
    client_->setBackgroundRole(QPalette::Button);
    client_->setAutoFillBackground(true);
    PlaceControls(client_, ResultsLayout(), scale);
    performance_ = client_->findChild<QLabel*>(QStringLiteral("PrintedPerformance"));
    printedBarsWarning_ = client_->findChild<QLabel*>(QStringLiteral("PrintedBarsWarning"));
    // Both notes wait for a design.
    performance_->hide();
    printedBarsWarning_->hide();
    // The contents reach to the lowest and rightmost control; a smaller
    // window scrolls. At its first size before it takes the contents, so
    // that it decides on its scroll bars (none at this size) before it is
    // first shown, not in the queued call that would settle them afterwards.
    client_->setMinimumSize(contentsSize());
    const QSize first = client_->minimumSize().expandedTo(QSize(Scaled(ClientWidth, scale), Scaled(ClientHeight, scale)));
    scroll_->resize(first);
    scroll_->setWidget(client_);
    // The warning in red. A label with a style sheet takes the
    // application's font rather than the window's: it gets the window's.
    printedBarsWarning_->setStyleSheet(QStringLiteral("color: #b00000"));
    printedBarsWarning_->setFont(font());

    centreFreq_ = label(QStringLiteral("CentreFreq"));
    lowerFreq_ = label(QStringLiteral("LowerFreq"));
    upperFreq_ = label(QStringLiteral("UpperFreq"));
    bandwidth_ = label(QStringLiteral("Bandwidth"));
    numElements_ = label(QStringLiteral("NumElements"));
    ripple_ = label(QStringLiteral("Ripple"));
    lineLenDeg_ = label(QStringLiteral("LineLenDeg"));
    lineLenMm_ = label(QStringLiteral("LineLenmm"));
    gpSpacing_ = label(QStringLiteral("GPSpacing"));
    endCap_ = label(QStringLiteral("EndCap"));
    dielectric_ = label(QStringLiteral("Dielectric"));
    material_ = label(QStringLiteral("Material"));
    unloadedQ_ = label(QStringLiteral("UnloadedQ"));
    insertionLoss_ = label(QStringLiteral("InsertionLoss"));
    exactEndCap_ = label(QStringLiteral("ExactEndCap"));
    for (int k = 0; k < ArraySize; ++k)
        g_[k] = label(QStringLiteral("G%1").arg(k));
    width_[0] = spacing_[0] = totWidth_[0] = nullptr;
    for (int k = 1; k <= MaxElements; ++k) {
        width_[k] = label(QStringLiteral("Width%1").arg(k));
        spacing_[k] = label(QStringLiteral("Spacing%1").arg(k));
        totWidth_[k] = label(QStringLiteral("TotWidth%1").arg(k));
    }

    auto* printButton = client_->findChild<QPushButton*>(QStringLiteral("PrintButton"));
    auto* closeButton = client_->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    auto* responseButton = client_->findChild<QPushButton*>(QStringLiteral("ResponseButton"));
    auto* exportButton = client_->findChild<QPushButton*>(QStringLiteral("ExportButton"));
    auto* barsButton = client_->findChild<QPushButton*>(QStringLiteral("BarsButton"));
    outOfDateNote_ = client_->findChild<QLabel*>(QStringLiteral("OutOfDateNote"));
    SetUpOutOfDateBanner(outOfDateNote_);
    // Enter, like Space, presses the button that has the focus; no button
    // is a default one.
    for (QPushButton* button : {printButton, closeButton, responseButton, exportButton, barsButton}) {
        button->setAutoDefault(true);
        button->setDefault(false);
    }
    connect(printButton, &QPushButton::clicked, this, Guarded([this] { PrintButtonClick(); }));
    connect(closeButton, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));
    connect(responseButton, &QPushButton::clicked, this, Guarded([this] { ResponseButtonClick(); }));
    connect(exportButton, &QPushButton::clicked, this, Guarded([this] { ExportButtonClick(); }));
    connect(barsButton, &QPushButton::clicked, this, Guarded([this] { BarsButtonClick(); }));
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    copy->setObjectName(QStringLiteral("CopyShortcut"));
    connect(copy, &QShortcut::activated, this, Guarded([this] { CopyToClipboard(); }));
    // Keyboard order: Panel1 (takes no focus), Close, Print, Response, then
    // the buttons added on Response's row, from it leftwards: Export, Bars.
    setTabOrder(closeButton, printButton);
    setTabOrder(printButton, responseButton);
    setTabOrder(responseButton, exportButton);
    setTabOrder(exportButton, barsButton);
    closeButton->setFocus();  // the focus of the first activation

    printer_ = new TWindowPrinter(this);
    connect(printer_, &TWindowPrinter::Finished, this, [](const QString& failure) {
        if (!failure.isEmpty())
            ReportError(failure);
    });

    resize(first);
    move(ScreenLeft, ScreenTop);
}

QSize TComblineResultsForm::contentsSize() const
{
    const QRect extent = client_->childrenRect();
    return QSize(extent.right() + 1, extent.bottom() + 1 + Scaled(BottomMargin, LayoutScale(font())));
}

void TComblineResultsForm::simulatePrinted(const TSharedBuild& build, char separator)
{
    // A sweep and a band measurement of the printed and the field-solved
    // bars, after their synthesis: 80 ms for twenty resonators, and the
    // tapped design besides (half a second) where no coupled bars exist.
    const quint64 run = ++performanceRun_;
    // One simulation at a time: one not yet begun is dropped, superseded.
    simulations_->clear();
    performance_->setText(QStringLiteral("Simulating the printed design\u2026"));
    auto* watcher = new QFutureWatcher<std::string>(this);
    connect(watcher, &QFutureWatcher<std::string>::finished, this, [this, watcher, run, separator] {
        watcher->deleteLater();
        // A later Calculate supersedes this one.
        if (run != performanceRun_)
            return;
        performance_->setText(QString::fromStdString(WithSeparator(watcher->result(), separator)));
        placeNotes();
        emit PrintedPerformanceShown();
    });
    watcher->setFuture(
        QtConcurrent::run(simulations_, [build] { return PerformanceText(PrintedPerformance(*build)); }));
}

void TComblineResultsForm::placeNotes()
{
    const double scale = LayoutScale(font());
    int top = Scaled(NotesTop, scale);
    for (QLabel* note : {performance_, printedBarsWarning_}) {
        if (note->isHidden())
            continue;
        note->setGeometry(note->x(), top, note->width(), note->heightForWidth(note->width()));
        top += note->height() + Scaled(NoteSpacing, scale);
    }
    // Taller, never shorter, so that every line shows without scrolling;
    // a window manager keeps it on the screen, and the contents scroll.
    // The window first: a client area larger than its viewport, even for a
    // moment, would show scroll bars.
    const QSize contents = contentsSize();
    const QSize fitted = size().expandedTo(contents);
    if (fitted != size())
        resize(fitted);
    client_->setMinimumSize(contents);
}

TComblineResultsForm::~TComblineResultsForm()
{
    simulations_->clear();
    // Exports still waiting are dropped with the window, their pointer too.
    for (; exporting_ > 0; --exporting_)
        QGuiApplication::restoreOverrideCursor();
}

TAutoLabel* TComblineResultsForm::label(const QString& name) const
{
    auto* found = client_->findChild<TAutoLabel*>(name);
    Q_ASSERT(found);
    return found;
}

QWidget* TComblineResultsForm::ClientArea() const { return scroll_->viewport(); }

void TComblineResultsForm::ShowResults(TComblineData& data)
{
    // 1. The run; a fault leaves here before any label changes.
    CalcFilter(data);

    // 2. The summary block and the first prototype values, in this order.
    centreFreq_->SetCaption(Format(data.CentreFreq));
    lowerFreq_->SetCaption(Format(data.LowerFreq));
    upperFreq_->SetCaption(Format(data.UpperFreq));
    bandwidth_->SetCaption(Format(data.Bandwidth));
    numElements_->SetCaption(Format(static_cast<long double>(data.NumElements)));
    ripple_->SetCaption(Format(data.Ripple));
    lineLenDeg_->SetCaption(Format(LineLengthDegrees(data)));
    lineLenMm_->SetCaption(Format(data.LineLengthMm));
    gpSpacing_->SetCaption(Format(data.GPSpacing));
    endCap_->SetCaption(Format(data.EndCap));
    dielectric_->SetCaption(Format(data.Dielectric));
    material_->SetCaption(QString::fromStdString(data.Material));
    unloadedQ_->SetCaption(Format(data.UnloadedQ));
    insertionLoss_->SetCaption(Format(data.InsertionLoss));
    g_[0]->SetCaption(Format(data.G[0]));
    g_[1]->SetCaption(Format(data.G[1]));
    g_[2]->SetCaption(Format(data.G[2]));

    // 3. Row 1; its gap label is always empty.
    long double total = data.Width[1];
    width_[1]->SetCaption(Format(data.Width[1]));
    spacing_[1]->SetCaption(QString());
    totWidth_[1]->SetCaption(Format(total));

    // 4. Rows 2 to 20 with the prototype values g_3 .. g_21: filled and
    // shown up to n, hidden beyond it. The total is kept in extended
    // precision, (T + width) + gap.
    for (int k = 2; k <= MaxElements; ++k) {
        TAutoLabel* const row[] = {g_[k + 1], width_[k], spacing_[k], totWidth_[k]};
        if (data.NumElements >= k) {
            total = (total + data.Width[k]) + data.Spacing[k - 1];
            g_[k + 1]->SetCaption(Format(data.G[k + 1]));
            width_[k]->SetCaption(Format(data.Width[k]));
            spacing_[k]->SetCaption(Format(data.Spacing[k - 1]));
            totWidth_[k]->SetCaption(Format(total));
            for (TAutoLabel* label : row)
                label->show();
        } else {
            for (TAutoLabel* label : row)
                label->hide();
        }
    }

    // 5. One build per design, in the housing a design file gave or the
    // Bar Dimensions window chose: a Calculate of the same design keeps what
    // was found of it.
    if (housingTexts_)
        housing_ = HousingOfTexts(*housingTexts_, DecimalSeparator(), static_cast<double>(data.GPSpacing));
    housingTexts_.reset();
    if (!build_ || !SameDesign(build_->Design(), data) || !SameHousing(build_->Housing(), housing_, data))
        build_ = housing_ ? std::make_shared<const TDesignBuild>(data, *housing_)
                          : std::make_shared<const TDesignBuild>(data);

    // 6. Beneath: the loading capacitance to 0.001 pF, how the printed
    // design performs when simulated (found in the build, on a worker
    // thread), and what no filter can have or no workshop can cut, named.
    const char separator = DecimalSeparator();
    exactEndCap_->SetCaption(QString::fromStdString(FormatRealDecimals(LoadingCapacitance(data), 3, separator)));
    simulatePrinted(build_, separator);
    performance_->show();
    const QString warning = QString::fromStdString(WithSeparator(DesignWarning(data), separator));
    printedBarsWarning_->setText(warning);
    printedBarsWarning_->setVisible(!warning.isEmpty());
    placeNotes();

    // 7. Shown, in front and active.
    ShowInFront();
    outOfDateNote_->setVisible(outOfDate_);
    handBuild();
}

void TComblineResultsForm::SetHousingTexts(const TDesignTexts& texts)
{
    if (HasHousing(texts))
        housingTexts_ = texts;
}

void TComblineResultsForm::ChooseHousing(const THousing& housing)
{
    housing_ = housing;
    if (!build_)
        return;
    build_ = std::make_shared<const TDesignBuild>(build_->Design(), housing);
    handBuild();
}

// The windows open show the build; the others are handed it when opened.
void TComblineResultsForm::handBuild()
{
    if (response_ && response_->isVisible())
        response_->SetBuild(build_);
    if (barsForm_ && barsForm_->isVisible())
        barsForm_->SetBuild(build_);
}

void TComblineResultsForm::PrintButtonClick() { printer_->Print(ClientArea()); }

void TComblineResultsForm::CloseButtonClick() { HideAndHandBack(); }

void TComblineResultsForm::ResponseButtonClick()
{
    if (!build_)
        return;
    if (!response_)
        response_ = new TResponseForm(choice_, this);
    response_->SetOutOfDate(outOfDate_);
    response_->Open(build_);
}

void TComblineResultsForm::SetOutOfDate(bool outOfDate)
{
    outOfDate_ = outOfDate;
    outOfDateNote_->setVisible(outOfDate && build_);
    if (response_)
        response_->SetOutOfDate(outOfDate);
    if (barsForm_)
        barsForm_->SetOutOfDate(outOfDate);
}

void TComblineResultsForm::ExportButtonClick()
{
    if (!build_)
        return;
    const QString path = ChooseFileToSave(this, QStringLiteral("Export"), ExportFilters());
    if (path.isEmpty())
        return;
    const TExportFormat* format = &RequireExportFormat(path);
    // Of the realisation chosen; the Touchstone file with the response
    // window's losses.
    TSweep sweep = DefaultSweep(build_->Design());
    sweep.Network.Realisation = choice_->Realisation();
    if (response_)
        sweep.Network.Lossless = response_->Choice().Lossless;
    sweep.Tuning = Tuning(sweep.Network.Realisation);
    const TSharedBuild build = build_;
    // A busy pointer while the facts are found; the window still answers.
    if (exporting_++ == 0)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    RunInBackground(
        this, [build, sweep] { FindExportFacts(*build, sweep.Network.Realisation); return true; },
        [this, build, sweep, format, path](bool) {
            if (--exporting_ == 0)
                QGuiApplication::restoreOverrideCursor();
            Guarded([&] {
                RequireBuildable(*build, sweep.Network.Realisation);
                ReplaceFile(path, format->contents(*build, sweep, path));
            })();
        });
}

TCutListTuning TComblineResultsForm::Tuning(std::size_t realisation) const
{
    return barsForm_ ? barsForm_->HeldTuning(build_, realisation == TappedRealisation) : TCutListTuning{};
}

void TComblineResultsForm::CopyToClipboard() { QGuiApplication::clipboard()->setText(ClipboardText()); }

QString TComblineResultsForm::ClipboardText() const
{
    if (!build_)
        return {};
    const auto text = [this](const QString& name) { return label(name)->text(); };
    const auto row = [](const QStringList& cells) { return cells.join(QLatin1Char('\t')) + QLatin1Char('\n'); };

    // Caption, value, unit of each summary line, as the window lists them.
    static const char* const summary[][3] = {
        {"CentreFreqLabel", "CentreFreq", "MHzLabel1"},   {"BandwidthLabel", "Bandwidth", "MHzLabel2"},
        {"LowerFreqLabel", "LowerFreq", "MHzLabel3"},     {"UpperFreqqLabel", "UpperFreq", "MHzLabel4"},
        {"NumElementsLabel", "NumElements", nullptr},     {"RippleLabel", "Ripple", "dBLabel1"},
        {"LineLengthLabel1", "LineLenDeg", "DegreesLabel"}, {"LineLengthLabel2", "LineLenmm", "mmLabel1"},
        {"SpacingLabel", "GPSpacing", "mmLabel2"},        {"EndCapLabel", "EndCap", "pFLabel"},
        {"DielectricLabel", "Dielectric", nullptr},       {"MaterialLabel", "Material", nullptr},
        {"UnloadedQLabel", "UnloadedQ", nullptr},         {"LossLabel", "InsertionLoss", "dBLabel2"},
        {"ExactEndCapLabel", "ExactEndCap", "pFLabel2"},
    };
    QString copied;
    for (const auto& line : summary)
        copied += row({text(QLatin1String(line[0])), text(QLatin1String(line[1])),
                       line[2] ? text(QLatin1String(line[2])) : QString()});

    const int n = build_->Design().NumElements;
    copied += QLatin1Char('\n') + row({text(QStringLiteral("Label1"))});
    for (int k = 0; k <= n + 1; ++k)
        copied += row({text(k == 2 ? QStringLiteral("G2Label3") : QStringLiteral("G%1Label").arg(k)),
                       text(QStringLiteral("G%1").arg(k))});

    copied += QLatin1Char('\n') + row({text(QStringLiteral("Label13"))});
    copied += row({QStringLiteral("Resonator Number"), QStringLiteral("Width (mm)"),
                   QStringLiteral("Spacing from last (mm)"), QStringLiteral("Total width (mm)")});
    for (int k = 1; k <= n; ++k)
        copied += row({QString::number(k), width_[k]->text(), spacing_[k]->text(), totWidth_[k]->text()});
    copied += QLatin1Char('\n') + row({performance_->text()});
    if (!printedBarsWarning_->text().isEmpty())
        copied += row({printedBarsWarning_->text()});
    return copied;
}

void TComblineResultsForm::BarsButtonClick()
{
    if (!build_)
        return;
    if (!barsForm_) {
        barsForm_ = new TBarsForm(choice_, this);
        connect(barsForm_, &TBarsForm::HousingChosen, this, &TComblineResultsForm::ChooseHousing);
    }
    barsForm_->SetOutOfDate(outOfDate_);
    barsForm_->SetBuild(build_);
    barsForm_->ShowInFront();
}
