#include "ResponseWindow.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScatterSeries>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Background.h"
#include "ChartStyle.h"
#include "ErrorReport.h"
#include "Layout.h"
#include "NumberText.h"
#include "RealisationChoice.h"
#include "Regional.h"

namespace {


// Lowest dB of the default and wide views: deep enough for a 20-resonator
// skirt to read as a skirt, not so deep that the pass band's tenths of a
// dB flatten out.
constexpr double FloorDb = -100.0;
// How far a zoom or pan may take the dB axis.
constexpr double DeepestDb = -400.0;
constexpr double HighestDb = 100.0;
constexpr double NarrowestDbSpan = 0.1;  // ten ticks of the formatter's 0.01 dB

// The most tick intervals per axis, and the cap on ticks placed whatever
// the step computes to.
constexpr int FrequencyIntervals = 8;
constexpr int DbIntervals = 10;
constexpr int MaxTicks = 64;

// Samples across one bandwidth: a view much wider than the band (the wide
// view) gets more than SweepPoints, so the pass band keeps its shape, up
// to a cap that keeps a 20-resonator sweep near 40 ms.
constexpr double SamplesPerBandwidth = 50.0;
constexpr int MostSweepPoints = 20001;

}  // namespace

double NiceStep(double span, int most)
{
    const double raw = span / most;
    if (!(raw > 0) || !std::isfinite(raw))
        return 0.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (factor * power >= raw * (1 - 1e-12))
            return factor * power;
    return 10.0 * power;
}

// An axis whose tick labels are the program's number texts (FormatTick):
// QValueAxis formats with printf and the C locale, which would ignore the
// user's decimal separator. At most MaxTicks ticks; none for a step that
// is not positive and finite.
void SetTicks(QCategoryAxis* axis, double first, double last, double step)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(first);
    axis->setRange(first, last);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(first) || !std::isfinite(last))
        return;
    const double start = std::ceil(first / step - 1e-9) * step;
    for (int i = 0; i < MaxTicks; ++i) {
        const double value = start + i * step;
        if (value > last + 1e-9 * step)
            break;
        axis->append(QString::fromStdString(FormatTick(value, step, DecimalSeparator())), value);
    }
}

