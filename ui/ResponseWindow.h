// The "Frequency Response" window: the simulated response of the last
// design that ran to its end, owned and opened by the results window.
//
// It plots |S21| and |S11| in dB and the group delay of S21 in ns (the
// coupled-line network of Response.h) for the realisation chosen in it
// (Realisation.h: as designed, or the bars that will be cut), with the
// conductor loss of the design's unloaded Q unless "Lossless" is ticked.
// It marks the requested band edges (dashed) and the measured ones (on the
// pass-band level), shows the measured figures beside the requested ones,
// and reads out the response under the mouse. The plot is explored with
// the mouse (wheel: zoom about the pointer; drag: pan; right-button drag:
// zoom to the rectangle; double click or Home: back to the view chosen)
// and three views (f0 +- 1.5 bandwidths, the pass band, the wide span up to
// the first spurious band); every span is sampled afresh at full
// resolution. Where a design cannot be simulated, built or labelled, the
// window shows a plain notice in place of the plot and the figures.
//
// It shows the build the results window hands it (Realisation.h), so it
// changes only when that window hands it a new one (a successful Calculate
// while it is visible, or the Response button); a banner at its top says
// when that design is older than the inputs. Its list of realisations is
// the results window's one choice (RealisationChoice.h). A realisation
// whose bars are not yet found is found on a worker thread, a busy line in
// place of the plot meanwhile, every control answering. Close, Esc and the
// title-bar close hide it and hand activation back to the window that was
// active when it opened (ChildWindow.h).
#pragma once

#include <QRectF>
#include <QWidget>
#include <QList>
#include <QPointF>
#include <optional>
#include <utility>
#include <vector>

#include "ChildWindow.h"
#include "ComblineData.h"
#include "Realisation.h"
#include "Response.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineSeries;
class QPushButton;
class QScatterSeries;
class QStackedWidget;
class TRealisationChoice;

// What the plot shows: a span of frequencies (MHz) and of dB.
struct TPlotRange {
    double First = 0;
    double Last = 0;
    double Bottom = 0;
    double Top = 0;
};

// The runs of a curve between its points of no value (y NaN: a point the
// simulation could not solve, a delay where S21 vanishes), each run
// non-empty but for a curve with no point at all: one empty run.
std::vector<QList<QPointF>> RunsBetweenGaps(const QList<QPointF>& points);

// A curve of the plot that breaks where it has no value: QLineSeries draws
// one unbroken line through all its points, so each run between the gaps
// is a series (the first one the curve's own, found by its name).
struct TBrokenCurve {
    QLineSeries* First = nullptr;
    std::vector<QLineSeries*> Rest;  // owned by the chart
    void Show(const std::vector<QList<QPointF>>& runs);
};

class TResponseForm : public TChildWindow {
    Q_OBJECT
public:
    // A window of its own even with a parent (which destroys it), showing
    // the realisation `choice` holds (the results window's).
    explicit TResponseForm(TRealisationChoice* choice, QWidget* parent = nullptr);

    // The views, in the order of the view list.
    enum class TView { Default, PassBand, Wide };

    // Shows the build, bringing the window back when it is minimised or
    // behind others; remembers the window active before it, if it was
    // hidden, to hand activation back to when it hides.
    void Open(TSharedBuild build);
    // Whether the design shown is older than the inputs: a banner says so.
    void SetOutOfDate(bool outOfDate);
    // Simulates the build's design, replots it and refills the figures; a
    // design it cannot simulate or build gets the notice. Never throws.
    void SetBuild(TSharedBuild build);
    // Fills the readout for the frequency under the mouse; an empty
    // optional (the mouse left the plot) clears it.
    void ShowCursorAt(std::optional<double> frequencyMHz);
    void CloseButtonClick();

    void SelectView(TView view);
    // The chosen view's span again (double click, Home).
    void ResetView();
    // Zooms by `factor` (below 1 zooms in) about a point of the plot
    // (frequency, dB); pans by a difference of frequency and dB; zooms to a
    // rectangle (frequencies x, dB y). Each resamples the visible span.
    void ZoomAbout(QPointF value, double factor);
    void PanBy(double frequencyMHz, double dB);
    void ZoomTo(const QRectF& values);

    const TComblineData& Design() const { return design_; }
    // The realisation and the losses chosen in the window.
    TSimulationChoice Choice() const;
    QChart* Chart() const { return chart_; }
    TPlotRange Visible() const { return visible_; }
    // The notice shown in place of the plot, empty while the plot shows.
    QString Notice() const;
    // The realisation chosen is still being found.
    bool Busy() const;

    // The fewest frequencies of a plotted sweep; a span much wider than
    // the band gets more, so the band keeps its resolution.
    static constexpr int SweepPoints = 1001;

private:
    void buildFigures(QGridLayout* grid, QWidget* page);
    double widestSpan() const;
    void rebuild();
    void showNotice(const QString& text);
    TPlotRange viewRange(TView view) const;
    void plot(const TPlotRange& range);
    void fillFigures(const TResponseFigures& figures);
    void prepare(std::size_t realisation);
    void followChoice(std::size_t realisation);

    TRealisationChoice* choice_;
    TComblineData design_{};
    TSharedBuild build_;
    std::pair<TSharedBuild, std::size_t> pending_;  // the array found on a worker thread
    std::optional<TResponseNetwork> network_;
    TResponseFigures figures_{};
    TView view_ = TView::Default;
    TPlotRange visible_{};

    QComboBox* realisationList_;
    QComboBox* viewList_;
    QCheckBox* losslessCheck_;
    QStackedWidget* pages_;
    QLabel* notice_;
    QLabel* outOfDateNote_;
    QLabel* busy_;
    QChart* chart_;
    QChartView* chartView_;
    QLineSeries* s21_;
    QLineSeries* s11_;
    QLineSeries* delay_;
    // Each curve as runs between the points it has no value at: its first
    // run in the series above, the others in series of their own.
    TBrokenCurve s21Runs_;
    TBrokenCurve s11Runs_;
    TBrokenCurve delayRuns_;
    QLineSeries* lowerMarker_;
    QLineSeries* upperMarker_;
    QScatterSeries* measuredEdges_;
    QLabel* readout_;
    QLabel* levelNote_;
    QLabel* lossNote_;
    QLabel* realisationNote_;
    QPushButton* closeButton_;
};
