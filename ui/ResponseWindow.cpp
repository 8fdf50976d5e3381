#include "ResponseWindow.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ErrorReport.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"

namespace {

QPointer<TResponseForm> theWindow;

QString Format(double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

// Lowest dB shown: deep enough for a 20-resonator skirt to read as a
// skirt, not so deep that the pass band's tenths of a dB flatten out.
constexpr double FloorDb = -100.0;

// A step of 1, 2 or 5 times a power of ten that divides the span into at
// most `most` intervals.
double NiceStep(double span, int most)
{
    const double raw = span / most;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return factor * power;
    return 10.0 * power;
}

// An axis whose tick labels are the program's number texts: QValueAxis
// formats with printf and the C locale, which would ignore the user's
// decimal separator.
void SetTicks(QCategoryAxis* axis, double first, double last, double step)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(first);
    axis->setRange(first, last);
    const double start = std::ceil(first / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        const double value = start + i * step;
        if (value > last + 1e-9 * std::fabs(step))
            break;
        // A label stands at the end of its category; -0 must not show as a sign.
        axis->append(Format(std::fabs(value) < 1e-9 * step ? 0.0 : value), value);
    }
}

// The level's return loss: a lossless two-port that loses L dB reflects
// 1 - 10^(-L/10) of the power.
double ReturnLossAtLevel(double level) { return -10.0 * std::log10(1.0 - std::pow(10.0, -level / 10.0)); }

// Hands mouse moves over the plot area to the window's readout.
class TResponseChartView : public QChartView {
public:
    TResponseChartView(QChart* chart, TResponseForm* form) : QChartView(chart), form_(form)
    {
        setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPointF position = event->position();
        if (chart()->plotArea().contains(position))
            form_->ShowCursorAt(chart()->mapToValue(position).x());
        else
            form_->ShowCursorAt(std::nullopt);
        QChartView::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        form_->ShowCursorAt(std::nullopt);
        QChartView::leaveEvent(event);
    }

private:
    TResponseForm* form_;
};

QLineSeries* NewSeries(QChart* chart, const QString& name, const QString& title, const QPen& pen)
{
    auto* series = new QLineSeries(chart);
    series->setObjectName(name);
    series->setName(title);
    series->setPen(pen);
    chart->addSeries(series);
    return series;
}

// The rows of the figures block: caption, the two value labels' names, unit.
struct TFigureRow {
    const char* caption;
    const char* requested;
    const char* measured;
    const char* unit;
};
constexpr TFigureRow FigureRows[] = {
    {"Centre frequency", "RequestedCentre", "MeasuredCentre", "MHz"},
    {"Lower band edge", "RequestedLower", "MeasuredLower", "MHz"},
    {"Upper band edge", "RequestedUpper", "MeasuredUpper", "MHz"},
    {"Bandwidth", "RequestedWidth", "MeasuredWidth", "MHz"},
    {"Worst in-band loss", "RequestedLoss", "MeasuredLoss", "dB"},
    {"Worst in-band return loss", "RequestedReturnLoss", "MeasuredReturnLoss", "dB"},
    {"Loss at centre frequency", "RequestedCentreLoss", "MeasuredCentreLoss", "dB"},
};

}  // namespace

TResponseForm* ResponseForm() { return theWindow; }

void ShowResponseWindow(const TComblineData& design)
{
    if (!theWindow) {
        theWindow = new TResponseForm;
        // A top-level window without a parent: destroyed when the event
        // loop ends, before the application object goes.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete theWindow; });
    }
    theWindow->SetDesign(design);
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
}

void RefreshResponseWindow(const TComblineData& design)
{
    if (theWindow && theWindow->isVisible())
        theWindow->SetDesign(design);
}

