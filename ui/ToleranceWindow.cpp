/*
 * Runs tolerance work on a filter design in worker threads and shows the outcome in one window.
 * SetBuild makes a plan and ranks its sensitivities; once there is a plan, Run hands a copy of it
 * and of the inputs' settings to RunMonteCarlo. Both go through start, which shares a
 * TToleranceJob between the two threads and brings its outputs back to the window's thread on the
 * thread's finished signal. job_ marks the job still wanted, running_ holds the threads not yet
 * ended; stop drops the first and leaves the second to drain.
 */
#include "ToleranceWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ChartStyle.h"
#include "CutList.h"
#include "ErrorReport.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"

namespace {

// A sensitivity to the thousandth: a tenth of the hundredths a width shows.

// The index in Realisations() of the bars shown: field-solved or tapped.
std::size_t RealisationOf(bool tapped) { return tapped ? TappedRealisation : FieldSolvedRealisation; }

// How often the progress bar reads the builds done.
constexpr int ProgressMs = 100;
constexpr double FloorDb = -100.0;  // the envelope's lowest dB, as the response window's default view

// The lower limit is zero, since a tolerance or margin is a distance either way; the caller gives
// the upper limit and the decimals.
QDoubleSpinBox* NewTolerance(QWidget* parent, const char* name, double value, double most, int decimals)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The decimals come before the value because the box rounds what it is given: at Qt's default
    // of two, 0.013 would be kept as 0.01.
    box->setDecimals(decimals);
    box->setRange(0, most);
    // One click of the arrows moves the last decimal shown: three decimals step by 0.001, two by
    // 0.01.
    box->setSingleStep(std::pow(10.0, -decimals));
    box->setValue(value);
    return box;
}

// The view takes ownership of the chart, and the layout places the view, so the returned pointer
// is good for as long as the view lives.
QChart* NewChart(QWidget* parent, QLayout* into, const char* name, const QString& title)
{
    auto* chart = new QChart;
    chart->setObjectName(QString::fromLatin1(name));
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name) + QStringLiteral("View"));
    view->setMinimumHeight(200);
    into->addWidget(view);
    return chart;
}