namespace {

// The tick step of a frequency span, or nothing when the formatter cannot
// show ticks that close apart as distinct labels there.
std::optional<double> FrequencyStep(double first, double last)
{
    const double step = NiceStep(last - first, FrequencyIntervals);
    const double resolution =
        static_cast<double>(FormatResolution(std::max(std::fabs(first), std::fabs(last))));
    if (!(step >= resolution))
        return std::nullopt;
    return step;
}

// The narrowest frequency span whose ticks stay distinct labels about f,
// with a margin of one tick interval.
double NarrowestSpan(double f)
{
    return (FrequencyIntervals + 1) * static_cast<double>(FormatResolution(std::fabs(f) * 1.25 + 1.0));
}

int SweepCount(double span, double bandwidth)
{
    const double wanted = std::ceil(span / bandwidth * SamplesPerBandwidth) + 1;
    if (!(wanted > TResponseForm::SweepPoints))
        return TResponseForm::SweepPoints;
    return static_cast<int>(std::min<double>(wanted, MostSweepPoints));
}

// The plot area: hands mouse moves to the readout, and turns the wheel,
// drags and double clicks into zooms and pans of the form's view.
class TResponseChartView : public QChartView {
public:
    TResponseChartView(QChart* chart, TResponseForm* form, QLineSeries* reference)
        : QChartView(chart), form_(form), reference_(reference), band_(new QRubberBand(QRubberBand::Rectangle, this))
    {
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF position = event->position();
        if (panning_) {
            const QPointF from = valueAt(last_);
            const QPointF to = valueAt(position);
            last_ = position;
            form_->PanBy(from.x() - to.x(), from.y() - to.y());
        } else if (band_->isVisible()) {
            band_->setGeometry(QRect(origin_, position.toPoint()).normalized());
        }
        if (chart()->plotArea().contains(position))
            form_->ShowCursorAt(valueAt(position).x());
        else
            form_->ShowCursorAt(std::nullopt);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!chart()->plotArea().contains(event->position()))
            return;
        if (event->button() == Qt::LeftButton) {
            panning_ = true;
            last_ = event->position();
        } else if (event->button() == Qt::RightButton) {
            origin_ = event->position().toPoint();
            band_->setGeometry(QRect(origin_, QSize()));
            band_->show();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            panning_ = false;
        if (event->button() == Qt::RightButton && band_->isVisible()) {
            band_->hide();
            const QRect rect = band_->geometry();
            // A click without a drag zooms nowhere.
            if (rect.width() > 3 && rect.height() > 3)
                form_->ZoomTo(QRectF(valueAt(rect.topLeft()), valueAt(rect.bottomRight())).normalized());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        panning_ = false;
        if (event->button() == Qt::LeftButton)
            form_->ResetView();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int notches = event->angleDelta().y();
        if (notches == 0 || !chart()->plotArea().contains(event->position()))
            return;
        // One notch (120) zooms in by a fifth, or out by a quarter.
        form_->ZoomAbout(valueAt(event->position()), std::pow(0.8, notches / 120.0));
        event->accept();
    }
    void leaveEvent(QEvent* event) override
    {
        form_->ShowCursorAt(std::nullopt);
        QChartView::leaveEvent(event);
    }

private:
    QPointF valueAt(QPointF position) const { return chart()->mapToValue(position, reference_); }

    TResponseForm* form_;
    QLineSeries* reference_;  // its axes are frequency and dB
    QRubberBand* band_;
    bool panning_ = false;
    QPointF last_;
    QPoint origin_;
};

}  // namespace

QLineSeries* NewSeries(QChart* chart, const QString& name, const QString& title, const QPen& pen)
{
    auto* series = new QLineSeries(chart);
    series->setObjectName(name);
    series->setName(title);
    series->setPen(pen);
    chart->addSeries(series);
    return series;
}

// The curve of one value of the response, NaN where it has none.
template <class Value>
QList<QPointF> Curve(const std::vector<TResponsePoint>& points, Value value)
{
    QList<QPointF> curve;
    curve.reserve(static_cast<qsizetype>(points.size()));
    for (const TResponsePoint& point : points)
        curve.append({point.Frequency, value(point)});
    return curve;
}

QCategoryAxis* NewAxis(QChart* chart, const QString& name, const QString& title, Qt::Alignment side)
{
    auto* axis = new QCategoryAxis;
    axis->setObjectName(name);
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(axis, side);
    return axis;
}

namespace {

// The rows of the figures block: caption, the two value labels' names
// (empty where the column has no value), unit.
struct TFigureRow {
    const char* caption;
    const char* requested;
    const char* measured;
    const char* unit;
};
constexpr TFigureRow FigureRows[] = {
    {"Centre frequency", "RequestedCentre", "MeasuredCentre", "MHz"},
    {"Lower band edge", "RequestedLower", "MeasuredLower", "MHz"},
    {"Upper band edge", "RequestedUpper", "MeasuredUpper", "MHz"},
    {"Bandwidth", "RequestedWidth", "MeasuredWidth", "MHz"},
    {"Worst in-band loss", "RequestedLoss", "MeasuredLoss", "dB"},
    {"Worst in-band return loss", "RequestedReturnLoss", "MeasuredReturnLoss", "dB"},
    {"Loss at centre frequency", "", "MeasuredCentreLoss", "dB"},
    {"Estimated (results window)", "EstimatedCentreLoss", "", "dB"},
    {"Attenuation at f0 - BW", "", "LowerAttenuation", "dB"},
    {"Attenuation at f0 + BW", "", "UpperAttenuation", "dB"},
};

const QString ViewNames[] = {QStringLiteral("f0 \u00b1 1.5 BW"), QStringLiteral("Pass band"), QStringLiteral("Wide")};

}  // namespace

TResponseForm::TResponseForm(TRealisationChoice* choice, QWidget* parent)
    : TChildWindow(parent, Qt::Window), choice_(choice)
{
    setObjectName(QStringLiteral("ResponseForm"));
    setWindowTitle(QStringLiteral("Frequency Response"));
    setFont(WindowFont());

    realisationList_ = new QComboBox(this);
    realisationList_->setObjectName(QStringLiteral("RealisationList"));
    for (const TRealisation& realisation : Realisations())
        realisationList_->addItem(QString::fromUtf8(realisation.Name.data(), static_cast<int>(realisation.Name.size())));
    realisationList_->setCurrentIndex(static_cast<int>(choice_->Realisation()));
    viewList_ = new QComboBox(this);
    viewList_->setObjectName(QStringLiteral("ViewList"));
    for (const QString& name : ViewNames)
        viewList_->addItem(name);
    losslessCheck_ = new QCheckBox(QStringLiteral("Lossless"), this);
    losslessCheck_->setObjectName(QStringLiteral("LosslessCheck"));

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("ResponseChart"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    // The legend draws each series' own line, dashes and dots included.
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // A size smaller than the window's text keeps the five entries whole
    // in one row at the window's minimum size.
    QFont legendFont = WindowFont();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.9);
    chart_->legend()->setFont(legendFont);
    s21_ = NewSeries(chart_, QStringLiteral("S21Series"), QStringLiteral("|S21|"), S21Pen());
    s11_ = NewSeries(chart_, QStringLiteral("S11Series"), QStringLiteral("|S11|"), S11Pen());
    delay_ = NewSeries(chart_, QStringLiteral("DelaySeries"), QStringLiteral("Delay"), QPen(QColor(0, 140, 70), 1.5));
    QPen markerPen(QColor(90, 90, 90), 1, Qt::DashLine);
    lowerMarker_ = NewSeries(chart_, QStringLiteral("LowerEdgeMarker"), QStringLiteral("Band edges"), markerPen);
    upperMarker_ = NewSeries(chart_, QStringLiteral("UpperEdgeMarker"), QStringLiteral("Upper edge"), markerPen);
    measuredEdges_ = new QScatterSeries(chart_);
    measuredEdges_->setObjectName(QStringLiteral("MeasuredEdges"));
    measuredEdges_->setName(QStringLiteral("Measured edges"));
    measuredEdges_->setMarkerSize(9);
    measuredEdges_->setColor(QColor(0, 70, 170));
    measuredEdges_->setBorderColor(QColor(0, 30, 90));
    chart_->addSeries(measuredEdges_);

    auto* frequencyAxis = NewAxis(chart_, QStringLiteral("FrequencyAxis"), QStringLiteral("Frequency (MHz)"), Qt::AlignBottom);
    auto* dbAxis = NewAxis(chart_, QStringLiteral("DbAxis"), QStringLiteral("dB"), Qt::AlignLeft);
    auto* delayAxis = NewAxis(chart_, QStringLiteral("DelayAxis"), QStringLiteral("Group delay (ns)"), Qt::AlignRight);
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{s21_, s11_, lowerMarker_, upperMarker_, measuredEdges_}) {
        series->attachAxis(frequencyAxis);
        series->attachAxis(dbAxis);
    }
    delay_->attachAxis(frequencyAxis);
    delay_->attachAxis(delayAxis);
    chart_->legend()->markers(upperMarker_).front()->setVisible(false);

