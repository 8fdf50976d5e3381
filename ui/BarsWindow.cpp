/*
 * Shows one design's bars as a cross-section and a table, for coupled or tapped feeding. SetBuild
 * takes the design's build, and the tables worked out from it are kept until another build or
 * decimal separator arrives. Nearly every change ends in showChoice, which either fills the
 * widgets from a kept table or puts up the busy line and starts a search on a worker thread, whose
 * result leads back to showChoice. A generation number, raised with each new build, tells late
 * results from current ones. The radio buttons and the shared choice object set each other, so
 * each direction has to stop the echo of the other. Exports, tolerances and tuning ranges work
 * from the same build as the table.
 */
#include "BarsWindow.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Background.h"
#include "ErrorReport.h"
#include "Exports.h"
#include "FileDialogs.h"
#include "FileReplace.h"
#include "Layout.h"
#include "ToleranceWindow.h"
#include "NumberText.h"
#include "RealisationChoice.h"
#include "Regional.h"

namespace {


// A value beyond a practical limit carries a star and is shown in red;
// the line under the table says why.
const QString Mark = QStringLiteral(" *");


// A tuning range either way: "±0.05".
QString RangeText(double rangePf) { return QStringLiteral("\u00b1") + Format(rangePf); }

// A table that shows its numbers and takes no edits.
QTableWidget* ReadOnlyTable(QWidget* parent, const char* name, const QStringList& headings, int rowHeight)
{
    // Starts with no rows; fillTable and fillTappedTable set the row count when there is something
    // to show.
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected, to be copied.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows added later take this height, so it can be set while the table is still empty.
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    return table;
}

// A cell of a table: the name on the left, numbers on the right, a value
// beyond a practical limit starred in red.
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool marked = false)
{
    // The star is part of the cell's text, not just a decoration, so it goes along when the row is
    // copied: 0.05 becomes "0.05 *".
    auto* item = new QTableWidgetItem(marked ? text + Mark : text);
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (marked)
        item->setForeground(QColor(190, 0, 0));
    // The table takes ownership of the item and deletes the one it replaces, so a refill leaks
    // nothing.
    table->setItem(row, column, item);
}

// A table as it is found on a worker thread: made by `make`, or the
// refusal `why` words; every exception is caught.
template <class Table, class Make, class Why>
TFoundTable<Table> FoundTable(Make make, Why why)
{
    TFoundTable<Table> found;
    // Made means that the search has ended, not that it succeeded. A refused design is Made too,
    // with an empty Value and a Refusal, and so is not searched again each time it is shown.
    found.Made = true;
    try {
        found.Value = make();
    } catch (const DesignError& refusal) {
        found.Refusal = QString::fromStdString(why(refusal));
    } catch (...) {
        // Turned into text here, on the worker, because only the result travels back to the
        // window.
        found.Refusal = MessageOf(std::current_exception());
    }
    return found;
}

// The two tables of a build; everything but the build and the separator is local.
TFoundTable<TBarTable> FindBarTable(const TDesignBuild& build, char separator)
{
    // Both lambdas capture by reference, which holds because FoundTable runs them before it
    // returns.
    return FoundTable<TBarTable>([&] { return MakeBarTable(build, separator); },
                                 [&](const DesignError& refusal) {
                                     // CoupledBarsInstead is called only on a refusal, so a design
                                     // that can be built does not pay for the advice.
                                     return BarsRefusal(refusal, build.Design().NumElements, separator,
                                                        CoupledBarsInstead(build));
                                 });
}

TFoundTable<TTappedTable> FindTappedTable(const TDesignBuild& build, char separator)
{
    return FoundTable<TTappedTable>([&] { return MakeTappedTable(build, separator); },
                                    [&](const DesignError& refusal) {
                                        return TappedRefusal(refusal, separator, TappedBarsInstead(build));
                                    });
}

