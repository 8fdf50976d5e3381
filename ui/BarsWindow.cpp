#include "BarsWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ErrorReport.h"
#include "FileDialogs.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"

namespace {

QString Format(double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

// A value beyond a practical limit carries a star and is shown in red;
// the line under the table says why.
const QString Mark = QStringLiteral(" *");

QString Fine(long double value) { return QString::fromStdString(FormatRealDecimals(value, 3, DecimalSeparator())); }

// Whether two finished runs show the same bars: the inputs and the
// network are all either realisation is made from, and the printed widths
// and gaps all the coupled table adds to them.
bool SameDesign(const TComblineData& a, const TComblineData& b)
{
    const auto same = [](const long double* x, const long double* y) { return std::equal(x, x + ArraySize, y); };
    return a.NumElements == b.NumElements && a.ResponseType == b.ResponseType && a.Ripple == b.Ripple &&
           a.Bandwidth == b.Bandwidth && a.CentreFreq == b.CentreFreq && a.LineLength == b.LineLength &&
           a.LineLengthMm == b.LineLengthMm && a.GPSpacing == b.GPSpacing && a.Dielectric == b.Dielectric &&
           a.Material == b.Material && same(a.G, b.G) && same(a.SelfCap, b.SelfCap) &&
           same(a.MutualCap, b.MutualCap) && same(a.Width, b.Width) && same(a.Spacing, b.Spacing);
}

// A table that shows its numbers and takes no edits.
QTableWidget* ReadOnlyTable(QWidget* parent, const char* name, const QStringList& headings, int rowHeight)
{
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    return table;
}

// A cell of a table: the name on the left, numbers on the right, a value
// beyond a practical limit starred in red.
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool marked = false)
{
    auto* item = new QTableWidgetItem(marked ? text + Mark : text);
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (marked)
        item->setForeground(QColor(190, 0, 0));
    table->setItem(row, column, item);
}

}  // namespace

TCrossSectionView::TCrossSectionView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrossSection"));
    setMinimumWidth(560);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TCrossSectionView::SetBars(const std::optional<TBarSection>& bars, TFeed feed)
{
    bars_ = bars;
    feed_ = feed;
    update();
}

void TCrossSectionView::paintEvent(QPaintEvent*)
{
    painted_ = {};
    if (!bars_)
        return;
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    const double text = fontMetrics().height() * 0.85;
    painted_ = PaintCrossSection(painter, area, *bars_, text, CrossSectionFit(area, *bars_, text), feed_);
}

TBarsForm::TBarsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BarsForm"));
    setWindowTitle(QStringLiteral("Bar Dimensions"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(WindowFont());

    section_ = new TCrossSectionView(this);

    const int rowHeight = fontMetrics().height() + 4;
    table_ = ReadOnlyTable(this, "BarTable",
                           {QStringLiteral("Line"), QStringLiteral("Width\n(mm)"), QStringLiteral("Gap to next\n(mm)"),
                            QStringLiteral("Left edge\n(mm)"), QStringLiteral("Loading C\n(pF)"),
                            QStringLiteral("Printed width\n(mm)"), QStringLiteral("Self C\nmiss (%)"),
                            QStringLiteral("Printed gap\n(mm)"), QStringLiteral("Mutual C\nmiss (%)")},
                           rowHeight);
    tappedTable_ = ReadOnlyTable(this, "TappedTable",
                                 {QStringLiteral("Line"), QStringLiteral("Width\n(mm)"),
                                  QStringLiteral("Gap to next\n(mm)"), QStringLiteral("Left edge\n(mm)"),
                                  QStringLiteral("Loading C\n(pF)"), QStringLiteral("Tap\n(mm from short)"),
                                  QStringLiteral("Tap\n(of bar length)")},
                                 rowHeight);

    const auto note = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    total_ = note("TotalWidth");
    limits_ = note("LimitNote");
    printedNote_ = note("PrintedNote");
    refusal_ = note("RefusalNote");

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton_, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));
    exportButton_ = new QPushButton(QStringLiteral("Export drawing..."), this);
    exportButton_->setObjectName(QStringLiteral("ExportDrawingButton"));
    connect(exportButton_, &QPushButton::clicked, this, Guarded([this] { ExportDrawingButtonClick(); }));

    // The choice of realisation on the Close button's row, left.
    auto* choiceLabel = new QLabel(QStringLiteral("Input and output:"), this);
    choiceLabel->setObjectName(QStringLiteral("FeedLabel"));
    coupledChoice_ = new QRadioButton(QStringLiteral("coupled lines"), this);
    coupledChoice_->setObjectName(QStringLiteral("CoupledChoice"));
    tappedChoice_ = new QRadioButton(QStringLiteral("tapped"), this);
    tappedChoice_->setObjectName(QStringLiteral("TappedChoice"));
    coupledChoice_->setChecked(true);
    auto* choice = new QButtonGroup(this);
    choice->addButton(coupledChoice_);
    choice->addButton(tappedChoice_);
    connect(tappedChoice_, &QRadioButton::toggled, this, Guarded([this] { showChoice(); }));
    // Tab goes from the choice to Export and Close, as they stand on the row.
    setTabOrder(coupledChoice_, tappedChoice_);
    setTabOrder(tappedChoice_, exportButton_);
    setTabOrder(exportButton_, closeButton_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choiceLabel);
    buttons->addWidget(coupledChoice_);
    buttons->addWidget(tappedChoice_);
    buttons->addStretch(1);
    buttons->addWidget(exportButton_);
    buttons->addWidget(closeButton_);
    auto* column = new QVBoxLayout(this);
    // The section keeps its height; the table takes what the window has left.
    section_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    section_->setFixedHeight(220);
    // Shown instead of the view and the table, at the top of the window.
    refusal_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont refusalFont = font();
    refusalFont.setPointSize(refusalFont.pointSize() + 2);
    refusal_->setFont(refusalFont);
    column->addWidget(section_);
    column->addWidget(refusal_, 1);
    column->addWidget(table_, 1);
    column->addWidget(tappedTable_, 1);
    column->addWidget(total_);
    column->addWidget(limits_);
    column->addWidget(printedNote_);
    column->addLayout(buttons);
    resize(900, 720);
}