    s21Runs_.First = s21_;
    s11Runs_.First = s11_;
    delayRuns_.First = delay_;

    chartView_ = new TResponseChartView(chart_, this, s21_);
    chartView_->setObjectName(QStringLiteral("ResponseChartView"));
    // Wide enough for the legend of five entries in one row.
    chartView_->setMinimumSize(440, 300);

    auto* plotPage = new QWidget;
    auto* grid = new QGridLayout;
    buildFigures(grid, plotPage);
    levelNote_ = new QLabel(plotPage);
    levelNote_->setObjectName(QStringLiteral("LevelNote"));
    levelNote_->setWordWrap(true);
    lossNote_ = new QLabel(plotPage);
    lossNote_->setObjectName(QStringLiteral("LossNote"));
    lossNote_->setWordWrap(true);
    realisationNote_ = new QLabel(plotPage);
    realisationNote_->setObjectName(QStringLiteral("RealisationNote"));
    realisationNote_->setWordWrap(true);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addLayout(grid);
    side->addSpacing(8);
    side->addWidget(levelNote_);
    side->addWidget(lossNote_);
    side->addWidget(realisationNote_);
    side->addStretch(1);
    auto* plotRow = new QHBoxLayout(plotPage);
    plotRow->setContentsMargins(0, 0, 0, 0);
    plotRow->addWidget(chartView_, 1);
    plotRow->addLayout(side);