// A table's cell text, or nothing for an empty cell.
QString CellText(const QTableWidget* table, int row, int column)
{
    // item() is null for a cell that was never set.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

TCrossSectionView::TCrossSectionView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrossSection"));
    setMinimumWidth(560);
    // With the next line, Qt fills the view with the base colour before paintEvent, so an empty
    // view needs no painting of its own.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// Keeps its own copy of the bars, so the table they came from may be replaced. update() only
// queues a repaint; until it runs, painted_ still belongs to the former bars.
void TCrossSectionView::SetBars(const std::optional<TBarSection>& bars, TFeed feed)
{
    bars_ = bars;
    feed_ = feed;
    update();
}

void TCrossSectionView::paintEvent(QPaintEvent*)
{
    // Reset before the early return, or a view without bars would go on reporting the drawing
    // before.
    painted_ = {};
    if (!bars_)
        return;
    QPainter painter(this);
    // A margin of 6 pixels all round: a view of 560 by 220 leaves 548 by 208 to draw in.
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    const double text = fontMetrics().height() * 0.85;
    // The fit must be worked out from the same area, bars and text height that are passed to the
    // painter, or the drawing would not fill the area it was scaled for.
    painted_ = PaintCrossSection(painter, area, *bars_, text, CrossSectionFit(area, *bars_, text), feed_);
}

// The shared choice is read during construction to set the radio buttons, so it must not be null.
// Child widgets belong to the window; the column layout at the end sets their places, not the
// order they are made in.
TBarsForm::TBarsForm(TRealisationChoice* choice, QWidget* parent) : TChildWindow(parent, Qt::Window), choice_(choice)
{
    setObjectName(QStringLiteral("BarsForm"));
    setWindowTitle(QStringLiteral("Bar Dimensions"));
    setFont(WindowFont());

    section_ = new TCrossSectionView(this);

    const int rowHeight = fontMetrics().height() + 4;
    // The headings stand in the order in which fillTable writes its columns; the two must be
    // changed together. The line breaks keep the columns narrow, and CopiedText turns them into
    // spaces.
    table_ = ReadOnlyTable(this, "BarTable",
                           {QStringLiteral("Line"), QStringLiteral("Width\n(mm)"), QStringLiteral("Gap to next\n(mm)"),
                            QStringLiteral("Left edge\n(mm)"), QStringLiteral("Loading C\n(pF)"),
                            QStringLiteral("Printed width\n(mm)"), QStringLiteral("Self C\nmiss (%)"),
                            QStringLiteral("Printed gap\n(mm)"), QStringLiteral("Mutual C\nmiss (%)"),
                            QStringLiteral("C to fit\n(pF)"), QStringLiteral("Tuning\n(\u00b1 pF)")},
                           rowHeight);
    // The same pairing of headings and columns holds here with fillTappedTable.
    tappedTable_ = ReadOnlyTable(this, "TappedTable",
                                 {QStringLiteral("Line"), QStringLiteral("Width\n(mm)"),
                                  QStringLiteral("Gap to next\n(mm)"), QStringLiteral("Left edge\n(mm)"),
                                  QStringLiteral("Loading C\n(pF)"), QStringLiteral("Tap\n(mm from short)"),
                                  QStringLiteral("Tap\n(of bar length)"), QStringLiteral("C to fit\n(pF)"),
                                  QStringLiteral("Tuning\n(\u00b1 pF)")},
                                 rowHeight);

    const auto note = [this](const char* name) { return NoteLabel(this, name); };
    total_ = note("TotalWidth");
    limits_ = note("LimitNote");
    printedNote_ = note("PrintedNote");
    refusal_ = note("RefusalNote");
    busy_ = note("BusyNote");
    settleNote_ = note("SettleNote");

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton_, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));
    exportButton_ = new QPushButton(QStringLiteral("Export drawing..."), this);
    exportButton_->setObjectName(QStringLiteral("ExportDrawingButton"));
    connect(exportButton_, &QPushButton::clicked, this, Guarded([this] { ExportDrawingButtonClick(); }));

    toleranceButton_ = new QPushButton(QStringLiteral("Tolerances..."), this);
    toleranceButton_->setObjectName(QStringLiteral("ToleranceButton"));
    connect(toleranceButton_, &QPushButton::clicked, this, Guarded([this] { ToleranceButtonClick(); }));

    // Beside the choice, where the row had room: nothing else moves.
    openEmsButton_ = new QPushButton(QStringLiteral("Export openEMS model..."), this);
    openEmsButton_->setObjectName(QStringLiteral("ExportOpenEmsButton"));
    connect(openEmsButton_, &QPushButton::clicked, this, Guarded([this] { ExportOpenEmsButtonClick(); }));

    // The choice of realisation on the Close button's row, left.
    auto* choiceLabel = new QLabel(QStringLiteral("Input and output:"), this);
    choiceLabel->setObjectName(QStringLiteral("FeedLabel"));
    coupledChoice_ = new QRadioButton(QStringLiteral("coupled lines"), this);
    coupledChoice_->setObjectName(QStringLiteral("CoupledChoice"));
    tappedChoice_ = new QRadioButton(QStringLiteral("tapped"), this);
    tappedChoice_->setObjectName(QStringLiteral("TappedChoice"));
    (choice_->Realisation() == TappedRealisation ? tappedChoice_ : coupledChoice_)->setChecked(true);
    // The group is exclusive: checking one button unchecks the other, so tappedChoice_ alone tells
    // which realisation is shown.
    auto* feeds = new QButtonGroup(this);
    feeds->addButton(coupledChoice_);
    feeds->addButton(tappedChoice_);
    // Connected after the first button is checked, so that setting it does not start a search
    // during construction. One button is enough, since tappedChoice_ toggles whichever way the
    // choice goes.
    connect(tappedChoice_, &QRadioButton::toggled, this, Guarded([this] { chooseFeed(); }));
    connect(choice_, &TRealisationChoice::Changed, this, [this](std::size_t r) { followChoice(r); });
    auto* copy = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
    copy->setObjectName(QStringLiteral("CopyShortcut"));
    connect(copy, &QShortcut::activated, this, Guarded([this] { CopyToClipboard(); }));
    // The shown table is looked up at each key press, so the shortcut follows the choice of
    // realisation.
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    selectAll->setObjectName(QStringLiteral("SelectAllShortcut"));
    connect(selectAll, &QShortcut::activated, this, [this] { shownTable()->selectAll(); });
    // Tab goes from the choice to Export and Close, as they stand on the row.
    setTabOrder(coupledChoice_, tappedChoice_);
    setTabOrder(tappedChoice_, openEmsButton_);
    setTabOrder(openEmsButton_, toleranceButton_);
    setTabOrder(toleranceButton_, exportButton_);
    setTabOrder(exportButton_, closeButton_);

    // The housing's row, above the buttons.
    const auto housingEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) + 12);
        // editingFinished comes on Enter and also when the field loses focus, changed or not;
        // housingEdited therefore compares before it asks for a new build.
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this] { housingEdited(); }));
        return edit;
    };
    endClearance_ = housingEdit("EndClearanceEdit");
    sideClearance_ = housingEdit("SideClearanceEdit");
    pinDiameter_ = housingEdit("PinDiameterEdit");
    housingSize_ = note("HousingNote");
    auto* housingRow = new QHBoxLayout;
    // Appends a label and its field to the row, so the order of the calls below is the order on
    // screen. The buddy lets a mnemonic in the label lead to the field.
    const auto caption = [this, housingRow](const char* name, const QString& text, QLineEdit* edit) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(edit);
        housingRow->addWidget(label);
        housingRow->addWidget(edit);
    };
    caption("EndClearanceLabel", QStringLiteral("End wall clearance (mm)"), endClearance_);
    caption("SideClearanceLabel", QStringLiteral("Side wall clearance (mm)"), sideClearance_);
    caption("PinDiameterLabel", QStringLiteral("Feed pin diameter (mm)"), pinDiameter_);
    housingRow->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choiceLabel);
    buttons->addWidget(coupledChoice_);
    buttons->addWidget(tappedChoice_);
    buttons->addWidget(openEmsButton_);
    buttons->addStretch(1);
    buttons->addWidget(toleranceButton_);
    buttons->addWidget(exportButton_);
    buttons->addWidget(closeButton_);
    auto* column = new QVBoxLayout(this);
    // The section keeps its height; the table takes what the window has left.
    section_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    section_->setFixedHeight(220);
    // Shown instead of the view and the table, at the top of the window.
    refusal_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Needs a window font sized in points: Qt reports a point size of -1 for one sized in pixels.
    QFont refusalFont = font();
    refusalFont.setPointSize(refusalFont.pointSize() + 2);
    refusal_->setFont(refusalFont);
    outOfDateNote_ = note("OutOfDateNote");
    SetUpOutOfDateBanner(outOfDateNote_);
    column->addWidget(outOfDateNote_);
    column->addWidget(section_);
    // The refusal, the busy line and the two tables all stretch. Hidden widgets take no room in a
    // layout, and showBusy and showFound leave one of the four visible, which then gets all the
    // spare height.
    column->addWidget(refusal_, 1);
    busy_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    busy_->setFont(refusalFont);
    busy_->hide();
    column->addWidget(busy_, 1);
    column->addWidget(table_, 1);
    column->addWidget(tappedTable_, 1);
    column->addWidget(settleNote_);
    column->addWidget(total_);
    column->addWidget(limits_);
    column->addWidget(printedNote_);
    column->addLayout(housingRow);
    column->addWidget(housingSize_);
    column->addLayout(buttons);
    resize(900, 720);
}

