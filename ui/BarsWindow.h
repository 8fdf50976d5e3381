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
#pragma once

#include <QWidget>
#include <optional>

#include "BarTable.h"
#include "ComblineData.h"
#include "Drawing.h"

class QLabel;
class QPushButton;
class QTableWidget;

// Paints the cross-section of the bars it is given, fitted to its size.
class TCrossSectionView : public QWidget {
    Q_OBJECT
public:
    explicit TCrossSectionView(QWidget* parent = nullptr);
    // No bars: an empty view.
    void SetBars(const std::optional<TBarSection>& bars);
    // The scale of the last paint, in pixels per mm, and how many dimension
    // texts it had no room for.
    double UnitsPerMm() const { return painted_.UnitsPerMm; }
    int TextsLeftOut() const { return painted_.TextsLeftOut; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    std::optional<TBarSection> bars_;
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

    const TComblineData& Design() const { return design_; }

    // The table's columns.
    enum Column { LineColumn, WidthColumn, GapColumn, EdgeColumn, CapacitanceColumn, PrintedWidthColumn,
                  SelfMissColumn, PrintedGapColumn, MutualMissColumn, ColumnCount };

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    void fillTable(const TBarTable& table);

    TComblineData design_{};
    TCrossSectionView* section_;
    QTableWidget* table_;
    QLabel* total_;
    QLabel* limits_;
    QLabel* printedNote_;
    QLabel* refusal_;
    QPushButton* closeButton_;
};