TResponseForm::TResponseForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResponseForm"));
    setWindowTitle(QStringLiteral("Frequency Response"));
    setFont(WindowFont());

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("ResponseChart"));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    s21_ = NewSeries(chart_, QStringLiteral("S21Series"), QStringLiteral("|S21|"), QPen(QColor(0, 70, 170), 2));
    s11_ = NewSeries(chart_, QStringLiteral("S11Series"), QStringLiteral("|S11|"), QPen(QColor(200, 60, 0), 1.5));
    QPen markerPen(QColor(90, 90, 90), 1, Qt::DashLine);
    lowerMarker_ = NewSeries(chart_, QStringLiteral("LowerEdgeMarker"), QStringLiteral("Requested band edges"), markerPen);
    upperMarker_ = NewSeries(chart_, QStringLiteral("UpperEdgeMarker"), QStringLiteral("Upper edge"), markerPen);

    auto* frequencyAxis = new QCategoryAxis;
    frequencyAxis->setObjectName(QStringLiteral("FrequencyAxis"));
    frequencyAxis->setTitleText(QStringLiteral("Frequency (MHz)"));
    frequencyAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    auto* dbAxis = new QCategoryAxis;
    dbAxis->setObjectName(QStringLiteral("DbAxis"));
    dbAxis->setTitleText(QStringLiteral("dB"));
    dbAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->addAxis(frequencyAxis, Qt::AlignBottom);
    chart_->addAxis(dbAxis, Qt::AlignLeft);
    for (QLineSeries* series : {s21_, s11_, lowerMarker_, upperMarker_}) {
        series->attachAxis(frequencyAxis);
        series->attachAxis(dbAxis);
    }
    chart_->legend()->markers(upperMarker_).front()->setVisible(false);

    view_ = new TResponseChartView(chart_, this);
    view_->setObjectName(QStringLiteral("ResponseChartView"));
    view_->setMinimumSize(560, 400);

    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("CursorReadout"));
    readout_->setMinimumWidth(420);

    auto* grid = new QGridLayout;
    buildFigures(grid);
    levelNote_ = new QLabel(this);
    levelNote_->setObjectName(QStringLiteral("LevelNote"));
    levelNote_->setWordWrap(true);

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    connect(closeButton_, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));

    auto* side = new QVBoxLayout;
    side->addLayout(grid);
    side->addSpacing(8);
    side->addWidget(levelNote_);
    side->addStretch(1);
    side->addWidget(closeButton_, 0, Qt::AlignRight);

    auto* plotColumn = new QVBoxLayout;
    plotColumn->addWidget(view_, 1);
    plotColumn->addWidget(readout_);

    auto* top = new QHBoxLayout(this);
    top->addLayout(plotColumn, 1);
    top->addLayout(side);
    resize(980, 560);
}

void TResponseForm::buildFigures(QGridLayout* grid)
{
    grid->setHorizontalSpacing(12);
    auto* requested = new QLabel(QStringLiteral("Requested"), this);
    auto* measured = new QLabel(QStringLiteral("Measured"), this);
    grid->addWidget(requested, 0, 1, Qt::AlignRight);
    grid->addWidget(measured, 0, 2, Qt::AlignRight);
    int row = 1;
    for (const TFigureRow& figure : FigureRows) {
        grid->addWidget(new QLabel(QString::fromLatin1(figure.caption), this), row, 0);
        for (int column : {1, 2}) {
            auto* value = new QLabel(this);
            value->setObjectName(QString::fromLatin1(column == 1 ? figure.requested : figure.measured));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, row, column);
        }
        grid->addWidget(new QLabel(QString::fromLatin1(figure.unit), this), row, 3);
        ++row;
    }
}

void TResponseForm::SetDesign(const TComblineData& design)
{
    // The network first: a record it cannot describe leaves the window as it was.
    TResponseNetwork network(design);
    design_ = design;
    network_.emplace(network);
    const TFrequencyWindow window = ResponseWindowRange(design_);
    plot(window, SweepResponse(*network_, window.First, window.Last, SweepPoints));
    fillFigures(MeasureResponse(design_, *network_));
    ShowCursorAt(std::nullopt);
}