    notice_ = new QLabel;
    notice_->setObjectName(QStringLiteral("Notice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    busy_ = new QLabel;
    busy_->setObjectName(QStringLiteral("BusyNote"));
    busy_->setAlignment(Qt::AlignCenter);
    busy_->setWordWrap(true);
    pages_->addWidget(plotPage);
    pages_->addWidget(notice_);
    pages_->addWidget(busy_);

    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("CursorReadout"));
    auto* hint = new QLabel(
        QStringLiteral("Wheel: zoom about the pointer. Drag: pan. Right-drag: zoom to a rectangle. "
                       "Double click or Home: back to the view."),
        this);
    hint->setObjectName(QStringLiteral("ExploreHint"));
    hint->setWordWrap(true);

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    // Enter, like Space, presses Close when it has the focus.
    closeButton_->setAutoDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));

    auto* controls = new QHBoxLayout;
    auto* realisationLabel = new QLabel(QStringLiteral("&Simulate:"), this);
    realisationLabel->setBuddy(realisationList_);
    auto* viewLabel = new QLabel(QStringLiteral("&View:"), this);
    viewLabel->setBuddy(viewList_);
    controls->addWidget(realisationLabel);
    controls->addWidget(realisationList_);
    controls->addSpacing(12);
    controls->addWidget(viewLabel);
    controls->addWidget(viewList_);
    controls->addSpacing(12);
    controls->addWidget(losslessCheck_);
    controls->addStretch(1);

    auto* bottom = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(readout_);
    texts->addWidget(hint);
    bottom->addLayout(texts, 1);
    bottom->addWidget(closeButton_, 0, Qt::AlignRight | Qt::AlignBottom);

    outOfDateNote_ = new QLabel(this);
    outOfDateNote_->setObjectName(QStringLiteral("OutOfDateNote"));
    SetUpOutOfDateBanner(outOfDateNote_);
    auto* top = new QVBoxLayout(this);
    top->addWidget(outOfDateNote_);
    top->addLayout(controls);
    top->addWidget(pages_, 1);
    top->addLayout(bottom);

    setTabOrder(realisationList_, viewList_);
    setTabOrder(viewList_, losslessCheck_);
    setTabOrder(losslessCheck_, closeButton_);

    connect(realisationList_, &QComboBox::currentIndexChanged, this,
            [this](int index) { choice_->Choose(static_cast<std::size_t>(index)); });
    connect(choice_, &TRealisationChoice::Changed, this, [this](std::size_t r) { followChoice(r); });
    connect(losslessCheck_, &QCheckBox::toggled, this, [this] { rebuild(); });
    connect(viewList_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SelectView(static_cast<TView>(index)); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { HideAndHandBack(); });
    auto* home = new QShortcut(QKeySequence(Qt::Key_Home), this);
    connect(home, &QShortcut::activated, this, [this] { ResetView(); });

    ShowCursorAt(std::nullopt);
    resize(980, 600);
}

void TResponseForm::buildFigures(QGridLayout* grid, QWidget* page)
{
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("Requested"), page), 0, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("Simulated"), page), 0, 2, Qt::AlignRight);
    int row = 1;
    for (const TFigureRow& figure : FigureRows) {
        grid->addWidget(new QLabel(QString::fromLatin1(figure.caption), page), row, 0);
        int column = 1;
        for (const char* name : {figure.requested, figure.measured}) {
            if (*name) {
                auto* value = new QLabel(page);
                value->setObjectName(QString::fromLatin1(name));
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(value, row, column);
            }
            ++column;
        }
        grid->addWidget(new QLabel(QString::fromLatin1(figure.unit), page), row, 3);
        ++row;
    }
}

void TResponseForm::Open(TSharedBuild build)
{
    SetBuild(std::move(build));
    ShowInFront();
}

void TResponseForm::SetOutOfDate(bool outOfDate) { outOfDateNote_->setVisible(outOfDate); }