void TBarsForm::SetBuild(TSharedBuild build)
{
    // Builds are compared by pointer, so a new build of an equal design also counts as new. The
    // separator matters because the tables were made with it and their texts may contain it.
    if (build != build_ || separator_ != DecimalSeparator()) {
        // Disowns searches still running: one started under generation 3 finds 4 when it ends and
        // is dropped. Clearing the pending flags as well lets the new build start its own search
        // without waiting for the old one.
        ++generation_;
        coupled_ = {};
        tapped_ = {};
        coupledPending_ = tappedPending_ = false;
    }
    build_ = std::move(build);
    separator_ = DecimalSeparator();
    // A visible tolerance window follows the build at once. A hidden one is only told to forget;
    // ToleranceButtonClick hands it the build if it does not show the chosen realisation when it
    // is next opened.
    if (toleranceForm_ && toleranceForm_->isVisible())
        toleranceForm_->SetBuild(build_, TappedShown());
    else if (toleranceForm_)
        toleranceForm_->Forget();
    // Done whether or not this window is visible, so handing over a build may start a search for a
    // hidden window.
    showChoice();
}

void TBarsForm::ToleranceButtonClick()
{
    // Made on first use and then kept, so TuningFound is connected once. As a child of this window
    // it is destroyed with it.
    if (!toleranceForm_) {
        toleranceForm_ = new TToleranceForm(this);
        connect(toleranceForm_, &TToleranceForm::TuningFound, this, &TBarsForm::ShowTuning);
    }
    if (!toleranceForm_->Shows(TappedShown()))
        toleranceForm_->SetBuild(build_, TappedShown());
    BringToFront(toleranceForm_);
}