void TResponseForm::plot(const TFrequencyWindow& window, const std::vector<TResponsePoint>& points)
{
    QList<QPointF> s21;
    QList<QPointF> s11;
    s21.reserve(static_cast<qsizetype>(points.size()));
    s11.reserve(static_cast<qsizetype>(points.size()));
    double lowest = 0.0;
    for (const TResponsePoint& point : points) {
        // Clipped a little below the axis so a deep null leaves the plot
        // area instead of stretching the line over thousands of dB.
        s21.append({point.Frequency, std::max(point.S21dB, FloorDb - 10.0)});
        s11.append({point.Frequency, std::max(point.S11dB, FloorDb - 10.0)});
        lowest = std::min(lowest, point.S21dB);
    }
    s21_->replace(s21);
    s11_->replace(s11);

    // The dB axis reaches down to the deepest |S21| in whole tens, at least
    // 20 dB and at most to the floor.
    const double bottom = std::clamp(std::floor(lowest / 10.0) * 10.0, FloorDb, -20.0);
    const double top = 2.0;
    auto* frequencyAxis = static_cast<QCategoryAxis*>(chart_->axes(Qt::Horizontal).front());
    auto* dbAxis = static_cast<QCategoryAxis*>(chart_->axes(Qt::Vertical).front());
    SetTicks(frequencyAxis, window.First, window.Last, NiceStep(window.Last - window.First, 8));
    SetTicks(dbAxis, bottom, top, NiceStep(top - bottom, 10));
    dbAxis->setRange(bottom, top);

    const double lower = static_cast<double>(design_.LowerFreq);
    const double upper = static_cast<double>(design_.UpperFreq);
    lowerMarker_->replace(QList<QPointF>{{lower, bottom}, {lower, top}});
    upperMarker_->replace(QList<QPointF>{{upper, bottom}, {upper, top}});
}

void TResponseForm::fillFigures(const TResponseFigures& figures)
{
    const auto set = [this](const char* name, const QString& text) {
        findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
    };
    set("RequestedCentre", Format(static_cast<double>(design_.CentreFreq)));
    set("RequestedLower", Format(static_cast<double>(design_.LowerFreq)));
    set("RequestedUpper", Format(static_cast<double>(design_.UpperFreq)));
    set("RequestedWidth", Format(static_cast<double>(design_.Bandwidth)));
    set("RequestedLoss", Format(figures.Level));
    set("RequestedReturnLoss", Format(ReturnLossAtLevel(figures.Level)));
    set("RequestedCentreLoss", Format(0.0));
    set("MeasuredCentreLoss", Format(figures.CentreLoss));

    const QString none = QStringLiteral("none");
    set("MeasuredCentre", figures.Found ? Format(figures.Centre) : none);
    set("MeasuredLower", figures.Found ? Format(figures.LowerEdge) : none);
    set("MeasuredUpper", figures.Found ? Format(figures.UpperEdge) : none);
    set("MeasuredWidth", figures.Found ? Format(figures.Width) : none);
    set("MeasuredLoss", figures.Found ? Format(figures.WorstLoss) : none);
    set("MeasuredReturnLoss", figures.Found ? Format(figures.WorstReturnLoss) : none);

    const QString level = Format(figures.Level);
    levelNote_->setText(figures.Found
                            ? QStringLiteral("Pass band measured where the loss is at most %1 dB.").arg(level)
                            : QStringLiteral("No pass band at %1 dB within the plotted range.").arg(level));
}

void TResponseForm::ShowCursorAt(std::optional<double> frequencyMHz)
{
    if (!frequencyMHz || !network_) {
        readout_->setText(QStringLiteral("Move the mouse over the plot to read the response."));
        return;
    }
    const TSParameters s = network_->At(*frequencyMHz);
    readout_->setText(QStringLiteral("f = %1 MHz    |S21| = %2 dB    |S11| = %3 dB")
                          .arg(Format(*frequencyMHz), Format(MagnitudeDb(s.S21)), Format(MagnitudeDb(s.S11))));
}

void TResponseForm::CloseButtonClick() { hide(); }
