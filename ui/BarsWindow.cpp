#include "BarsWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ErrorReport.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"

namespace {

QString Format(double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

// A value beyond a practical limit carries a star and is shown in red;
// the line under the table says why.
const QString Mark = QStringLiteral(" *");

}  // namespace

TCrossSectionView::TCrossSectionView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrossSection"));
    setMinimumWidth(560);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TCrossSectionView::SetBars(const std::optional<TBarSection>& bars)
{
    bars_ = bars;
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
    painted_ = PaintCrossSection(painter, area, *bars_, text, CrossSectionFit(area, *bars_, text));
}

TBarsForm::TBarsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BarsForm"));
    setWindowTitle(QStringLiteral("Bar Dimensions"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(WindowFont());

    section_ = new TCrossSectionView(this);

    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("BarTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Width\n(mm)"),
                                       QStringLiteral("Gap to next\n(mm)"), QStringLiteral("Left edge\n(mm)"),
                                       QStringLiteral("Loading C\n(pF)"), QStringLiteral("Printed width\n(mm)"),
                                       QStringLiteral("Self C\nmiss (%)"), QStringLiteral("Printed gap\n(mm)"),
                                       QStringLiteral("Mutual C\nmiss (%)")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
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
    column->addWidget(total_);
    column->addWidget(limits_);
    column->addWidget(printedNote_);
    column->addLayout(buttons);
    resize(900, 720);
}

void TBarsForm::SetDesign(const TComblineData& design)
{
    design_ = design;
    std::optional<TBarTable> table;
    try {
        table = MakeBarTable(design_, DecimalSeparator());
    } catch (const DesignError& refusal) {
        // A design the run completes is shown, not reported as an error.
        refusal_->setText(QString::fromStdString(BarsRefusal(refusal, design.NumElements, DecimalSeparator())));
    }
    refusal_->setVisible(!table);
    for (QWidget* part : {static_cast<QWidget*>(section_), static_cast<QWidget*>(table_),
                          static_cast<QWidget*>(total_)})
        part->setVisible(table.has_value());
    section_->SetBars(table ? std::optional<TBarSection>(table->Bars) : std::nullopt);
    if (table) {
        fillTable(*table);
    } else {
        table_->setRowCount(0);
        limits_->clear();
        printedNote_->clear();
    }
    limits_->setVisible(!limits_->text().isEmpty());
    printedNote_->setVisible(!printedNote_->text().isEmpty());
}

void TBarsForm::fillTable(const TBarTable& t)
{
    const int n = t.NumElements;
    table_->setRowCount(n + 2);
    const auto set = [this](int row, int column, const QString& text, bool marked = false) {
        auto* item = new QTableWidgetItem(marked ? text + Mark : text);
        item->setTextAlignment(column == LineColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (marked)
            item->setForeground(QColor(190, 0, 0));
        table_->setItem(row, column, item);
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
            resonator ? QString::fromStdString(FormatRealDecimals(t.LoadingCapacitance, 3, DecimalSeparator())) : QString());
        set(k, PrintedWidthColumn, resonator ? Format(static_cast<double>(design_.Width[k])) : QString());
        set(k, SelfMissColumn, resonator && compared ? Format(t.PrintedSelfMiss[i]) : QString());
        set(k, PrintedGapColumn, printedGap ? Format(static_cast<double>(design_.Spacing[k])) : QString());
        set(k, MutualMissColumn, printedGap && compared ? Format(t.PrintedMutualMiss[i]) : QString());
    }
    total_->setText(QStringLiteral("Total width, outer edge of the input line to outer edge of the output line: %1 mm")
                        .arg(Format(t.TotalWidth)));
    QStringList limits;
    for (const std::string& limit : t.Limits)
        limits << Mark.trimmed() + QLatin1Char(' ') + QString::fromStdString(limit);  // "* Gap 0 would be ..."
    limits_->setText(limits.join(QLatin1Char('\n')));
    printedNote_->setText(QString::fromStdString(t.PrintedNote));
}

void TBarsForm::CloseButtonClick() { hide(); }

void TBarsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseButtonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
