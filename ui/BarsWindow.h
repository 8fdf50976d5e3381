// The "Bar Dimensions" window: the bars a workshop cuts for the last design
// that ran to its end, opened by the results window's Bars button.
//
// It shows the field-solved cross-section to scale (Drawing.h) and a table
// of every line -- the input line, the resonators, the output line -- with
// its field-solved width, the gap to the next line, the position of its
// left edge, the exact loading capacitance of each resonator, and beside
// the printed closed-form widths and gaps how far their capacitances miss
// the network's (BarTable.h). The lines under the table name the practical
// limits the bars cross; a design no bars can give says so instead of a
// table. It shows the build the results window hands it (Realisation.h),
// so it changes only when that window hands it a new one; a banner at its
// top says when that design is older than the inputs. Close and Esc hide
// it and hand activation back (ChildWindow.h). The table shown can be
// selected and copied (Ctrl+A, Ctrl+C) as tab-separated rows with a header.
//
// A choice beside Close, "Input and output: coupled lines / tapped",
// shows instead the tapped realisation (TappedTable.h): the n resonator
// bars, the gaps, each resonator's loading capacitance, the taps on
// resonators 1 and n, the section with the ports' leads, the limits of the
// bars and the taps, and a line naming any search of the tapped design
// that did not settle; or why the design has none. The choice is the
// results window's one choice of realisation (RealisationChoice.h): tapped
// is the tapped bars, coupled lines any other. Either table is found on a
// worker thread (the tapped design takes up to a tenth of a second), only
// while its choice is shown, and kept with the build; meanwhile a busy line
// stands in its place and every control answers. "Export drawing..."
// beside Close writes the workshop drawing (Drawing.h) of the realisation
// shown, as SVG or PDF, with the tuning range of the Tolerances window's
// last run of it (ShowTuning); it is disabled while the window gives a reason
// instead of bars. "Export openEMS model..." beside the choice writes the
// 3-D model of the realisation shown (OpenEmsScript.h), disabled likewise.
//
// The bars stand in their housing (Housing.h): a row above the buttons
// holds the end wall's clearance beyond the open ends, the side walls'
// beyond the outer lines and the feed pins' diameter, in mm (by default
// b, 2b and 1.27 mm), and names the housing's inner length, width and
// height. Both tables give, beside each resonator's loading capacitance
// (its resonating capacitance, all it needs), the capacitor to fit: that
// less what its open end's fringe field already gives. A change of the
// housing finds the realisation shown again.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "BarTable.h"
#include "ChildWindow.h"
#include "ComblineData.h"
#include "CutList.h"
#include "Realisation.h"
#include "Drawing.h"
#include "Realisation.h"
#include "TappedTable.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TRealisationChoice;

// Paints the cross-section of the bars it is given, fitted to its size.
class TCrossSectionView : public QWidget {
    Q_OBJECT
public:
    explicit TCrossSectionView(QWidget* parent = nullptr);
    // No bars: an empty view.
    void SetBars(const std::optional<TBarSection>& bars, TFeed feed = TFeed::CoupledLines);
    // The scale of the last paint, in pixels per mm, and how many dimension
    // texts it had no room for.
    double UnitsPerMm() const { return painted_.UnitsPerMm; }
    int TextsLeftOut() const { return painted_.TextsLeftOut; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    std::optional<TBarSection> bars_;
    TFeed feed_ = TFeed::CoupledLines;
    TViewPainted painted_;
};

// A table found for a build, or why there is none.
template <class Table>
struct TFoundTable {
    bool Made = false;
    std::optional<Table> Value;
    QString Refusal;
};

class TBarsForm : public TChildWindow {
    Q_OBJECT
public:
    // A window of its own, owned by `parent` (the results window), showing
    // the realisation `choice` holds (the results window's).
    explicit TBarsForm(TRealisationChoice* choice, QWidget* parent = nullptr);