void TResponseForm::SetBuild(TSharedBuild build)
{
    build_ = std::move(build);
    design_ = build_->Design();
    rebuild();
}

void TResponseForm::followChoice(std::size_t realisation)
{
    // Chosen in this window's own list, or in another window: a hidden
    // window simulates the choice when it is opened again.
    const bool own = realisationList_->currentIndex() == static_cast<int>(realisation);
    if (!own) {
        const QSignalBlocker quiet(realisationList_);
        realisationList_->setCurrentIndex(static_cast<int>(realisation));
    }
    if (own || isVisible())
        rebuild();
}

TSimulationChoice TResponseForm::Choice() const
{
    return {static_cast<std::size_t>(realisationList_->currentIndex()), losslessCheck_->isChecked()};
}

bool TResponseForm::Busy() const { return pages_->currentWidget() == busy_; }

// Finds the realisation's array of the build shown on a worker thread (the
// build keeps it, or why it cannot be built), then shows it, unless the
// build was replaced meanwhile.
void TResponseForm::prepare(std::size_t realisation)
{
    network_.reset();
    const TRealisation& shown = Realisations().at(realisation);
    busy_->setText(QStringLiteral("Building the %1\u2026").arg(QString::fromUtf8(shown.Name.data(),
                                                                                  static_cast<int>(shown.Name.size()))
                                                                     .toLower()));
    pages_->setCurrentWidget(busy_);
    ShowCursorAt(std::nullopt);
    if (pending_ == std::pair(build_, realisation))
        return;  // on its way already
    pending_ = {build_, realisation};
    const TSharedBuild build = build_;
    RunInBackground(
        this,
        [build, realisation] {
            try {
                build->Array(realisation);
            } catch (...) {
                // Kept by the build, or thrown again when the window asks.
            }
            return true;
        },
        [this, build, realisation](bool) {
            if (pending_ == std::pair(build, realisation))
                pending_ = {};
            if (build == build_)
                rebuild();
        });
}

// Simulates the chosen realisation of the design and shows the chosen view.
void TResponseForm::rebuild()
{
    network_.reset();
    if (!build_)
        return;
    const std::size_t shown = Choice().Realisation;
    if (!Realisations().at(shown).Quick && !build_->HasArray(shown))
        return prepare(shown);
    try {
        const TSimulationChoice choice = Choice();
        const TRealisation& realisation = Realisations().at(choice.Realisation);
        const TLineArray array = SimulatedArray(*build_, choice);
        const bool lossless = choice.Lossless || !HasUnloadedQ(design_);
        // The default span refuses what cannot be sampled; the view's own
        // span is checked again when it is plotted.
        const TFrequencyWindow window = ResponseWindowRange(design_);
        if (!FrequencyStep(window.First, window.Last))
            throw SimulationError("This design's bandwidth is too narrow for the frequency axis to label distinctly.");
        network_.emplace(array);
        figures_ = MeasureResponse(design_, *network_);
        fillFigures(figures_);
        realisationNote_->setText(
            QString::fromUtf8(realisation.Description.data(), static_cast<int>(realisation.Description.size())));
        // The readout was of the network before.
        ShowCursorAt(std::nullopt);
        if (losslessCheck_->isChecked())
            lossNote_->setText(QStringLiteral("Simulated lossless."));
        else if (lossless)
            lossNote_->setText(QStringLiteral("Simulated lossless: this design's unloaded Q (%1) is not a positive "
                                              "number the simulation can apply.")
                                   .arg(Format(design_.UnloadedQ)));
        else
            lossNote_->setText(QStringLiteral("Simulated with the conductor loss of the unloaded Q, %1.")
                                   .arg(Format(design_.UnloadedQ)));
        SelectView(view_);
    } catch (const DesignError& failure) {
        showNotice(QString::fromStdString(WithSeparator(failure.what(), DecimalSeparator())));
    }
}

void TResponseForm::showNotice(const QString& text)
{
    network_.reset();
    notice_->setText(text);
    pages_->setCurrentWidget(notice_);
    ShowCursorAt(std::nullopt);
}

QString TResponseForm::Notice() const { return pages_->currentWidget() == notice_ ? notice_->text() : QString(); }