void TBarsForm::SetOutOfDate(bool outOfDate) { outOfDateNote_->setVisible(outOfDate); }

THousing TBarsForm::Housing() const
{
    // Without a build, Design() gives the blank record, and the default housing is worked out from
    // that record's spacing.
    return build_ ? build_->Housing() : DefaultHousing(static_cast<double>(Design().GPSpacing));
}

// A housing whose three numbers are positive is chosen (the results window
// makes the design's build again in it and hands it back); otherwise the
// note says what is wanted and the bars stay in the housing they were found in.
void TBarsForm::housingEdited()
{
    THousing housing{};
    // The two arrays run in parallel. Text that is no number leaves 0 in its field, so the one
    // check below turns away both unreadable and non-positive entries.
    double* fields[] = {&housing.EndClearanceMm, &housing.SideClearanceMm, &housing.PinDiameterMm};
    QLineEdit* edits[] = {endClearance_, sideClearance_, pinDiameter_};
    for (int i = 0; i < 3; ++i) {
        try {
            *fields[i] = static_cast<double>(TextToReal(edits[i]->text().toStdString(), DecimalSeparator()));
        } catch (const EConvertError&) {
            *fields[i] = 0;
        }
    }
    if (!IsBuildableHousing(housing)) {
        housingSize_->setText(QStringLiteral("The clearances and the pin diameter must be positive numbers of mm; "
                                             "the bars are shown in the housing before."));
        return;
    }
    // Leaving a field unchanged also lands here. An equal housing needs no new build, but
    // showChoice still rewrites the fields and the note, which removes a complaint left by an
    // earlier wrong entry.
    const THousing shown = Housing();
    if (shown.EndClearanceMm == housing.EndClearanceMm && shown.SideClearanceMm == housing.SideClearanceMm &&
        shown.PinDiameterMm == housing.PinDiameterMm)
        return showChoice();
    emit HousingChosen(housing);
}