void TBarsForm::SetDesign(const TComblineData& design)
{
    if (!SameDesign(design, design_) || separator_ != DecimalSeparator() || !build_) {
        coupled_ = {};
        tapped_ = {};
        build_ = std::make_unique<TDesignBuild>(design);
    }
    design_ = design;
    separator_ = DecimalSeparator();
    showChoice();
}

void TBarsForm::ShowTapped(bool tapped) { (tapped ? tappedChoice_ : coupledChoice_)->setChecked(true); }

bool TBarsForm::TappedShown() const { return tappedChoice_->isChecked(); }

// Finds the chosen realisation, unless it was found for this design, and
// shows it; a design the run completes is shown, not reported as an error.
void TBarsForm::showChoice()
{
    if (!TappedShown()) {
        if (!coupled_.Made) {
            coupled_.Made = true;
            try {
                coupled_.Value = MakeBarTable(design_, separator_);
            } catch (const DesignError& refusal) {
                coupled_.Refusal = QString::fromStdString(
                    BarsRefusal(refusal, design_.NumElements, separator_, CoupledBarsInstead(*build_, false)));
            }
        }
        showFound(coupled_.Value ? &*coupled_.Value : nullptr, coupled_.Refusal, TFeed::CoupledLines);
        if (coupled_.Value)
            fillTable(*coupled_.Value);
        return;
    }
    if (!tapped_.Made) {
        // Up to half a second for twenty resonators.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        tapped_.Made = true;
        ++tappedSearches_;
        try {
            tapped_.Value = MakeTappedTable(design_, build_->TappedDesign(), separator_);
        } catch (const DesignError& refusal) {
            tapped_.Refusal = QString::fromStdString(TappedRefusal(refusal, separator_, TappedBarsInstead(*build_)));
        }
    }
    showFound(tapped_.Value ? &*tapped_.Value : nullptr, tapped_.Refusal, TFeed::Tapped);
    if (tapped_.Value)
        fillTappedTable(*tapped_.Value);
}

// Shows the section and the table of the chosen realisation, or, with no
// layout, the reason there is none in their place.
void TBarsForm::showFound(const TBarLayout* layout, const QString& refusal, TFeed feed)
{
    const bool made = layout != nullptr;
    const bool tapped = feed == TFeed::Tapped;
    exportButton_->setEnabled(made);
    refusal_->setText(made ? QString() : refusal);
    refusal_->setVisible(!made);
    section_->setVisible(made);
    total_->setVisible(made);
    table_->setVisible(made && !tapped);
    tappedTable_->setVisible(made && tapped);
    section_->SetBars(layout ? std::optional<TBarSection>(layout->Bars) : std::nullopt, feed);
    if (!made) {
        table_->setRowCount(0);
        tappedTable_->setRowCount(0);
    }
    limits_->clear();
    printedNote_->clear();
    printedNote_->hide();
    if (layout)
        fillLimits(*layout);
    limits_->setVisible(!limits_->text().isEmpty());
}