TPlotRange TResponseForm::viewRange(TView view) const
{
    const double level = figures_.Level;
    switch (view) {
    case TView::PassBand: {
        // The band between its measured edges (the requested ones where
        // none were found), a tenth of its width beyond each, and the loss
        // from 0 to three times the level, where the ripple shows.
        const double lower = figures_.Found ? figures_.LowerEdge : static_cast<double>(design_.LowerFreq);
        const double upper = figures_.Found ? figures_.UpperEdge : static_cast<double>(design_.UpperFreq);
        const double margin = 0.1 * (upper - lower);
        return {std::max(0.0, lower - margin), upper + margin, -figures_.Reference - 3.0 * level, -figures_.Reference};
    }
    case TView::Wide: {
        const TFrequencyWindow window = WideWindowRange(design_);
        return {window.First, window.Last, FloorDb, 2.0};
    }
    case TView::Default:
        break;
    }
    const TFrequencyWindow window = ResponseWindowRange(design_);
    return {window.First, window.Last, FloorDb, 2.0};
}

void TResponseForm::SelectView(TView view)
{
    view_ = view;
    if (viewList_->currentIndex() != static_cast<int>(view)) {
        viewList_->setCurrentIndex(static_cast<int>(view));  // comes back here
        return;
    }
    if (!network_)
        return rebuild();
    ResetView();
}

void TResponseForm::ResetView()
{
    if (!network_)
        return;
    try {
        const TPlotRange range = viewRange(view_);
        if (!FrequencyStep(range.First, range.Last))
            throw SimulationError("This view's span is too narrow for the frequency axis to label distinctly.");
        plot(range);
        pages_->setCurrentIndex(0);
    } catch (const DesignError& failure) {
        showNotice(QString::fromStdString(WithSeparator(failure.what(), DecimalSeparator())));
    }
}

namespace {

// A span of frequencies and dB the axes can label and the sweep can
// sample: no narrower than the formatter shows, no wider than `widest`,
// no frequency below 0, the dB inside DeepestDb .. HighestDb.
TPlotRange Limited(TPlotRange r, double widest)
{
    const double narrowest = NarrowestSpan(std::max(std::fabs(r.First), std::fabs(r.Last)));
    const double centre = 0.5 * (r.First + r.Last);
    const double span = std::clamp(r.Last - r.First, narrowest, std::max(widest, narrowest));
    r.First = centre - 0.5 * span;
    r.Last = centre + 0.5 * span;
    if (r.First < 0) {
        r.Last -= r.First;
        r.First = 0;
    }
    const double middle = 0.5 * (r.Bottom + r.Top);
    const double dbSpan = std::clamp(r.Top - r.Bottom, NarrowestDbSpan, HighestDb - DeepestDb);
    r.Bottom = middle - 0.5 * dbSpan;
    r.Top = middle + 0.5 * dbSpan;
    if (r.Bottom < DeepestDb) {
        r.Top += DeepestDb - r.Bottom;
        r.Bottom = DeepestDb;
    }
    if (r.Top > HighestDb) {
        r.Bottom -= r.Top - HighestDb;
        r.Top = HighestDb;
    }
    return r;
}

bool IsFinite(const TPlotRange& r)
{
    return std::isfinite(r.First) && std::isfinite(r.Last) && std::isfinite(r.Bottom) && std::isfinite(r.Top);
}

}  // namespace

void TResponseForm::ZoomAbout(QPointF value, double factor)
{
    if (!network_ || !(factor > 0) || !std::isfinite(factor))
        return;
    TPlotRange r = visible_;
    r.First = value.x() - (value.x() - r.First) * factor;
    r.Last = value.x() + (r.Last - value.x()) * factor;
    r.Bottom = value.y() - (value.y() - r.Bottom) * factor;
    r.Top = value.y() + (r.Top - value.y()) * factor;
    if (IsFinite(r))
        plot(Limited(r, widestSpan()));
}

// The widest a zoom goes: past the wide view, or twice the default one.
double TResponseForm::widestSpan() const
{
    double widest = 2.0 * ResponseWindowRange(design_).Last;
    try {
        widest = std::max(widest, 1.25 * WideWindowRange(design_).Last);
    } catch (const SimulationError&) {
        // No wide span: the default one's bound stands.
    }
    return widest;
}