// Brings a chart back to empty before a redraw; without it series and axes would pile up with each
// result.
void ClearChart(QChart* chart)
{
    chart->removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, hence
    // the delete. axes() returns a list of its own, so removing from the chart does not disturb
    // the loop.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// A histogram drawn as its outline, the count on the left axis.
void ShowHistogram(QChart* chart, const THistogram& histogram, const QString& unit)
{
    // Clearing comes before the test for no counts, so an empty histogram is also the way to blank
    // the chart.
    ClearChart(chart);
    if (histogram.Counts.empty())
        return;
    auto* series = NewSeries(chart, chart->objectName() + QStringLiteral("Series"), QStringLiteral("Builds"), S21Pen());
    // Builds that all gave the same figure can leave a bin of no width, which would draw as a bare
    // line on an axis without span. It gets a thousandth of its value, at least 0.001, centred on
    // the value: First 1000 gives width 1 and a bar from 999.5 to 1000.5.
    const double width = histogram.BinWidth > 0 ? histogram.BinWidth : 1e-3 * std::max(1.0, std::fabs(histogram.First));
    const double first = histogram.BinWidth > 0 ? histogram.First : histogram.First - width / 2;
    int most = 0;
    series->append(first, 0);
    // Two points a bin make the flat top, and the shared edge of neighbours makes the vertical
    // step. Counts 2 and 5 from 10 with width 1 give (10,0), (10,2), (11,2), (11,5), (12,5),
    // (12,0).
    for (std::size_t i = 0; i < histogram.Counts.size(); ++i) {
        const double from = first + static_cast<double>(i) * width;
        series->append(from, histogram.Counts[i]);
        series->append(from + width, histogram.Counts[i]);
        most = std::max(most, histogram.Counts[i]);
    }
    // Brings the outline back down to zero at the right edge of the last bin.
    series->append(first + static_cast<double>(histogram.Counts.size()) * width, 0);
    const double last = first + static_cast<double>(histogram.Counts.size()) * width;
    auto* x = NewAxis(chart, chart->objectName() + QStringLiteral("ValueAxis"), unit, Qt::AlignBottom);
    auto* y = NewAxis(chart, chart->objectName() + QStringLiteral("CountAxis"), QStringLiteral("Builds"), Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    SetTicks(x, first, last, NiceStep(last - first, 6));
    // A tenth of headroom above the tallest bin, and at least 1 so that the axis has a span when
    // every count is zero. The tick step is held to 1 or more because counts are whole numbers.
    const double top = std::max(1.0, most * 1.1);
    SetTicks(y, 0, top, std::max(1.0, NiceStep(top, 5)));
    x->setTruncateLabels(false);
    y->setTruncateLabels(false);
}

// Draws four curves over one frequency axis: the least and the most of |S21| and of |S11|. An
// envelope with no frequencies leaves the chart blank.
void ShowEnvelope(QChart* chart, const TEnvelope& envelope)
{
    ClearChart(chart);
    if (envelope.Frequency.empty())
        return;
    // The pen's colour tells the parameter and its style the bound: dashed for the least, solid
    // for the most.
    QPen dashedS21 = S21Pen(), dashedS11 = S11Pen();
    dashedS21.setStyle(Qt::DashLine);
    dashedS11.setStyle(Qt::DashLine);
    const struct {
        const char* name;
        const char* title;
        const std::vector<double>* values;
        QPen pen;
    } lines[] = {
        {"S21Least", "|S21| least", &envelope.S21Least, dashedS21},
        {"S21Most", "|S21| most", &envelope.S21Most, S21Pen()},
        {"S11Least", "|S11| least", &envelope.S11Least, dashedS11},
        {"S11Most", "|S11| most", &envelope.S11Most, S11Pen()},
    };
    auto* x = NewAxis(chart, QStringLiteral("EnvelopeFrequencyAxis"), QStringLiteral("Frequency (MHz)"), Qt::AlignBottom);
    auto* y = NewAxis(chart, QStringLiteral("EnvelopeDbAxis"), QStringLiteral("dB"), Qt::AlignLeft);
    for (const auto& line : lines) {
        auto* series = NewSeries(chart, QString::fromLatin1(line.name), QString::fromLatin1(line.title), line.pen);
        // The value vectors are read by the frequency's index, so they must be at least as long as
        // Frequency. Values under the floor are drawn on it: -130 dB is plotted at -100, which
        // keeps a deep notch inside the axis.
        for (std::size_t i = 0; i < envelope.Frequency.size(); ++i)
            series->append(envelope.Frequency[i], std::max(FloorDb, (*line.values)[i]));
        series->attachAxis(x);
        series->attachAxis(y);
    }
    const double first = envelope.Frequency.front(), last = envelope.Frequency.back();
    SetTicks(x, first, last, NiceStep(last - first, 8));
    SetTicks(y, FloorDb, 0, NiceStep(-FloorDb, 10));
    // Axes made after the chart's first layout would elide their labels.
    x->setTruncateLabels(false);
    y->setTruncateLabels(false);
}

}  // namespace

// One piece of work off the window's thread and what it leaves.
struct TToleranceJob {
    // Written by the window's thread and read by the worker through a pointer, so it must be
    // atomic. Raising it asks the work to end; it does not stop the thread by itself.
    std::atomic<bool> cancel{false};
    // Goes the other way: the worker stores the builds finished and the window's timer reads them.
    std::atomic<int> done{0};
    // This and the members below need no lock: the worker fills them, and the window reads them
    // after the thread's finished signal.
    std::optional<TTolerancePlan> plan;
    std::vector<TSensitivity> sensitivities;
    std::optional<TMonteCarloResult> result;
    QString failure;
};

// Builds the widgets with the settings' defaults, lays them out and starts the progress timer. No
// design is held yet, so Run and Cancel begin disabled until SetBuild has produced a plan.
TToleranceForm::TToleranceForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ToleranceForm"));
    setWindowTitle(QStringLiteral("Tolerances"));
    // Left open, this window does not keep the application running once its other windows are
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(WindowFont());

    realisation_ = new QLabel(this);
    realisation_->setObjectName(QStringLiteral("RealisationLabel"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("SensitivityTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Dimension"), QStringLiteral("Nominal"), QStringLiteral("Centre MHz"),
                                       QStringLiteral("Bandwidth MHz"), QStringLiteral("Return loss dB")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // A default-constructed settings object supplies the starting values, so they are not repeated
    // here.
    const TMonteCarloSettings defaults;
    const TTolerances& t = defaults.Tolerances;
    widthGap_ = NewTolerance(this, "WidthGapTolerance", t.WidthGapMm, 10, 3);
    lineLength_ = NewTolerance(this, "LineLengthTolerance", t.LineLengthMm, 10, 3);
    tap_ = NewTolerance(this, "TapTolerance", t.TapMm, 10, 3);
    capacitor_ = NewTolerance(this, "CapacitorTolerance", t.CapacitorPercent, 50, 2);
    groundPlane_ = NewTolerance(this, "GroundPlaneTolerance", t.GroundPlaneMm, 10, 3);
    distribution_ = new QComboBox(this);
    distribution_->setObjectName(QStringLiteral("DistributionList"));
    // The order matters: Settings takes index 1 as Normal and anything else as Uniform.
    distribution_->addItems({QStringLiteral("Uniform"), QStringLiteral("Normal (tolerance = 3 sigma)")});
    builds_ = new QSpinBox(this);
    builds_->setObjectName(QStringLiteral("BuildsEdit"));
    builds_->setRange(1, 100000);
    builds_->setValue(defaults.Builds);
    seed_ = new QSpinBox(this);
    seed_->setObjectName(QStringLiteral("SeedEdit"));
    // The spin box holds an int, so the seed stops at the largest 32-bit one although the settings
    // take a wider type.
    seed_->setRange(0, 2147483647);
    seed_->setValue(static_cast<int>(defaults.Seed));
    returnLossMargin_ = NewTolerance(this, "ReturnLossMargin", defaults.Criterion.ReturnLossMarginDb, 100, 2);
    // Shown in per cent but kept as a fraction: 0.05 appears as 5, and Settings divides by 100 on
    // the way back.
    edgeMargin_ = NewTolerance(this, "EdgeMargin", 100 * defaults.Criterion.EdgeFraction, 100, 2);

    auto* inputs = new QFormLayout;
    inputs->addRow(QStringLiteral("Widths and gaps \u00b1 (mm)"), widthGap_);
    inputs->addRow(QStringLiteral("Line length \u00b1 (mm)"), lineLength_);
    inputs->addRow(QStringLiteral("Taps \u00b1 (mm)"), tap_);
    inputs->addRow(QStringLiteral("Capacitors \u00b1 (%)"), capacitor_);
    inputs->addRow(QStringLiteral("Ground-plane spacing \u00b1 (mm)"), groundPlane_);
    inputs->addRow(QStringLiteral("Distribution"), distribution_);
    auto* runInputs = new QFormLayout;
    runInputs->addRow(QStringLiteral("Builds"), builds_);
    runInputs->addRow(QStringLiteral("Seed"), seed_);
    runInputs->addRow(QStringLiteral("Return loss within (dB)"), returnLossMargin_);
    runInputs->addRow(QStringLiteral("Band edges within (% of BW)"), edgeMargin_);

    runButton_ = new QPushButton(QStringLiteral("Run"), this);
    runButton_->setObjectName(QStringLiteral("RunButton"));
    connect(runButton_, &QPushButton::clicked, this, Guarded([this] { RunButtonClick(); }));
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    connect(cancelButton_, &QPushButton::clicked, this, Guarded([this] { CancelButtonClick(); }));
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton_, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("RunProgress"));

    const auto note = [this](const char* name) { return NoteLabel(this, name); };
    status_ = note("StatusLabel");
    yield_ = note("YieldLabel");
    worst_ = note("WorstLabel");
    tuning_ = note("TuningLabel");

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(realisation_);
    auto* perStep = new QLabel(QStringLiteral("Change per 0.01 mm (capacitors: per 0.01 pF), largest effect first"), this);
    perStep->setObjectName(QStringLiteral("SensitivityCaption"));
    left->addWidget(perStep);
    left->addWidget(table_, 1);
    auto* settings = new QHBoxLayout;
    settings->addLayout(inputs);
    settings->addLayout(runInputs);
    left->addLayout(settings);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(runButton_);
    runRow->addWidget(cancelButton_);
    runRow->addWidget(progress_, 1);
    left->addLayout(runRow);
    left->addWidget(status_);
    top->addLayout(left, 1);
    auto* plots = new QVBoxLayout;
    envelope_ = NewChart(this, plots, "EnvelopeChart", QStringLiteral("Envelope of the builds"));
    auto* histograms = new QHBoxLayout;
    centreHistogram_ = NewChart(this, histograms, "CentreHistogram", QStringLiteral("Centre frequency"));
    returnLossHistogram_ = NewChart(this, histograms, "ReturnLossHistogram", QStringLiteral("Worst in-band return loss"));
    plots->addLayout(histograms);
    plots->addWidget(yield_);
    plots->addWidget(worst_);
    plots->addWidget(tuning_);
    top->addLayout(plots, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(closeButton_);
    column->addLayout(closeRow);
    resize(1200, 820);

    auto* poll = new QTimer(this);
    // Cancel is enabled during a Monte Carlo run and not while sensitivities are found, so its
    // state tells the two jobs apart. Without that test the sensitivities' job, which counts no
    // builds, would set the bar to 0.
    connect(poll, &QTimer::timeout, this, [this] {
        if (job_ && cancelButton_->isEnabled())
            progress_->setValue(job_->done.load());
    });
    poll->start(ProgressMs);
    showStatus(QString());
    runButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
}

// Cancelled threads are waited for too, since destroying a QThread that still runs aborts the
// program, and these are children of the window. The finished handler is queued to this thread, so
// it cannot erase from running_ during the loop.
TToleranceForm::~TToleranceForm()
{
    for (const auto& [thread, job] : running_) {
        job->cancel = true;
        thread->wait();
    }
}

// Reads the inputs afresh at each call. RunButtonClick keeps the copy it started with, so later
// edits do not touch a run under way.
TMonteCarloSettings TToleranceForm::Settings() const
{
    TMonteCarloSettings settings;
    TTolerances& t = settings.Tolerances;
    t.WidthGapMm = widthGap_->value();
    t.LineLengthMm = lineLength_->value();
    t.TapMm = tap_->value();
    t.CapacitorPercent = capacitor_->value();
    t.GroundPlaneMm = groundPlane_->value();
    t.Distribution = distribution_->currentIndex() == 1 ? TDistribution::Normal : TDistribution::Uniform;
    settings.Builds = builds_->value();
    settings.Seed = static_cast<std::uint64_t>(seed_->value());
    settings.Criterion.ReturnLossMarginDb = returnLossMargin_->value();
    settings.Criterion.EdgeFraction = edgeMargin_->value() / 100;
    return settings;
}

// Starts a thread on `work` and arranges for `done` to follow. `work` must touch nothing but its
// job and its own copies, never the widgets; `done` may use the widgets.
void TToleranceForm::start(const std::function<void(TToleranceJob&)>& work,
                           const std::function<void(TToleranceJob&)>& done)
{
    // The former job is cancelled first, so there is at most one current job, though older threads
    // may still be winding down.
    stop();
    // Shared by job_, running_ and both lambdas, so a cancelled worker still has a valid job to
    // write to after job_ has let go of it.
    auto job = std::make_shared<TToleranceJob>();
    job_ = job;
    QThread* thread = QThread::create([job, work] {
        // An exception leaving a thread's function would end the program, so its text is kept in
        // the job and shown later as the status.
        try {
            work(*job);
        } catch (const std::exception& fault) {
            job->failure = QString::fromStdString(fault.what());
        }
    });
    thread->setParent(this);
    running_.push_back({thread, job});
    // Having the window as receiver queues this to the window's thread. The entry leaves running_
    // and the thread object is released whether or not the job is still wanted.
    connect(thread, &QThread::finished, this, [this, thread, job, done] {
        running_.erase(std::remove_if(running_.begin(), running_.end(),
                                      [thread](const auto& entry) { return entry.first == thread; }),
                       running_.end());
        thread->deleteLater();
        // A job replaced or cancelled while its finished signal waited in the queue is dropped
        // here, so an old design's figures cannot overwrite a new one's.
        if (job == job_ && !job->cancel) {
            // Cleared before the call, so Busy() is already false inside `done` and in whatever
            // its signals reach.
            job_.reset();
            done(*job);
        }
    });
    thread->start();
}

// Does not wait: the window stays responsive while the worker runs on until it next looks at the
// flag. With no current job it does nothing.
void TToleranceForm::stop()
{
    if (job_)
        job_->cancel = true;
    job_.reset();
}

bool TToleranceForm::Shows(bool tapped) const { return shown_ && tapped == tapped_; }

// Afterwards Shows() is false for both realisations. The table and charts keep their contents
// until the next SetBuild clears them.
void TToleranceForm::Forget()
{
    stop();
    shown_ = false;
    plan_.reset();
    result_.reset();
}

// Clears the former design's figures at once, then finds the plan and the ranking in a worker. Run
// stays disabled meanwhile, as a run needs the plan.
void TToleranceForm::SetBuild(TSharedBuild build, bool tapped)
{
    stop();
    shown_ = true;
    plan_.reset();
    result_.reset();
    table_->setRowCount(0);
    // With result_ just emptied, this blanks the yield, the notes and the charts.
    showResult();
    tapped_ = tapped;
    realisation_->setText(tapped ? QStringLiteral("Tapped bars, with the conductor loss of the unloaded Q")
                                 : QStringLiteral("Field-solved coupled lines, with the conductor loss of the unloaded Q"));
    runButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    showStatus(QStringLiteral("Finding the sensitivities..."));
    const TSimulationChoice choice{RealisationOf(tapped), false};
    start(
        [build, choice](TToleranceJob& job) {
            // The plan is stored before the sensitivities are sought, so if those throw it
            // survives: the table is then empty and the reason is shown, but Run is still enabled.
            job.plan = PlanTolerances(*build, choice);
            job.sensitivities = RankedByEffect(Sensitivities(*job.plan, &job.cancel));
        },
        [this](TToleranceJob& job) {
            // No plan means that planning itself failed; Run stays disabled and the failure's text
            // is all there is to show.
            if (!job.plan) {
                showStatus(job.failure);
                return;
            }
            // Must precede showSensitivities, which looks up the dimensions' names in plan_.
            plan_ = job.plan;
            showSensitivities(job.sensitivities);
            // On success the text is empty, which clears the "Finding" message.
            showStatus(job.failure);
            runButton_->setEnabled(true);
        });
}

// Freezes the plan and settings, sets the buttons for a run and starts the builds. The earlier
// result is blanked first, so a failed or cancelled run leaves no old figures standing.
void TToleranceForm::RunButtonClick()
{
    // Forget empties the plan without changing the button, so a click has to check for itself.
    if (!plan_)
        return;
    result_.reset();
    showResult();
    const TMonteCarloSettings settings = Settings();
    // Kept for TuningBasis, which describes the tuning ranges by the settings that produced them
    // rather than by what the inputs say at the end.
    ranSettings_ = settings;
    progress_->setRange(0, settings.Builds);
    progress_->setValue(0);
    runButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
    showStatus(QStringLiteral("Running %1 builds...").arg(settings.Builds));
    // The worker gets its own copy, because SetBuild or Forget may empty plan_ while the builds
    // are still running.
    const TTolerancePlan plan = *plan_;
    start(
        [plan, settings](TToleranceJob& job) {
            // The progress callback runs in the worker, so it just stores the count; the timer
            // carries it to the bar.
            job.result = RunMonteCarlo(
                plan, settings, [&job](int done, int) { job.done = done; }, &job.cancel);
        },
        [this](TToleranceJob& job) {
            runButton_->setEnabled(true);
            cancelButton_->setEnabled(false);
            // Empty if the run threw; showResult then leaves the results blank and the status
            // gives the reason.
            result_ = job.result;
            if (result_)
                progress_->setValue(result_->Completed);
            showStatus(job.failure);
            showResult();
            // Tuning ranges from part of the builds would be understated or missing, so they are
            // announced for a complete run alone.
            if (result_ && !result_->Cancelled)
                emit TuningFound({result_->TuningRangePf,
                                  TuningBasis(ranSettings_, result_->Completed, tapped_)},
                                 tapped_);
        });
}

// stop keeps the job's `done` from being called, so the buttons and the status that it would have
// set are restored here. The builds already made are dropped with the job.
void TToleranceForm::CancelButtonClick()
{
    stop();
    runButton_->setEnabled(plan_.has_value());
    cancelButton_->setEnabled(false);
    showStatus(QStringLiteral("Cancelled."));
}

// Hiding cancels nothing: work under way goes on, and its results are there when the window is
// shown again.
void TToleranceForm::CloseButtonClick() { hide(); }

// A plain QWidget, unlike a QDialog, does nothing on Esc by itself. Other keys go on to the base
// class.
void TToleranceForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CloseButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TToleranceForm::showStatus(const QString& text) { status_->setText(text); }

// Fills a row for each sensitivity in the order given, which SetBuild has already ranked. plan_
// must be set, and be the plan these were found from, since s.Dimension is an index into its
// Dimensions.
void TToleranceForm::showSensitivities(const std::vector<TSensitivity>& sensitivities)
{
    table_->setRowCount(static_cast<int>(sensitivities.size()));
    for (std::size_t row = 0; row < sensitivities.size(); ++row) {
        const TSensitivity& s = sensitivities[row];
        const TDimension& dimension = plan_->Dimensions[s.Dimension];
        const QString unit = dimension.InPicofarads() ? QStringLiteral(" pF") : QStringLiteral(" mm");
        // The cells must stand in the order of the Column enum and of the header labels set in the
        // constructor.
        const QString cells[ColumnCount] = {QString::fromStdString(dimension.Name), Format(dimension.Nominal) + unit,
                                            Fine(s.CentreMHz), Fine(s.BandwidthMHz), Fine(s.ReturnLossDb)};
        // The table takes ownership of the items and deletes those they replace.
        for (int column = 0; column < ColumnCount; ++column)
            table_->setItem(static_cast<int>(row), column, new QTableWidgetItem(cells[column]));
    }
}

// Writes the notes and charts from result_ and plan_, or blanks them all if either is empty, so
// callers reset result_ and call this to clear the display.
void TToleranceForm::showResult()
{
    if (!result_ || !plan_) {
        yield_->clear();
        worst_->clear();
        tuning_->clear();
        ShowEnvelope(envelope_, {});
        ShowHistogram(centreHistogram_, {}, QString());
        ShowHistogram(returnLossHistogram_, {}, QString());
        return;
    }
    const TMonteCarloResult& r = *result_;
    // Yield is a fraction, so 0.95 is written as 95.
    yield_->setText(QStringLiteral("Yield %1 % (%2 of %3 builds pass)%4")
                        .arg(Format(100 * r.Yield))
                        .arg(r.Passed)
                        .arg(r.Completed)
                        .arg(r.Cancelled ? QStringLiteral(", cancelled before the last") : QString()));
    int refused = 0;
    QString reason;
    // Counts the builds that have values but no solution; those without values are passed over.
    // The increment sits last in the test, so it happens for refused builds alone, and the body
    // runs for the first of them: three refusals give a count of 3 and the first one's reason.
    for (const TBuildResult& build : r.Builds)
        if (!build.Values.empty() && !build.Figures.Solved && refused++ == 0)
            reason = QString::fromStdString(build.Figures.Refusal);
    QString worst;
    // A negative index means there is no worst build. The index counts from 0 and the text from 1,
    // so index 0 is build number 1.
    if (r.Worst >= 0) {
        const TBuildFigures& f = r.Builds[r.Worst].Figures;
        worst = QStringLiteral("Worst build: number %1, centre %2 MHz, edges %3 to %4 MHz, return loss %5 dB.")
                    .arg(r.Worst + 1)
                    .arg(Format(f.Centre), Format(f.LowerEdge), Format(f.UpperEdge), Format(f.WorstReturnLoss));
    }
    // With one refusal the final arg fills %1 with the reason. With more, the count takes %1 first
    // and the same final arg then fills %2, the lowest place left.
    if (refused > 0)
        worst += (refused == 1 ? QStringLiteral(" 1 build cannot be built or has no band: %1")
                               : QStringLiteral(" %1 builds cannot be built or have no band; the first: %2").arg(refused))
                     .arg(reason);
    worst_->setText(worst);
    QStringList tuning;
    // Resonators are numbered from 1 in the text. at() throws if the plan has fewer capacitors
    // than the result has ranges, rather than reading past the end.
    for (std::size_t k = 0; k < r.TuningRangePf.size(); ++k)
        tuning << QString::fromStdString(
            TuningText(k + 1, plan_->CapacitorToFitPf.at(k), r.TuningRangePf[k], DecimalSeparator()));
    tuning_->setText(tuning.join(QLatin1Char('\n')));
    ShowEnvelope(envelope_, r.Envelope);
    ShowHistogram(centreHistogram_, r.Centre, QStringLiteral("Centre (MHz)"));
    ShowHistogram(returnLossHistogram_, r.ReturnLoss, QStringLiteral("Return loss (dB)"));
}
