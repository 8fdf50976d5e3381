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
// table. It keeps its own copy of the design, so it changes only when the
// results window hands it a new one. Close and Esc hide it.
//
// A choice beside Close, "Input and output: coupled lines / tapped",
// shows instead the tapped realisation (TappedTable.h): the n resonator
// bars, the gaps, each resonator's loading capacitance, the taps on
// resonators 1 and n, the section with the ports' leads, the limits of the
// bars and the taps; or why the design has none. The tapped design takes
// up to half a second to find: it is found only while that choice is
// shown, and kept for the design it was found for. "Export drawing..."
// beside Close writes the workshop drawing (Drawing.h) of the realisation
// shown, as SVG or PDF; it is disabled while the window gives a reason
// instead of bars.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "BarTable.h"
#include "ComblineData.h"
#include "Realisation.h"
#include "Drawing.h"
#include "TappedTable.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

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

class TBarsForm : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by `parent` (the results window).
    explicit TBarsForm(QWidget* parent = nullptr);

    // Synthesises the bars of a design after its run and shows them; a
    // design no bars can give shows the reason instead of the table.
    void SetDesign(const TComblineData& design);
    void CloseButtonClick();
    void ExportDrawingButtonClick();
    // The choice of input and output: the tapped realisation, or the
    // coupled lines.
    void ShowTapped(bool tapped);
    bool TappedShown() const;
    // How many times it has looked for a tapped design (TapDesign).
    int TappedSearches() const { return tappedSearches_; }

    const TComblineData& Design() const { return design_; }

    // The table's columns.
    enum Column { LineColumn, WidthColumn, GapColumn, EdgeColumn, CapacitanceColumn, PrintedWidthColumn,
                  SelfMissColumn, PrintedGapColumn, MutualMissColumn, ColumnCount };
    // The tapped table's columns.
    enum TappedColumn { TappedLineColumn, TappedWidthColumn, TappedGapColumn, TappedEdgeColumn,
                        TappedCapacitanceColumn, TapHeightColumn, TapFractionColumn, TappedColumnCount };

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    // A realisation found for the design shown, or why there is none.
    template <class Table>
    struct TFound {
        bool Made = false;
        std::optional<Table> Value;
        QString Refusal;
    };

    void showChoice();
    void showFound(const TBarLayout* layout, const QString& refusal, TFeed feed);
    void fillTable(const TBarTable& table);
    void fillTappedTable(const TTappedTable& table);
    void fillLimits(const TBarLayout& layout);

    TComblineData design_{};
    // What the refusals of either choice need of the other, found once.
    std::unique_ptr<TDesignBuild> build_;
    char separator_ = '.';  // the one the found tables were written in
    TFound<TBarTable> coupled_;
    TFound<TTappedTable> tapped_;
    int tappedSearches_ = 0;
    TCrossSectionView* section_;
    QTableWidget* table_;
    QTableWidget* tappedTable_;
    QRadioButton* coupledChoice_;
    QRadioButton* tappedChoice_;
    QLabel* total_;
    QLabel* limits_;
    QLabel* printedNote_;
    QLabel* refusal_;
    QPushButton* closeButton_;
    QPushButton* exportButton_;
};