    // Shows the bars of a build (finding them on a worker thread unless
    // found for it already); a design no bars can give shows the reason
    // instead of the table.
    void SetBuild(TSharedBuild build);
    // Whether the design shown is older than the inputs: a banner says so.
    void SetOutOfDate(bool outOfDate);
    void CloseButtonClick();
    void ExportDrawingButtonClick();
    // Opens the Tolerances window (ToleranceWindow.h) of the realisation
    // shown; a new design cancels what it runs.
    void ToleranceButtonClick();
    class TToleranceForm* ToleranceForm() const { return toleranceForm_; }
    // Writes the openEMS model (OpenEmsScript.h) of the realisation shown.
    void ExportOpenEmsButtonClick();
    // The choice of input and output: the tapped realisation, or the
    // coupled lines.
    void ShowTapped(bool tapped);
    bool TappedShown() const;
    // The table of the choice shown is still being found.
    bool Busy() const;
    // How many times it has looked for a tapped design.
    int TappedSearches() const { return tappedSearches_; }
    // The rows of the table shown that are selected, tab-separated, under
    // the table's headings; empty when none is.
    QString CopiedText() const;
    void CopyToClipboard();

    const TComblineData& Design() const;
    // The housing the bars are shown in: the build's. Edited in the window,
    // a housing that can be built is handed to the results window
    // (HousingChosen), which makes the build again in it.
    THousing Housing() const;

signals:
    void HousingChosen(const THousing& housing);

public:

    // The table's columns.
    enum Column { LineColumn, WidthColumn, GapColumn, EdgeColumn, CapacitanceColumn, PrintedWidthColumn,
                  SelfMissColumn, PrintedGapColumn, MutualMissColumn, CapacitorToFitColumn, TuningColumn, ColumnCount };
    // The tapped table's columns.
    enum TappedColumn { TappedLineColumn, TappedWidthColumn, TappedGapColumn, TappedEdgeColumn,
                        TappedCapacitanceColumn, TapHeightColumn, TapFractionColumn, TappedCapacitorToFitColumn,
                        TappedTuningColumn, TappedColumnCount };
    // Each resonator's tuning range (pF either way) that the Tolerances
    // window's last run found, shown in the tuning column of the
    // realisation it was found for, and on its drawing, until the design
    // changes.
    void ShowTuning(const TCutListTuning& tuning, bool tapped);
    // The range held for `build`'s tapped bars or field-solved coupled
    // lines: empty for any other build, or when none was found.
    TCutListTuning HeldTuning(const TSharedBuild& build, bool tapped) const;

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    template <class Table, class Find>
    bool found(TFoundTable<Table>& table, bool& pending, Find find);
    void showChoice();
    void showBusy(bool tapped);
    void showFound(const TBarLayout* layout, const QString& refusal, TFeed feed);
    void fillTable(const TBarTable& table);
    void fillTappedTable(const TTappedTable& table);
    void fillLimits(const TBarLayout& layout);
    void housingEdited();
    void showHousing(const THousingSize* size, const std::string& note);
    void followChoice(std::size_t realisation);
    void chooseFeed();
    QTableWidget* shownTable() const;

    TSharedBuild build_;
    TRealisationChoice* choice_;
    char separator_ = '.';  // the one the found tables were written in
    // Counts the builds and separators shown, so a result found for an
    // earlier one is dropped.
    unsigned generation_ = 0;
    TFoundTable<TBarTable> coupled_;
    TFoundTable<TTappedTable> tapped_;
    bool coupledPending_ = false;
    bool tappedPending_ = false;
    int tappedSearches_ = 0;
    // The tuning ranges held, and the build they were found for.
    TCutListTuning coupledTuning_;
    TCutListTuning tappedTuning_;
    std::weak_ptr<const TDesignBuild> tuningBuild_;
    TCrossSectionView* section_;
    QTableWidget* table_;
    QTableWidget* tappedTable_;
    QRadioButton* coupledChoice_;
    QRadioButton* tappedChoice_;
    QLabel* total_;
    QLabel* limits_;
    QLabel* printedNote_;
    QLabel* settleNote_;  // under the tapped table: which searches of the tapped design did not settle
    QLabel* refusal_;
    QLabel* outOfDateNote_;
    class QLineEdit* endClearance_;
    class QLineEdit* sideClearance_;
    class QLineEdit* pinDiameter_;
    QLabel* housingSize_;
    QLabel* busy_;
    QPushButton* closeButton_;
    QPushButton* exportButton_;
    QPushButton* toleranceButton_;
    class TToleranceForm* toleranceForm_ = nullptr;
    QPushButton* openEmsButton_;
};
