// The "Frequency Response" window: the simulated response of the last
// design that ran to its end, opened from the results window.
//
// It plots |S21| and |S11| in dB over f0 +- 1.5 x the bandwidth (the
// lossless coupled-line network of Response.h, 1001 frequencies), marks
// the requested band edges, shows the measured pass band beside the
// requested one, and reads out the frequency and both values under the
// mouse. It keeps its own copy of the design, so it changes only when a
// new calculation succeeds (RefreshResponseWindow) or the results window
// opens it again. Close hides it.
#pragma once

#include <QWidget>
#include <optional>

#include "ComblineData.h"
#include "Response.h"

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;

// Opens the window (created on first use) showing the design.
void ShowResponseWindow(const TComblineData& design);

// Refreshes the window with a new design if it is open; does nothing otherwise.
void RefreshResponseWindow(const TComblineData& design);

// The window, once created (objectName "ResponseForm").
class TResponseForm;
TResponseForm* ResponseForm();

class TResponseForm : public QWidget {
    Q_OBJECT
public:
    explicit TResponseForm(QWidget* parent = nullptr);

    // Simulates the design, replots it and refills the figures.
    void SetDesign(const TComblineData& design);
    // Fills the readout for the frequency under the mouse; an empty
    // optional (the mouse left the plot) clears it.
    void ShowCursorAt(std::optional<double> frequencyMHz);
    void CloseButtonClick();

    const TComblineData& Design() const { return design_; }
    QChart* Chart() const { return chart_; }

    // The number of frequencies of the plotted sweep.
    static constexpr int SweepPoints = 1001;

private:
    void buildFigures(class QGridLayout* grid);
    void plot(const TFrequencyWindow& window, const std::vector<TResponsePoint>& points);
    void fillFigures(const TResponseFigures& figures);

    TComblineData design_{};
    std::optional<TResponseNetwork> network_;
    QChart* chart_;
    QChartView* view_;
    QLineSeries* s21_;
    QLineSeries* s11_;
    QLineSeries* lowerMarker_;
    QLineSeries* upperMarker_;
    QLabel* readout_;
    QLabel* levelNote_;
    QPushButton* closeButton_;
};