// Without a size the note takes its place, saying in words what the line would otherwise give in
// numbers.
void TBarsForm::showHousing(const THousingSize* size, const std::string& note)
{
    const THousing housing = Housing();
    // A field with the keyboard focus is left alone, since a search may end while the user is
    // typing in it.
    if (!endClearance_->hasFocus())
        endClearance_->setText(Format(housing.EndClearanceMm));
    if (!sideClearance_->hasFocus())
        sideClearance_->setText(Format(housing.SideClearanceMm));
    if (!pinDiameter_->hasFocus())
        pinDiameter_->setText(Format(housing.PinDiameterMm));
    housingSize_->setText(size ? QStringLiteral("Housing inside: %1 mm long (short-circuit wall to end wall), %2 mm "
                                                "wide, %3 mm high")
                                     .arg(Format(size->InnerLengthMm), Format(size->InnerWidthMm),
                                          Format(size->InnerHeightMm))
                               : QString::fromStdString(note));
}

const TComblineData& TBarsForm::Design() const
{
    // Static because a reference is returned: it has to outlive the call. With a build, the
    // reference is good only while that build is held.
    static const TComblineData none{};
    return build_ ? build_->Design() : none;
}

// Goes through the radio buttons, so a real change runs chooseFeed just as a click does; setting
// the button already checked does nothing.
void TBarsForm::ShowTapped(bool tapped) { (tapped ? tappedChoice_ : coupledChoice_)->setChecked(true); }

bool TBarsForm::TappedShown() const { return tappedChoice_->isChecked(); }

// Speaks only for the realisation shown. A search still running for the other one, or for a former
// build, does not count.
bool TBarsForm::Busy() const { return TappedShown() ? tappedPending_ : coupledPending_; }

// The radio buttons set the shared choice: tapped is the tapped bars;
// coupled lines leave a coupled-line realisation as it is and make the
// tapped one the field-solved bars, which the coupled table shows.
void TBarsForm::chooseFeed()
{
    // Choose may come back through followChoice, which finds the buttons already agreeing and
    // returns; this is what keeps the two from calling each other in circles.
    if (TappedShown())
        choice_->Choose(TappedRealisation);
    else if (choice_->Realisation() == TappedRealisation)
        choice_->Choose(FieldSolvedRealisation);
    showChoice();
}

void TBarsForm::followChoice(std::size_t realisation)
{
    const bool tapped = realisation == TappedRealisation;
    // A change from one coupled-line realisation to another stops here, since this window has a
    // single table for them.
    if (tapped == TappedShown())
        return;
    // tappedChoice_ is the button whose toggling runs chooseFeed. Silenced, it follows the shared
    // choice without writing back to it, and without reaching showChoice when the window is
    // hidden.
    const QSignalBlocker quiet(tappedChoice_);
    ShowTapped(tapped);
    if (isVisible())
        showChoice();
}