void TBarsForm::fillLimits(const TBarLayout& layout)
{
    QStringList limits;
    for (const std::string& limit : layout.Limits)
        limits << Mark.trimmed() + QLatin1Char(' ') + QString::fromStdString(limit);  // "* Gap 0 would be ..."
    limits_->setText(limits.join(QLatin1Char('\n')));
}

void TBarsForm::fillTable(const TBarTable& t)
{
    const int n = t.NumElements;
    table_->setRowCount(n + 2);
    const auto set = [this](int row, int column, const QString& text, bool marked = false) {
        SetCell(table_, row, column, text, marked);
    };
    const bool compared = !t.PrintedSelfMiss.empty();
    for (int k = 0; k <= n + 1; ++k) {
        const std::size_t i = std::size_t(k);
        const bool resonator = k >= 1 && k <= n;
        const bool gapped = k <= n;
        const bool printedGap = k >= 1 && k < n;  // the results window prints the gaps between resonators
        set(k, LineColumn, QString::fromStdString(LineName(k, n)));
        set(k, WidthColumn, Format(t.Bars.Width[i]), t.NarrowWidth[i]);
        set(k, GapColumn, gapped ? Format(t.Bars.Gap[i]) : QString(), gapped && t.NarrowGap[i]);
        set(k, EdgeColumn, Format(t.LeftEdge[i]));
        set(k, CapacitanceColumn,
            resonator ? Fine(t.LoadingCapacitance) : QString());
        set(k, PrintedWidthColumn, resonator ? Format(static_cast<double>(design_.Width[k])) : QString());
        set(k, SelfMissColumn, resonator && compared ? Format(t.PrintedSelfMiss[i]) : QString());
        set(k, PrintedGapColumn, printedGap ? Format(static_cast<double>(design_.Spacing[k])) : QString());
        set(k, MutualMissColumn, printedGap && compared ? Format(t.PrintedMutualMiss[i]) : QString());
    }
    total_->setText(QStringLiteral("Total width, outer edge of the input line to outer edge of the output line: %1 mm")
                        .arg(Format(t.TotalWidth)));
    printedNote_->setText(QString::fromStdString(t.PrintedNote));
    printedNote_->setVisible(!printedNote_->text().isEmpty());
}

void TBarsForm::fillTappedTable(const TTappedTable& t)
{
    const int n = t.NumElements;
    tappedTable_->setRowCount(n);
    for (int row = 0; row < n; ++row) {
        const std::size_t i = std::size_t(row);
        const bool gapped = row + 1 < n;
        const auto set = [&](int column, const QString& text, bool marked = false) {
            SetCell(tappedTable_, row, column, text, marked);
        };
        set(TappedLineColumn, QString::fromStdString(LineName(row + 1, n)));
        set(TappedWidthColumn, Format(t.Bars.Width[i]), t.NarrowWidth[i]);
        set(TappedGapColumn, gapped ? Format(t.Bars.Gap[i]) : QString(), gapped && t.NarrowGap[i]);
        set(TappedEdgeColumn, Format(t.LeftEdge[i]));
        set(TappedCapacitanceColumn, Fine(t.Tapped.EndCapPf[i]));
        // Resonator 1 carries the input's tap, resonator n the output's.
        const bool input = row == 0;
        const bool output = row == n - 1;
        const bool impractical = (input && t.TapInImpractical) || (output && t.TapOutImpractical);
        const double tapMm = input ? t.Tapped.TapInMm : t.Tapped.TapOutMm;
        const double fraction = input ? t.TapInFraction : t.TapOutFraction;
        set(TapHeightColumn, input || output ? Format(tapMm) : QString(), impractical);
        set(TapFractionColumn, input || output ? Fine(fraction) : QString(), impractical);
    }
    total_->setText(QStringLiteral("Total width, outer edge of resonator 1 to outer edge of resonator %1: %2 mm")
                        .arg(n)
                        .arg(Format(t.TotalWidth)));
}

void TBarsForm::CloseButtonClick() { hide(); }

void TBarsForm::ExportDrawingButtonClick()
{
    const QString path = ChooseFileToSave(this, QStringLiteral("Export drawing"),
                                          {QStringLiteral("SVG drawing (*.svg)"), QStringLiteral("PDF drawing (*.pdf)")});
    if (path.isEmpty())
        return;
    // The tapped design already found for the table, not found again.
    if (TappedShown() && tapped_.Value)
        ExportDrawing(design_, tapped_.Value->Tapped, path);
    else if (!TappedShown() && coupled_.Value)
        ExportDrawing(design_, path);
}

void TBarsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