void TResponseForm::PanBy(double frequencyMHz, double dB)
{
    if (!network_)
        return;
    TPlotRange r = visible_;
    r.First += frequencyMHz;
    r.Last += frequencyMHz;
    r.Bottom += dB;
    r.Top += dB;
    // A pan keeps the span: at the 0 MHz edge it stops instead of narrowing.
    if (IsFinite(r))
        plot(Limited(r, r.Last - r.First));
}

void TResponseForm::ZoomTo(const QRectF& values)
{
    if (!network_)
        return;
    const TPlotRange r{values.left(), values.right(), values.top(), values.bottom()};
    if (IsFinite(r) && r.Last > r.First && r.Top > r.Bottom)
        plot(Limited(r, visible_.Last - visible_.First));
}

void TResponseForm::plot(const TPlotRange& range)
{
    visible_ = range;
    const double bandwidth = static_cast<double>(design_.Bandwidth);
    const std::vector<TResponsePoint> points =
        SweepResponse(*network_, range.First, range.Last, SweepCount(range.Last - range.First, bandwidth));

    // Clipped a little below the axis so a deep null leaves the plot area
    // instead of stretching the line over thousands of dB.
    const double clip = range.Bottom - (range.Top - range.Bottom);
    // The delay axis reaches the largest delay where the filter passes
    // (within 10 dB of its best), or anywhere if it passes nowhere here.
    double best = MinimumDb;
    for (const TResponsePoint& point : points)
        best = std::max(best, point.S21dB);
    double longest = 0.0;
    for (const TResponsePoint& point : points)
        if (std::isfinite(point.DelayNs) && point.S21dB >= best - 10.0)
            longest = std::max(longest, point.DelayNs);
    const double delayTop = longest > 0 ? 1.25 * longest : 1.0;
    // A point the simulation could not solve has no value: each curve
    // breaks there (and the delay where it is undefined) rather than
    // bridging the gap with a line that would look like a response.
    // (std::max and std::clamp keep a NaN a NaN as their first argument.)
    s21Runs_.Show(RunsBetweenGaps(Curve(points, [clip](const TResponsePoint& p) { return std::max(p.S21dB, clip); })));
    s11Runs_.Show(RunsBetweenGaps(Curve(points, [clip](const TResponsePoint& p) { return std::max(p.S11dB, clip); })));
    delayRuns_.Show(RunsBetweenGaps(Curve(points, [delayTop](const TResponsePoint& p) {
        return std::clamp(p.DelayNs, -delayTop, 2.0 * delayTop);
    })));

    auto* frequencyAxis = chart_->findChild<QCategoryAxis*>(QStringLiteral("FrequencyAxis"));
    auto* dbAxis = chart_->findChild<QCategoryAxis*>(QStringLiteral("DbAxis"));
    auto* delayAxis = chart_->findChild<QCategoryAxis*>(QStringLiteral("DelayAxis"));
    SetTicks(frequencyAxis, range.First, range.Last, FrequencyStep(range.First, range.Last).value_or(0.0));
    SetTicks(dbAxis, range.Bottom, range.Top, NiceStep(range.Top - range.Bottom, DbIntervals));
    SetTicks(delayAxis, 0.0, delayTop, NiceStep(delayTop, DbIntervals));

    const double lower = static_cast<double>(design_.LowerFreq);
    const double upper = static_cast<double>(design_.UpperFreq);
    lowerMarker_->replace(QList<QPointF>{{lower, range.Bottom}, {lower, range.Top}});
    upperMarker_->replace(QList<QPointF>{{upper, range.Bottom}, {upper, range.Top}});
    // The measured edges sit on the |S21| curve: on the level for a
    // lossless filter, that much lower as the loss at the edges.
    QList<QPointF> edges;
    if (figures_.Found)
        for (double edge : {figures_.LowerEdge, figures_.UpperEdge})
            edges.append({edge, -InsertionLossDb(network_->ForwardAt(edge))});
    measuredEdges_->replace(edges);
}