// True once `table` is found for the build shown; otherwise starts finding
// it on a worker thread (once), and shows it when it comes unless the
// build or the separator changed meanwhile.
template <class Table, class Find>
bool TBarsForm::found(TFoundTable<Table>& table, bool& pending, Find find)
{
    if (table.Made)
        return true;
    // showChoice may run many times during a search, on an edited field or a switch back and
    // forth; the flag keeps it to one search for each table.
    if (!pending) {
        pending = true;
        // The worker gets its own share of the build and copies of the rest, so SetBuild may
        // replace the members while it runs.
        const TSharedBuild build = build_;
        const char separator = separator_;
        const unsigned generation = generation_;
        // `table` and `pending` are captured by reference and written long after this call has
        // returned. They must therefore be members of this window, never locals of the caller; if
        // the window goes first, the result is dropped and they are not touched.
        RunInBackground(
            this, [build, separator, find] { return find(*build, separator); },
            [this, &table, &pending, generation](TFoundTable<Table> result) {
                // Leaves `pending` alone as well: by now the flag may belong to the search for the
                // newer build, and clearing it would let a second one start.
                if (generation != generation_)
                    return;
                table = std::move(result);
                pending = false;
                // Asks what is chosen now instead of showing this table: if the user has switched
                // meanwhile, the result is just kept for later.
                showChoice();
            });
    }
    return false;
}

// Shows the chosen realisation once it is found for the build shown; a
// design the run completes is shown, not reported as an error.
void TBarsForm::showChoice()
{
    if (!build_)
        return;
    if (!TappedShown()) {
        if (!found(coupled_, coupledPending_, FindBarTable))
            return showBusy(false);
        // showFound comes first because it clears the notes and sets what is visible; fillTable
        // then writes the printed note, which would be lost the other way round.
        showFound(coupled_.Value ? &*coupled_.Value : nullptr, coupled_.Refusal, TFeed::CoupledLines);
        if (coupled_.Value)
            fillTable(*coupled_.Value);
        return;
    }
    // Counts the tapped searches started. It has to be tested before found(), which sets the
    // pending flag.
    if (!tapped_.Made && !tappedPending_)
        ++tappedSearches_;
    if (!found(tapped_, tappedPending_, FindTappedTable))
        return showBusy(true);
    showFound(tapped_.Value ? &*tapped_.Value : nullptr, tapped_.Refusal, TFeed::Tapped);
    if (tapped_.Value)
        fillTappedTable(*tapped_.Value);
}

// While a table is found: the busy line in place of the view and the
// tables; Close, Esc and the choice still answer.
void TBarsForm::showBusy(bool tapped)
{
    busy_->setText(tapped ? QStringLiteral("Finding the tapped bars\u2026")
                          : QStringLiteral("Finding the field-solved bars\u2026"));
    busy_->show();
    exportButton_->setEnabled(false);
    // The housing fields are not in this list and can be edited during the search.
    for (QWidget* hidden : std::initializer_list<QWidget*>{refusal_, section_, total_, table_, tappedTable_, limits_,
                                                          printedNote_})
        hidden->hide();
}

