// The "Tolerances" window, opened by the Bar Dimensions window's Tolerances
// button for the realisation it shows (coupled lines: the field-solved
// bars; tapped: the tapped bars), with the conductor loss of the unloaded Q.
//
// Its table ranks the dimensions by their effect: how far 0.01 mm (or
// 0.01 pF) moves the centre, the bandwidth and the worst in-band return
// loss (Sensitivities, Tolerance.h). Below it the workshop's tolerances,
// the distribution, the number of builds, the seed and the yield
// criterion; Run starts the Monte Carlo of the builds (RunMonteCarlo) and
// Cancel stops it. The results: the yield, the worst build, each
// resonator's tuning range ("C1 1.023 pF, tuning ±0.06 pF"), the envelope
// of |S21| and |S11| over the builds in the response window's chart
// style, and histograms of the centre and the worst return loss.
//
// The sensitivities and the builds are found off the window's thread (a
// QThread); a new design (a new Calculate) cancels both, and what they
// would have shown is dropped. Close and Esc hide the window.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ComblineData.h"
#include "CutList.h"
#include "Tolerance.h"

class QChart;
class QChartView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;
struct TToleranceJob;

class TToleranceForm : public QWidget {
    Q_OBJECT
public:
    explicit TToleranceForm(QWidget* parent = nullptr);
    ~TToleranceForm() override;

    // The design's build (its housing with it) and the realisation: starts
    // the sensitivities, cancelling whatever runs.
    void SetBuild(TSharedBuild build, bool tapped);
    // Whether it holds a design, of this realisation.
    bool Shows(bool tapped) const;
    // Cancels what runs and drops the design, for a new one not yet shown.
    void Forget();
    void RunButtonClick();
    void CancelButtonClick();
    void CloseButtonClick();

    // Whether sensitivities or builds are being found.
    bool Busy() const { return job_ != nullptr; }
    const std::optional<TMonteCarloResult>& Result() const { return result_; }
    // The settings the inputs give.
    TMonteCarloSettings Settings() const;

    enum Column { DimensionColumn, NominalColumn, CentreColumn, BandwidthColumn, ReturnLossColumn, ColumnCount };

signals:
    // A run ran to its end: each resonator's tuning range, pF either way,
    // and the builds it was found over (the settings the run started with;
    // a full stop in its numbers, as the cut list writes them).
    void TuningFound(const TCutListTuning& tuning, bool tapped);

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    // One piece of work off the window's thread; `done` runs on the
    // window's thread if the work is still the current one, uncancelled.
    void start(const std::function<void(struct TToleranceJob&)>& work,
               const std::function<void(struct TToleranceJob&)>& done);
    // Cancels the current work and drops what it would show.
    void stop();
    void showSensitivities(const std::vector<TSensitivity>& sensitivities);
    void showResult();
    void showStatus(const QString& text);

    bool tapped_ = false;
    bool shown_ = false;
    std::optional<TTolerancePlan> plan_;
    std::optional<TMonteCarloResult> result_;
    TMonteCarloSettings ranSettings_;  // of the run shown or running
    std::shared_ptr<TToleranceJob> job_;
    // Every thread not yet finished, cancelled ones included: the window
    // waits for them when it goes.
    std::vector<std::pair<QThread*, std::shared_ptr<TToleranceJob>>> running_;

    QLabel* realisation_;
    QTableWidget* table_;
    QDoubleSpinBox* widthGap_;
    QDoubleSpinBox* lineLength_;
    QDoubleSpinBox* tap_;
    QDoubleSpinBox* capacitor_;
    QDoubleSpinBox* groundPlane_;
    QComboBox* distribution_;
    QSpinBox* builds_;
    QSpinBox* seed_;
    QDoubleSpinBox* returnLossMargin_;
    QDoubleSpinBox* edgeMargin_;
    QPushButton* runButton_;
    QPushButton* cancelButton_;
    QPushButton* closeButton_;
    QProgressBar* progress_;
    QLabel* status_;
    QLabel* yield_;
    QLabel* worst_;
    QLabel* tuning_;
    QChart* envelope_;
    QChart* centreHistogram_;
    QChart* returnLossHistogram_;
};