void TResponseForm::fillFigures(const TResponseFigures& figures)
{
    const auto set = [this](const char* name, const QString& text) {
        findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
    };
    set("RequestedCentre", Format(design_.CentreFreq));
    set("RequestedLower", Format(design_.LowerFreq));
    set("RequestedUpper", Format(design_.UpperFreq));
    set("RequestedWidth", Format(design_.Bandwidth));
    set("RequestedLoss", Format(figures.Level));
    set("RequestedReturnLoss", Format(ReturnLossAtLevel(figures.Level)));
    set("MeasuredCentreLoss", Format(figures.CentreLoss));
    set("EstimatedCentreLoss", Format(design_.InsertionLoss));
    set("LowerAttenuation", Format(figures.LowerAttenuation));
    set("UpperAttenuation", Format(figures.UpperAttenuation));

    const QString none = QStringLiteral("none");
    set("MeasuredCentre", figures.Found ? Format(figures.Centre) : none);
    set("MeasuredLower", figures.Found ? Format(figures.LowerEdge) : none);
    set("MeasuredUpper", figures.Found ? Format(figures.UpperEdge) : none);
    set("MeasuredWidth", figures.Found ? Format(figures.Width) : none);
    set("MeasuredLoss", figures.Found ? Format(figures.WorstLoss) : none);
    set("MeasuredReturnLoss", figures.Found ? Format(figures.WorstReturnLoss) : none);

    const QString level = Format(figures.Level);
    const QString where = network_ && network_->IsLossy()
                              ? QStringLiteral("its return loss is that of a lossless filter losing %1 dB").arg(level)
                              : QStringLiteral("the loss is at most %1 dB").arg(level);
    levelNote_->setText(figures.Found ? QStringLiteral("Pass band measured where %1.").arg(where)
                                      : QStringLiteral("No pass band within f0 \u00b1 1.5 BW where %1.").arg(where));
}

void TResponseForm::ShowCursorAt(std::optional<double> frequencyMHz)
{
    if (!frequencyMHz || !network_ || !std::isfinite(*frequencyMHz)) {
        readout_->setText(QStringLiteral("Move the mouse over the plot to read the response."));
        return;
    }
    const TResponsePoint point = network_->PointAt(*frequencyMHz);
    if (!IsSolved(point.S)) {
        readout_->setText(QStringLiteral("f = %1 MHz    the simulation cannot solve the network here")
                              .arg(Format(*frequencyMHz)));
        return;
    }
    const QString delay = std::isfinite(point.DelayNs) ? Format(point.DelayNs) : QStringLiteral("none");
    readout_->setText(QStringLiteral("f = %1 MHz    |S21| = %2 dB    |S11| = %3 dB    delay = %4 ns")
                          .arg(Format(*frequencyMHz), Format(point.S21dB), Format(point.S11dB), delay));
}

void TResponseForm::CloseButtonClick() { HideAndHandBack(); }

void TBrokenCurve::Show(const std::vector<QList<QPointF>>& runs)
{
    First->replace(runs.front());
    QChart* chart = First->chart();
    while (Rest.size() + 1 < runs.size()) {
        // Drawn as the first run is, on its axes, with no legend entry of its own.
        auto* series = new QLineSeries(chart);
        series->setObjectName(First->objectName() + QStringLiteral("Run"));
        series->setName(First->name());
        series->setPen(First->pen());
        chart->addSeries(series);
        for (QAbstractAxis* axis : First->attachedAxes())
            series->attachAxis(axis);
        chart->legend()->markers(series).front()->setVisible(false);
        Rest.push_back(series);
    }
    for (std::size_t k = 0; k < Rest.size(); ++k)
        Rest[k]->replace(k + 1 < runs.size() ? runs[k + 1] : QList<QPointF>());
}

std::vector<QList<QPointF>> RunsBetweenGaps(const QList<QPointF>& points)
{
    std::vector<QList<QPointF>> runs(1);
    for (const QPointF& point : points) {
        if (std::isnan(point.y())) {
            if (!runs.back().isEmpty())
                runs.emplace_back();
            continue;
        }
        runs.back().append(point);
    }
    if (runs.size() > 1 && runs.back().isEmpty())
        runs.pop_back();
    return runs;
}