// Shows the section and the table of the chosen realisation, or, with no
// layout, the reason there is none in their place.
void TBarsForm::showFound(const TBarLayout* layout, const QString& refusal, TFeed feed)
{
    // A null layout stands for a refusal; callers pass a pointer into the kept table otherwise.
    const bool made = layout != nullptr;
    const bool tapped = feed == TFeed::Tapped;
    busy_->hide();
    exportButton_->setEnabled(made);
    toleranceButton_->setEnabled(made);
    openEmsButton_->setEnabled(made);
    refusal_->setText(made ? QString() : refusal);
    refusal_->setVisible(!made);
    section_->setVisible(made);
    total_->setVisible(made);
    table_->setVisible(made && !tapped);
    tappedTable_->setVisible(made && tapped);
    // The bars are copied into the view; on a refusal the view is emptied, so it keeps no bars of
    // an earlier design.
    section_->SetBars(layout ? std::optional<TBarSection>(layout->Bars) : std::nullopt, feed);
    // Rows of an earlier design would otherwise stay behind in the hidden tables.
    if (!made) {
        table_->setRowCount(0);
        tappedTable_->setRowCount(0);
    }
    // The notes start empty each time, and only what applies to this layout is filled in again, by
    // fillLimits here and by the caller afterwards.
    limits_->clear();
    printedNote_->clear();
    printedNote_->hide();
    settleNote_->clear();
    settleNote_->hide();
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
    // The input and output lines are bars of their own here, in rows 0 and n + 1. For n = 3 there
    // are 5 rows: resonators in rows 1 to 3, gaps in rows 0 to 3, and printed gaps to compare in
    // rows 1 and 2.
    const int n = t.NumElements;
    // Empty unless ranges were found for this very build; the check of its size against n below
    // then leaves the tuning column blank. Its first entry is resonator 1, hence the index i - 1.
    const TCutListTuning tuning = HeldTuning(build_, false);
    table_->setRowCount(n + 2);
    const auto set = [this](int row, int column, const QString& text, bool marked = false) {
        SetCell(table_, row, column, text, marked);
    };
    // The misses are empty when there was nothing to compare, so this has to be known before they
    // are indexed.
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
        set(k, PrintedWidthColumn, resonator ? Format(static_cast<double>(Design().Width[k])) : QString());
        set(k, SelfMissColumn, resonator && compared ? Format(t.PrintedSelfMiss[i]) : QString());
        set(k, PrintedGapColumn, printedGap ? Format(static_cast<double>(Design().Spacing[k])) : QString());
        set(k, MutualMissColumn, printedGap && compared ? Format(t.PrintedMutualMiss[i]) : QString());
        set(k, CapacitorToFitColumn, !t.CapacitorToFitPf.empty() ? Fine(t.CapacitorToFitPf[i]) : QString());
        set(k, TuningColumn, resonator && tuning.RangePf.size() == std::size_t(n) ? RangeText(tuning.RangePf[i - 1]) : QString());
    }
    // The housing's size is shown only when the capacitors to fit were found; otherwise the
    // table's note is shown in its place.
    showHousing(t.CapacitorToFitPf.empty() ? nullptr : &t.HousingSize, t.HousingNote);
    total_->setText(QStringLiteral("Total width, outer edge of the input line to outer edge of the output line: %1 mm")
                        .arg(Format(t.TotalWidth)));
    printedNote_->setText(QString::fromStdString(t.PrintedNote));
    printedNote_->setVisible(!printedNote_->text().isEmpty());
}

void TBarsForm::fillTappedTable(const TTappedTable& t)
{
    // Tapping needs no separate input and output lines, so row 0 is resonator 1. For n = 3 the
    // rows are 0 to 2, with gaps in rows 0 and 1, and the tuning ranges are indexed by the row
    // itself.
    const int n = t.NumElements;
    const TCutListTuning tuning = HeldTuning(build_, true);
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
        // With n = 1 the same row is input and output; the input's tap is then the one shown,
        // starred if either tap is impractical.
        const bool output = row == n - 1;
        const bool impractical = (input && t.TapInImpractical) || (output && t.TapOutImpractical);
        // Rows between the ends also get the output's value here, but their tap cells are left
        // blank below.
        const double tapMm = input ? t.Tapped.TapInMm : t.Tapped.TapOutMm;
        const double fraction = input ? t.TapInFraction : t.TapOutFraction;
        set(TapHeightColumn, input || output ? Format(tapMm) : QString(), impractical);
        set(TapFractionColumn, input || output ? Fine(fraction) : QString(), impractical);
        set(TappedCapacitorToFitColumn, Fine(t.CapacitorToFitPf[i]));
        set(TappedTuningColumn, tuning.RangePf.size() == std::size_t(n) ? RangeText(tuning.RangePf[i]) : QString());
    }
    showHousing(&t.HousingSize, {});
    total_->setText(QStringLiteral("Total width, outer edge of resonator 1 to outer edge of resonator %1: %2 mm")
                        .arg(n)
                        .arg(Format(t.TotalWidth)));
    settleNote_->setText(QString::fromStdString(t.SettleNote));
    settleNote_->setVisible(!t.SettleNote.empty());
}

void TBarsForm::ShowTuning(const TCutListTuning& tuning, bool tapped)
{
    // Ranges of another build are dropped for both realisations before the new ones are stored, so
    // the two kept sets belong to one build. On the same build, coupled and tapped ranges stand
    // side by side.
    if (tuningBuild_.lock() != build_)
        coupledTuning_ = tappedTuning_ = {};
    // Held weakly: remembering which build the ranges belong to does not keep that build alive.
    tuningBuild_ = build_;
    (tapped ? tappedTuning_ : coupledTuning_) = tuning;
    if (tapped == TappedShown())
        showChoice();
}

TCutListTuning TBarsForm::HeldTuning(const TSharedBuild& build, bool tapped) const
{
    // The test for null is needed: once the remembered build is gone, lock() gives null, which
    // would match a null build and return ranges that belong to nothing.
    if (!build || tuningBuild_.lock() != build)
        return {};
    return tapped ? tappedTuning_ : coupledTuning_;
}

void TBarsForm::CloseButtonClick() { HideAndHandBack(); }

void TBarsForm::ExportDrawingButtonClick()
{
    const QString path = ChooseFileToSave(this, QStringLiteral("Export drawing"),
                                          {QStringLiteral("SVG drawing (*.svg)"), QStringLiteral("PDF drawing (*.pdf)")});
    // The build and the tables are read after the dialog, so the drawing is of what the window
    // holds once the file is chosen. If the table shown is not found yet, or was refused, no
    // drawing is made.
    if (path.isEmpty() || !build_)
        return;
    // The build keeps what the table shown was made from: nothing is found again.
    if (TappedShown() && tapped_.Value)
        ExportDrawing(*build_, path, TFeed::Tapped, HeldTuning(build_, true));
    else if (!TappedShown() && coupled_.Value)
        ExportDrawing(*build_, path, TFeed::CoupledLines, HeldTuning(build_, false));
}

// Goes by the radio buttons, not by visibility: during a search or after a refusal this table is
// hidden.
QTableWidget* TBarsForm::shownTable() const { return TappedShown() ? tappedTable_ : table_; }

QString TBarsForm::CopiedText() const
{
    const QTableWidget* table = shownTable();
    // Visible within the window, whether or not the window itself is on screen. During a search or
    // after a refusal nothing is copied.
    if (!table->isVisibleTo(this))
        return {};
    // Tabs between cells and a line break after each row, the form spreadsheets take when pasting.
    const auto row = [](QStringList cells) { return cells.join(QLatin1Char('\t')) + QLatin1Char('\n'); };
    QString copied;
    for (int r = 0; r < table->rowCount(); ++r) {
        bool selected = false;
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            // One selected cell is enough to take the whole row. Empty cells are still added
            // below, so the columns stay in line with the headings.
            selected = selected || (item && item->isSelected());
            cells << CellText(table, r, c);
        }
        if (selected)
            copied += row(cells);
    }
    // Without a selected row there is no text at all, not a lone line of headings.
    if (copied.isEmpty())
        return {};
    QStringList headings;
    // "Width\n(mm)" becomes "Width (mm)"; a line break left in would split the heading line when
    // pasted.
    for (int c = 0; c < table->columnCount(); ++c)
        headings << table->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
    return row(headings) + copied;
}

void TBarsForm::CopyToClipboard()
{
    const QString copied = CopiedText();
    // With nothing to copy, the clipboard keeps what it had.
    if (!copied.isEmpty())
        QGuiApplication::clipboard()->setText(copied);
}

void TBarsForm::ExportOpenEmsButtonClick()
{
    const QString path = ChooseFileToSave(this, QStringLiteral("Export openEMS model"),
                                          {QStringLiteral("openEMS model (*.py)")});
    if (path.isEmpty() || !build_)
        return;
    // The script carries the program's prediction of the realisation
    // shown, simulated from the build whose bars the table shows.
    const TBoxRealisation realisation = TappedShown() ? TBoxRealisation::Tapped : TBoxRealisation::CoupledLines;
    // Called directly in the click, not through RunInBackground, so the window does not answer
    // until the script is made.
    const std::string script = OpenEmsScriptOf(*build_, realisation);
    // The length is passed along, so the bytes are taken as they are and not cut at a zero byte.
    ReplaceFile(path, QByteArray(script.data(), static_cast<qsizetype>(script.size())));
}

void TBarsForm::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes, in the same way as the button. The key gets here only when the
    // focused widget has not used it itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
