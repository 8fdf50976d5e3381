#include "Drawing.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <optional>

#include "CapacitorPath.h"
#include "Checked.h"
#include "Design.h"
#include "FileReplace.h"
#include "NumberText.h"
#include "Realisation.h"
#include "Regional.h"
#include "Resonator.h"
#include "TappedTable.h"

#ifndef COMBLINE_VERSION
#define COMBLINE_VERSION "unknown"
#endif

namespace {

QString Mm(double value) { return QString::fromStdString(FormatReal(value, DecimalSeparator())); }

QFont DrawingFont(double textHeight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(textHeight))));
    return font;
}

QPen ThinPen(double textHeight, const QColor& colour = Qt::black)
{
    return QPen(colour, std::max(0.5, textHeight * 0.06), Qt::SolidLine, Qt::FlatCap);
}

QPen OutlinePen(double textHeight) { return QPen(Qt::black, std::max(1.0, textHeight * 0.14)); }

// A filled arrowhead at `tip`, pointing along (dx, dy) (a unit vector).
void Arrowhead(QPainter& p, QPointF tip, double dx, double dy, double size)
{
    const QPointF back(tip.x() - dx * size, tip.y() - dy * size);
    const QPointF side(-dy * size * 0.3, dx * size * 0.3);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(back + side);
    head.lineTo(back - side);
    head.closeSubpath();
    p.fillPath(head, p.pen().color());
}

// A dimension line from a to b with arrowheads inside it, or outside
// where the span is shorter than two heads.
void DimensionLine(QPainter& p, QPointF a, QPointF b, double head)
{
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length <= 0)
        return;
    const double dx = (b.x() - a.x()) / length;
    const double dy = (b.y() - a.y()) / length;
    if (length >= 2.5 * head) {
        p.drawLine(a, b);
        Arrowhead(p, a, -dx, -dy, head);
        Arrowhead(p, b, dx, dy, head);
    } else {
        p.drawLine(QPointF(a.x() - dx * 1.5 * head, a.y() - dy * 1.5 * head),
                   QPointF(b.x() + dx * 1.5 * head, b.y() + dy * 1.5 * head));
        Arrowhead(p, a, dx, dy, head);
        Arrowhead(p, b, -dx, -dy, head);
    }
}

// Hatching on the solid side of a ground plane or wall: `band` is the
// strip of metal, hatched at 45 degrees.
void Hatch(QPainter& p, const QRectF& band, double pitch)
{
    p.save();
    p.setClipRect(band);
    const double h = band.height();
    for (double x = band.left() - h; x < band.right() + h; x += pitch)
        p.drawLine(QPointF(x, band.bottom()), QPointF(x + h, band.top()));
    p.restore();
}

// Texts along a chain of dimensions, each centred on its span, on the
// first of two levels where it keeps clear of the texts already placed;
// one that fits on neither is left out.
class TChainTexts {
public:
    TChainTexts(QPainter& p, double textHeight, double left, double right)
        : p_(p), metrics_(p.font()), t_(textHeight), left_(left), right_(right)
    {
    }

    // `baseline(level)` is where a text of that level stands; `leader`
    // is the y on the dimension line a raised text is tied to.
    template <class Baseline>
    bool Place(double centre, const QString& text, const Baseline& baseline, double leader)
    {
        const double width = metrics_.horizontalAdvance(text);
        const double x = std::clamp(centre - width / 2, left_, std::max(left_, right_ - width));
        for (int level = 0; level < 2; ++level) {
            if (x < end_[level] + 0.5 * t_)
                continue;
            const double y = baseline(level);
            // On white, so that the extension lines it stands on do not strike it through.
            p_.fillRect(QRectF(x - 0.1 * t_, y - metrics_.ascent(), width + 0.2 * t_, metrics_.ascent() + metrics_.descent()),
                        Qt::white);
            p_.drawText(QPointF(x, y), text);
            if (level == 1) {
                // Tied to its span across the lower level.
                const double top = y - metrics_.ascent();
                const double bottom = y + metrics_.descent();
                p_.drawLine(QPointF(centre, leader), QPointF(centre, leader < top ? top : bottom));
            }
            end_[level] = x + width;
            return true;
        }
        ++leftOut_;
        return false;
    }

    int LeftOut() const { return leftOut_; }

private:
    QPainter& p_;
    QFontMetricsF metrics_;
    double t_;
    double left_;
    double right_;
    double end_[2] = {-1e300, -1e300};
    int leftOut_ = 0;
};

// The cross-section's layout around the part, in text heights.
constexpr double AboveSection = 6.4;  // hatch, widths row (two levels), total row
constexpr double BelowSection = 4.4;  // hatch, gaps row (two levels)
constexpr double Overhang = 1.2;      // the planes beyond the outer bars
constexpr double LeftOfSection = Overhang + 3.0;  // b dimension and its text
constexpr double RightOfSection = Overhang + 0.3;

}  // namespace

double CrossSectionFit(const QRectF& area, const TBarSection& bars, double textHeight)
{
    const double t = textHeight;
    const double across = (area.width() - (LeftOfSection + RightOfSection) * t) / TotalWidth(bars);
    const double down = (area.height() - (AboveSection + BelowSection) * t) / bars.GPSpacing;
    return std::max(0.0, std::min(across, down));
}

TViewPainted PaintCrossSection(QPainter& p, const QRectF& area, const TBarSection& bars, double textHeight,
                               double unitsPerMm, TFeed feed)
{
    const bool tapped = feed == TFeed::Tapped;
    const double t = textHeight;
    const double s = std::min(unitsPerMm, CrossSectionFit(area, bars, t));
    const double total = TotalWidth(bars) * s;
    const double b = bars.GPSpacing * s;
    const std::vector<double> edges = LeftEdges(bars);
    const int lines = static_cast<int>(bars.Width.size());

    // The part centred in the room the dimensions leave.
    const double roomLeft = area.left() + LeftOfSection * t;
    const double roomWidth = area.width() - (LeftOfSection + RightOfSection) * t;
    const double x0 = roomLeft + (roomWidth - total) / 2;
    const double roomTop = area.top() + AboveSection * t;
    const double roomHeight = area.height() - (AboveSection + BelowSection) * t;
    const double top = roomTop + (roomHeight - b) / 2;
    const double bottom = top + b;
    const double mid = (top + bottom) / 2;
    const double hatch = 0.8 * t;
    const double planeLeft = x0 - Overhang * t;
    const double planeRight = x0 + total + Overhang * t;
    const auto X = [&](double mm) { return x0 + mm * s; };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(DrawingFont(t));

    // Ground planes: the metal beyond each face hatched.
    p.setPen(ThinPen(t));
    Hatch(p, QRectF(planeLeft, top - hatch, planeRight - planeLeft, hatch), 0.6 * t);
    Hatch(p, QRectF(planeLeft, bottom, planeRight - planeLeft, hatch), 0.6 * t);
    p.setPen(OutlinePen(t));
    p.drawLine(QPointF(planeLeft, top), QPointF(planeRight, top));
    p.drawLine(QPointF(planeLeft, bottom), QPointF(planeRight, bottom));

    // The bars: thin strips on the mid-plane.
    const double strip = std::max(1.5, 0.22 * t);
    for (int k = 0; k < lines; ++k)
        p.fillRect(QRectF(X(edges[std::size_t(k)]), mid - strip / 2, bars.Width[std::size_t(k)] * s, strip),
                   QColor(40, 40, 40));

    // Extension lines from every bar edge through the planes to both chains.
    const double widthLine = top - hatch - 0.9 * t;
    const double totalLine = widthLine - 2.6 * t;
    const double gapLine = bottom + hatch + 0.9 * t;
    p.setPen(ThinPen(t, QColor(110, 110, 110)));
    for (int k = 0; k < lines; ++k) {
        const double left = X(edges[std::size_t(k)]);
        const double right = left + bars.Width[std::size_t(k)] * s;
        const bool outer = k == 0 || k == lines - 1;
        p.drawLine(QPointF(left, (k == 0 ? totalLine : widthLine) - 0.4 * t), QPointF(left, gapLine + (k > 0 ? 0.4 * t : -0.0)));
        p.drawLine(QPointF(right, (k == lines - 1 ? totalLine : widthLine) - 0.4 * t),
                   QPointF(right, gapLine + (outer && k == lines - 1 ? 0.0 : 0.4 * t)));
    }
    // Extension lines of b, to the left of the planes.
    const double bLine = planeLeft - 1.5 * t;
    p.drawLine(QPointF(planeLeft - 0.3 * t, top), QPointF(bLine - 0.3 * t, top));
    p.drawLine(QPointF(planeLeft - 0.3 * t, bottom), QPointF(bLine - 0.3 * t, bottom));

    p.setPen(ThinPen(t));
    const double head = 0.7 * t;
    const QFontMetricsF metrics(p.font());
    TViewPainted painted{s, 0};

    // Widths above, gaps below: one chain each, the texts on two levels.
    TChainTexts widthTexts(p, t, area.left(), area.right());
    for (int k = 0; k < lines; ++k) {
        const double left = X(edges[std::size_t(k)]);
        const double right = left + bars.Width[std::size_t(k)] * s;
        DimensionLine(p, QPointF(left, widthLine), QPointF(right, widthLine), head);
        widthTexts.Place((left + right) / 2, Mm(bars.Width[std::size_t(k)]),
                         [&](int level) { return widthLine - 0.4 * t - level * 1.2 * t; }, widthLine);
    }
    TChainTexts gapTexts(p, t, area.left(), area.right());
    for (std::size_t k = 0; k < bars.Gap.size(); ++k) {
        const double left = X(edges[k]) + bars.Width[k] * s;
        const double right = X(edges[k + 1]);
        DimensionLine(p, QPointF(left, gapLine), QPointF(right, gapLine), head);
        gapTexts.Place((left + right) / 2, Mm(bars.Gap[k]),
                       [&](int level) { return gapLine + 0.3 * t + metrics.ascent() + level * 1.2 * t; }, gapLine);
    }
    painted.TextsLeftOut = widthTexts.LeftOut() + gapTexts.LeftOut();

    // The total width, outer edge to outer edge.
    DimensionLine(p, QPointF(x0, totalLine), QPointF(x0 + total, totalLine), head);
    const QString totalText = Mm(TotalWidth(bars));
    p.drawText(QPointF(x0 + total / 2 - metrics.horizontalAdvance(totalText) / 2, totalLine - 0.25 * t), totalText);

    // b, with its text read from the left.
    DimensionLine(p, QPointF(bLine, top), QPointF(bLine, bottom), head);
    const QString bText = QStringLiteral("b = ") + Mm(bars.GPSpacing);
    p.save();
    p.translate(bLine - 0.4 * t, mid + metrics.horizontalAdvance(bText) / 2);
    p.rotate(-90);
    p.fillRect(QRectF(-0.1 * t, -metrics.ascent(), metrics.horizontalAdvance(bText) + 0.2 * t,
                      metrics.ascent() + 0.2 * t), Qt::white);
    p.drawText(QPointF(0, 0), bText);
    p.restore();

    // The line names over the strips, where there is room between the planes.
    QFont small = DrawingFont(0.75 * t);
    p.setFont(small);
    const QFontMetricsF smallMetrics(small);
    if (tapped) {
        // The ports' leads, in the plane of the taps, from the housing's
        // sides to the outer resonators; each named under its lead where
        // the planes leave room.
        const double joint = std::max(strip, 0.25 * t);
        for (const bool input : {true, false}) {
            const double bar = input ? x0 : x0 + total;
            const double side = input ? planeLeft : planeRight;
            p.drawLine(QPointF(side, mid), QPointF(bar, mid));
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(bar, mid), joint / 2, joint / 2);
            p.setBrush(Qt::NoBrush);
            const QString name = input ? QStringLiteral("IN") : QStringLiteral("OUT");
            const double width = smallMetrics.horizontalAdvance(name);
            if (bottom - mid > strip + 1.3 * smallMetrics.height())
                p.drawText(QPointF(input ? bar - 0.15 * t - width : bar + 0.15 * t, mid + strip + smallMetrics.ascent()),
                           name);
        }
    }
    if (mid - top > 1.6 * smallMetrics.height()) {
        double end = -1e300;
        for (int k = 0; k < lines; ++k) {
            const QString name = tapped      ? QString::number(k + 1)
                                 : k == 0      ? QStringLiteral("in")
                                 : k == lines - 1 ? QStringLiteral("out")
                                                  : QString::number(k);
            const double width = smallMetrics.horizontalAdvance(name);
            const double centre = X(edges[std::size_t(k)]) + bars.Width[std::size_t(k)] * s / 2;
            if (centre - width / 2 < end + 0.3 * t)
                continue;
            p.drawText(QPointF(centre - width / 2, mid - strip - 0.3 * t), name);
            end = centre + width / 2;
        }
    }
    p.restore();
    return painted;
}

double StandardScale(double fit, double unitsPerPaperMm, QString* text)
{
    // Paper mm per part mm, largest first.
    static const struct {
        double ratio;
        const char* text;
    } series[] = {{10, "10:1"}, {5, "5:1"}, {2, "2:1"}, {1, "1:1"}, {0.5, "1:2"}, {0.2, "1:5"}, {0.1, "1:10"},
                  {0.05, "1:20"}, {0.02, "1:50"}, {0.01, "1:100"}, {0.005, "1:200"}, {0.002, "1:500"}, {0.001, "1:1000"}};
    for (const auto& step : series)
        if (step.ratio * unitsPerPaperMm <= fit) {
            if (text)
                *text = QString::fromLatin1(step.text);
            return step.ratio * unitsPerPaperMm;
        }
    if (text)
        *text = QStringLiteral("not to scale");
    return fit;
}

namespace {

// What one sheet shows: the design and the bars of one of its two
// realisations, coupled input and output lines or tapped end resonators.
struct TSheet {
    const TComblineData& Design;
    const TBarLayout& Layout;
    const TBarTable* Coupled;    // exactly one of the two is given
    const TTappedTable* Tapped;
    // Each resonator's tuning range after a Monte Carlo of the builds, or
    // none: then the sheet says nothing of tuning.
    const TCutListTuning* Tuning = nullptr;
};

// The top view's room beside the bars, in text heights, on the left and on
// the right: the line length dimension on the left and the output
// connector's name on the right; with taps, each tap's height dimension
// and its port's connector beside the outer bar.
double TopViewLeft(const TSheet& sheet) { return sheet.Tapped ? 6.6 : 4.0; }
double TopViewRight(const TSheet& sheet) { return sheet.Tapped ? 5.6 : 1.5; }

// The port fed at a tap on an outer bar: a lead from the tap point out to
// the connector on the housing's side, the connector named outward of it,
// and the tap's height from the wall's face dimensioned between bar and
// connector.
void PaintTap(QPainter& p, double t, double barSide, double outward, double tapY, double shorted, const QString& name,
              double tapMm)
{
    const QFontMetricsF metrics(p.font());
    const double connector = barSide + outward * 2.6 * t;
    const double dimension = barSide + outward * 0.9 * t;
    p.setPen(ThinPen(t));
    p.drawLine(QPointF(barSide, tapY), QPointF(connector - outward * 0.3 * t, tapY));
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(barSide, tapY), 0.12 * t, 0.12 * t);  // the joint on the bar
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(connector, tapY), 0.3 * t, 0.3 * t);
    const double nameWidth = metrics.horizontalAdvance(name);
    p.drawText(QPointF(outward < 0 ? connector - 0.5 * t - nameWidth : connector + 0.5 * t, tapY + 0.35 * t), name);
    DimensionLine(p, QPointF(dimension, tapY), QPointF(dimension, shorted), 0.6 * t);
    // Its text read from the left, on the dimension's outer side, along
    // the span where it fits, else level over the lead, beside the
    // dimension line's end (clear of the connector under it).
    const QString text = Mm(tapMm);
    const double width = metrics.horizontalAdvance(text);
    p.save();
    if (shorted - tapY >= width + 0.4 * t) {
        const double x = outward < 0 ? dimension - 0.25 * t : dimension + 0.25 * t + metrics.ascent();
        p.translate(x, (tapY + shorted) / 2 + width / 2);
        p.rotate(-90);
        p.drawText(QPointF(0, 0), text);
    } else {
        const double x = outward < 0 ? dimension - width - 0.2 * t : dimension + 0.2 * t;
        p.drawText(QPointF(x, tapY - 0.6 * t), text);
    }
    p.restore();
}

// The feed pins' diameter of the sheet's housing, mm; 0 without one.
double PinDiameterOf(const TSheet& sheet)
{
    if (sheet.Tapped)
        return sheet.Tapped->Tapped.Housing ? sheet.Tapped->Tapped.Housing->PinDiameterMm : 0.0;
    return sheet.Coupled->CapacitorToFitPf.empty() ? 0.0 : sheet.Coupled->Housing.PinDiameterMm;
}

// The top view: bars seen from the open side of the housing, standing on
// the short-circuit wall, their open ends loaded by the capacitors; the
// ports at the open ends of the input and output lines, or at the taps.
void PaintTopView(QPainter& p, const QRectF& area, double t, double s, const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    const TBarLayout& layout = sheet.Layout;
    const TBarSection& bars = layout.Bars;
    const std::vector<double>& edges = layout.LeftEdge;
    const int lines = static_cast<int>(bars.Width.size());
    const bool tapped = sheet.Tapped != nullptr;
    const double total = layout.TotalWidth * s;
    const double length = static_cast<double>(d.LineLengthMm) * s;
    const double wall = 1.2 * t;
    const double x0 =
        area.left() + TopViewLeft(sheet) * t + (area.width() - (TopViewLeft(sheet) + TopViewRight(sheet)) * t - total) / 2;
    const double open = area.top() + 4.5 * t + (area.height() - 7.5 * t - length) / 2;  // the open ends
    const double shorted = open + length;                                             // the wall's face
    const auto X = [&](double mm) { return x0 + mm * s; };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(DrawingFont(t));
    const QFontMetricsF metrics(p.font());

    // The wall, hatched, across the whole array and a little beyond.
    const QRectF wallBand(x0 - 2 * t, shorted, total + 4 * t, wall);
    p.setPen(ThinPen(t));
    Hatch(p, wallBand, 0.6 * t);
    p.setPen(OutlinePen(t));
    p.drawRect(wallBand);
    p.setPen(ThinPen(t));
    p.drawText(QPointF(wallBand.left(), wallBand.bottom() + metrics.ascent() + 0.3 * t),
               QStringLiteral("short-circuit wall"));

    // The bars, and what their open ends carry.
    const double lead = 0.9 * t;
    const auto centre = [&](int k) { return X(edges[std::size_t(k)]) + bars.Width[std::size_t(k)] * s / 2; };
    const auto loaded = [&](int k) { return tapped || (k > 0 && k < lines - 1); };
    // A connector at a line's centre needs its circle clear of the next
    // resonator's capacitor; closer than that (long lines at a small scale),
    // both connectors are led out sideways, clear of the array.
    const bool ledOut = !tapped && lines > 2 &&
                        (centre(1) - centre(0) < 1.6 * t || centre(lines - 1) - centre(lines - 2) < 1.6 * t);
    for (int k = 0; k < lines; ++k) {
        const double left = X(edges[std::size_t(k)]);
        const double width = bars.Width[std::size_t(k)] * s;
        const double middle = centre(k);
        p.setPen(OutlinePen(t));
        p.setBrush(QColor(225, 225, 225));
        p.drawRect(QRectF(left, open, width, length));
        p.setBrush(Qt::NoBrush);
        p.setPen(ThinPen(t));
        if (!loaded(k)) {
            // The terminating lines meet the connectors at their open ends,
            // each named outward, clear of the neighbouring capacitor.
            const double outward = k == 0 ? -1 : 1;
            QPointF port(middle, open - lead - 0.3 * t);
            if (ledOut) {
                const double side = k == 0 ? x0 : x0 + total;
                port = QPointF(side + outward * 1.3 * t, open - 0.6 * t);  // under the capacitors
                p.drawLine(QPointF(middle, open), QPointF(middle, port.y()));
                p.drawLine(QPointF(middle, port.y()), QPointF(port.x() - outward * 0.3 * t, port.y()));
            } else {
                p.drawLine(QPointF(middle, open), QPointF(middle, open - lead));
            }
            p.drawEllipse(port, 0.3 * t, 0.3 * t);
            const QString name = k == 0 ? QStringLiteral("IN") : QStringLiteral("OUT");
            const double nameWidth = metrics.horizontalAdvance(name);
            p.drawText(QPointF(k == 0 ? port.x() - 0.5 * t - nameWidth : port.x() + 0.5 * t, port.y() + 0.2 * t), name);
        } else {
            // The loading capacitor from the open end to the housing, its
            // plates no wider than the bar (within limits) nor than leaves
            // room for a neighbouring resonator's.
            double pitch = 2 * t;
            if (k > 0 && loaded(k - 1))
                pitch = std::min(pitch, middle - centre(k - 1));
            if (k < lines - 1 && loaded(k + 1))
                pitch = std::min(pitch, centre(k + 1) - middle);
            const double plate = std::min(std::min(std::max(width, 0.5 * t), 0.9 * t) / 2, 0.4 * pitch);
            const double y1 = open - lead;
            const double y2 = y1 - 0.35 * t;
            p.drawLine(QPointF(middle, open), QPointF(middle, y1));
            p.setPen(OutlinePen(t));
            p.drawLine(QPointF(middle - plate, y1), QPointF(middle + plate, y1));
            p.drawLine(QPointF(middle - plate, y2), QPointF(middle + plate, y2));
            p.setPen(ThinPen(t));
            p.drawLine(QPointF(middle, y2), QPointF(middle, y2 - 0.5 * lead));
            p.drawLine(QPointF(middle - plate, y2 - 0.5 * lead), QPointF(middle + plate, y2 - 0.5 * lead));
        }
    }
    const QString capacitors =
        tapped ? QStringLiteral("C from each resonator's open end (top) to the housing: each its own, see the notes")
               : QStringLiteral("C from each resonator's open end (top) to the housing: %1 pF in all, see the notes")
                     .arg(QString::fromStdString(
                         FormatRealDecimals(sheet.Coupled->LoadingCapacitance, 3, DecimalSeparator())));
    p.drawText(QPointF(area.left() + t, area.top() + metrics.ascent()), capacitors);

    if (tapped) {
        const TTappedDesign& taps = sheet.Tapped->Tapped;
        PaintTap(p, t, x0, -1, shorted - taps.TapInMm * s, shorted, QStringLiteral("IN"), taps.TapInMm);
        PaintTap(p, t, x0 + total, 1, shorted - taps.TapOutMm * s, shorted, QStringLiteral("OUT"), taps.TapOutMm);
    }
    // The feed pins, to scale, where they meet the bars from the lower
    // ground plane: under the taps, or a radius below the input and output
    // lines' open ends.
    const double pin = PinDiameterOf(sheet);
    if (pin > 0) {
        const double radius = std::max(pin * s / 2, 0.12 * t);
        const double inY = tapped ? shorted - sheet.Tapped->Tapped.TapInMm * s : open + pin * s / 2;
        const double outY = tapped ? shorted - sheet.Tapped->Tapped.TapOutMm * s : open + pin * s / 2;
        p.setPen(OutlinePen(t));
        p.drawEllipse(QPointF(centre(0), inY), radius, radius);
        p.drawEllipse(QPointF(centre(lines - 1), outY), radius, radius);
        p.setPen(ThinPen(t));
    }

    // The line length, wall face to open end, on the left.
    const double lengthLine = x0 - (tapped ? 5.0 : 3) * t;
    p.setPen(ThinPen(t, QColor(110, 110, 110)));
    p.drawLine(QPointF(x0 - 0.3 * t, open), QPointF(lengthLine - 0.4 * t, open));
    p.setPen(ThinPen(t));
    DimensionLine(p, QPointF(lengthLine, open), QPointF(lengthLine, shorted), 0.7 * t);
    const QString lengthText = Mm(static_cast<double>(d.LineLengthMm));
    p.save();
    p.translate(lengthLine - 0.3 * t, (open + shorted) / 2 + metrics.horizontalAdvance(lengthText) / 2);
    p.rotate(-90);
    p.drawText(QPointF(0, 0), lengthText);
    p.restore();
    p.restore();
}

// A table of rows of cells at fixed column widths (in paper mm).
struct TTableColumn {
    const char* heading;
    double width;
    bool right;
};

void PaintTable(QPainter& p, QPointF at, double u, double rowHeight, const std::vector<TTableColumn>& columns,
                const std::vector<QStringList>& rows)
{
    double width = 0;
    for (const TTableColumn& column : columns)
        width += column.width * u;
    const auto rowLine = [&](int row) { return at.y() + row * rowHeight; };
    p.setPen(ThinPen(rowHeight / 1.5));
    for (std::size_t r = 0; r <= rows.size() + 1; ++r)
        if (r <= 1 || r == rows.size() + 1)
            p.drawLine(QPointF(at.x(), rowLine(int(r))), QPointF(at.x() + width, rowLine(int(r))));
    double x = at.x();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const double cell = columns[c].width * u;
        const QString heading = QString::fromUtf8(columns[c].heading);
        p.drawText(QRectF(x, rowLine(0), cell, rowHeight), Qt::AlignCenter, heading);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QRectF box(x + 0.1 * rowHeight, rowLine(int(r) + 1), cell - 0.3 * rowHeight, rowHeight);
            p.drawText(box, (columns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       c < std::size_t(rows[r].size()) ? rows[r][int(c)] : QString());
        }
        x += cell;
    }
}

QString Picofarads(long double value)
{
    return QString::fromStdString(FormatRealDecimals(value, 3, DecimalSeparator()));
}

QString Value(long double value) { return Mm(static_cast<double>(value)); }

// The top view over the cross-section, each at its own scale of the
// standard series, with its caption.
void PaintViews(QPainter& p, const QRectF& views, double u, double t, const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    const TBarLayout& layout = sheet.Layout;
    const QRectF topArea(views.left() + 1 * u, views.top() + 8 * u, views.width() - 2 * u, views.height() * 0.5 - 10 * u);
    const QRectF sectionArea(views.left() + 1 * u, views.top() + views.height() * 0.5 + 6 * u, views.width() - 2 * u,
                             views.height() * 0.5 - 8 * u);
    p.setPen(OutlinePen(t));
    p.drawLine(QPointF(views.left(), views.center().y()), QPointF(views.right(), views.center().y()));
    QString topScale;
    QString sectionScale;
    const double topFit =
        std::min((topArea.width() - (TopViewLeft(sheet) + TopViewRight(sheet)) * t) / layout.TotalWidth,
                 (topArea.height() - 7.5 * t) / static_cast<double>(d.LineLengthMm));
    PaintTopView(p, topArea, t, StandardScale(topFit, u, &topScale), sheet);
    const TViewPainted section =
        PaintCrossSection(p, sectionArea, layout.Bars, t,
                          StandardScale(CrossSectionFit(sectionArea, layout.Bars, t), u, &sectionScale),
                          sheet.Tapped ? TFeed::Tapped : TFeed::CoupledLines);

    p.setFont(DrawingFont(t * 1.2));
    p.setPen(ThinPen(t));
    p.drawText(QPointF(views.left() + 3 * u, views.top() + 6 * u), QStringLiteral("TOP VIEW   scale %1").arg(topScale));
    p.drawText(QPointF(views.left() + 3 * u, views.center().y() + 6 * u),
               QStringLiteral("CROSS-SECTION%1   scale %2%3")
                   .arg(sheet.Tapped ? QStringLiteral(" AT THE TAPS") : QString(), sectionScale,
                        section.TextsLeftOut > 0 ? QStringLiteral("   (crowded dimensions: see the table)") : QString()));
}

// The table of field-solved bars: for coupled lines the printed
// closed-form ones in brackets, for tapped ends each resonator's loading
// capacitance and the taps; returns the y below it.
double PaintBarsTable(QPainter& p, const QRectF& column, double u, double t, const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    const TBarLayout& layout = sheet.Layout;
    const int n = d.NumElements;
    const int lines = static_cast<int>(layout.Bars.Width.size());
    // 4 mm rows, closer for many lines: at 3.3 mm (n = 20) the 2 mm text still
    // stands clear, and the notes keep room under the table.
    const double rowHeight = std::min(4.0 * u, 80 * u / (n + 4));
    const std::vector<TTableColumn> columns =
        sheet.Tapped ? std::vector<TTableColumn>{{"Resonator", 15, false}, {"Width", 13, true}, {"Gap to next", 16, true},
                                                 {"Left edge", 14, true}, {"C (pF)", 13, true}, {"Tap height", 13, true}}
                     : std::vector<TTableColumn>{{"Line", 12, false}, {"Width", 13, true}, {"Gap to next", 16, true},
                                                 {"Left edge", 14, true}, {"(Printed w)", 14, true},
                                                 {"(Printed gap)", 15, true}};
    const QString mark = QStringLiteral("*");
    std::vector<QStringList> rows;
    for (int i = 0; i < lines; ++i) {
        const std::size_t at = std::size_t(i);
        const bool gapped = i + 1 < lines;
        const QString width = Mm(layout.Bars.Width[at]) + (layout.NarrowWidth[at] ? mark : QString());
        const QString gap = gapped ? Mm(layout.Bars.Gap[at]) + (layout.NarrowGap[at] ? mark : QString()) : QString();
        if (sheet.Tapped) {
            const TTappedTable& tapped = *sheet.Tapped;
            QString tap;
            if (i == 0)
                tap = Mm(tapped.Tapped.TapInMm) + (tapped.TapInImpractical ? mark : QString());
            else if (i == lines - 1)
                tap = Mm(tapped.Tapped.TapOutMm) + (tapped.TapOutImpractical ? mark : QString());
            rows.push_back({QString::number(i + 1), width, gap, Mm(layout.LeftEdge[at]),
                            Picofarads(tapped.Tapped.EndCapPf[at]), tap});
            continue;
        }
        const int k = i;
        const QString name = k == 0 ? QStringLiteral("Input") : k == n + 1 ? QStringLiteral("Output") : QString::number(k);
        const QString printedWidth = k >= 1 && k <= n ? QStringLiteral("(%1)").arg(Value(d.Width[k])) : QString();
        const QString printedGap = k >= 1 && k < n ? QStringLiteral("(%1)").arg(Value(d.Spacing[k])) : QString();
        rows.push_back({name, width, gap, Mm(layout.LeftEdge[at]), printedWidth, printedGap});
    }
    rows.push_back({QStringLiteral("Total"), Mm(layout.TotalWidth), QString(), QString(), QString(), QString()});

    p.setPen(ThinPen(t));
    p.setFont(DrawingFont(1.0 * t));
    p.drawText(QPointF(column.left() + 2 * u, column.top() + 6 * u),
               sheet.Tapped ? QStringLiteral("TAPPED BARS (mm), field-solved") : QStringLiteral("BARS (mm), field-solved"));
    p.setFont(DrawingFont(0.8 * t));
    const QPointF at(column.left() + 1 * u, column.top() + 8 * u);
    PaintTable(p, at, u, rowHeight, columns, rows);
    return at.y() + (double(rows.size()) + 1) * rowHeight;
}

// Whether the sheet carries a tuning range of every resonator.
bool Tuned(const TSheet& sheet)
{
    return sheet.Tuning && sheet.Tuning->RangePf.size() == std::size_t(sheet.Design.NumElements);
}

// The housing, the feed pins and the capacitors to fit: the loading
// capacitance is what each resonator needs in all, and its open end's
// fringe field already gives part of it.
QStringList HousingNotes(const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    const bool tapped = sheet.Tapped != nullptr;
    const std::vector<double>& fits = tapped ? sheet.Tapped->CapacitorToFitPf : sheet.Coupled->CapacitorToFitPf;
    const THousingSize& size = tapped ? sheet.Tapped->HousingSize : sheet.Coupled->HousingSize;
    const bool housed = tapped ? sheet.Tapped->Tapped.Housing.has_value() : !fits.empty();
    if (!housed)
        return {};
    const THousing& housing = tapped ? *sheet.Tapped->Tapped.Housing : sheet.Coupled->Housing;
    QStringList parts;
    if (!tapped)
        parts << QStringLiteral("input line %1").arg(Picofarads(fits.front()));
    // With a tuning range the tuning note gives each resonator's, once.
    if (Tuned(sheet))
        parts << QStringLiteral("the resonators' with their tuning above");
    else
        for (int k = 1; k <= d.NumElements; ++k)
            parts << QStringLiteral("%1: %2").arg(k).arg(Picofarads(fits[std::size_t(tapped ? k - 1 : k)]));
    if (!tapped)
        parts << QStringLiteral("output line %1").arg(Picofarads(fits.back()));
    return {QStringLiteral("Housing inside %1 x %2 x %3 mm (short-circuit wall to end wall, side wall to side wall, "
                           "b): end wall %4 mm beyond the open ends, side walls %5 mm beyond the outer lines.")
                .arg(Mm(size.InnerLengthMm), Mm(size.InnerWidthMm), Mm(size.InnerHeightMm), Mm(housing.EndClearanceMm),
                     Mm(housing.SideClearanceMm)),
            QStringLiteral("Feed pins %1 mm across, from the lower ground plane to the bar, drawn as circles%2.")
                .arg(Mm(housing.PinDiameterMm),
                     tapped ? QString() : QStringLiteral(", their axes %1 mm from the wall")
                                              .arg(Mm(OpenEndPinHeightMm(static_cast<double>(d.LineLengthMm),
                                                                         housing)))),
            (tapped ? QStringLiteral("Capacitor to fit at each open end, after its tip's own fringe and its current "
                                     "path (pF): %1.")
                    : QStringLiteral("Capacitor to fit at each open end, after its tip's own fringe and its current "
                                     "path (pF; on the input and output lines it takes up the feed pin's reactance): "
                                     "%1."))
                .arg(parts.join(QStringLiteral(", "))),
            QStringLiteral("Each capacitor bridges the gap from its bar's tip to both ground planes, %1 mm deep along "
                           "the bar and set in %2 mm from each edge (on a bar narrower than %3 mm, a quarter of its "
                           "width).")
                .arg(Mm(CapacitorDepthOfB * static_cast<double>(d.GPSpacing)),
                     Mm(CapacitorInsetOfB * static_cast<double>(d.GPSpacing)),
                     Mm(4 * CapacitorInsetOfB * static_cast<double>(d.GPSpacing)))};
}

// Each resonator's capacitor to fit (its whole loading where the bars have
// no housing) with the tuning range it needs, and the builds it was found
// over; nothing without a tuning range for every resonator.
QStringList TuningNotes(const TSheet& sheet)
{
    const int n = sheet.Design.NumElements;
    if (!Tuned(sheet))
        return {};
    const std::vector<double>& fits = sheet.Tapped ? sheet.Tapped->CapacitorToFitPf : sheet.Coupled->CapacitorToFitPf;
    QStringList parts;
    for (int k = 1; k <= n; ++k) {
        const std::size_t at = std::size_t(sheet.Tapped ? k - 1 : k);
        const long double capacitor = !fits.empty() ? fits[at]
                                      : sheet.Tapped ? sheet.Tapped->Tapped.EndCapPf[at]
                                                     : sheet.Coupled->LoadingCapacitance;
        // Unbroken spaces: the word wrap keeps each capacitor's text on one line.
        parts << QString::fromStdString(
                     TuningText(std::size_t(k), capacitor, sheet.Tuning->RangePf[std::size_t(k - 1)], DecimalSeparator()))
                     .replace(QLatin1Char(' '), QChar(0x00a0));
    }
    return {QStringLiteral("Tuning range each capacitor needs to bring back onto the centre frequency %1: %2.")
                .arg(QString::fromStdString(WithSeparator(sheet.Tuning->Basis, DecimalSeparator())),
                     parts.join(QStringLiteral("; ")))};
}

// The notes that differ between the realisations: what the table's
// columns mean and what loads and feeds the resonators.
QStringList RealisationNotes(const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    if (!sheet.Tapped)
        return QStringList{QStringLiteral("Bracketed: the closed-form bars the results window prints."),
                           QStringLiteral("Each bar %1 mm long from the wall; each resonator needs %2 pF in all "
                                          "(its resonating capacitance).")
                               .arg(Value(d.LineLengthMm), Picofarads(sheet.Coupled->LoadingCapacitance))}
               << HousingNotes(sheet);
    const TTappedTable& tapped = *sheet.Tapped;
    const auto fraction = [&](double value) {
        return QString::fromStdString(FormatRealDecimals(value, 3, DecimalSeparator()));
    };
    return QStringList{QStringLiteral("No input and output lines: the ports are wired to taps on resonators 1 and %1, "
                                      "IN at %2 mm and OUT at %3 mm from the wall's face (%4 and %5 of the bar's "
                                      "length).")
                .arg(d.NumElements)
                .arg(Mm(tapped.Tapped.TapInMm), Mm(tapped.Tapped.TapOutMm), fraction(tapped.TapInFraction),
                     fraction(tapped.TapOutFraction)),
            QStringLiteral("Each bar %1 mm long from the wall; each resonator needs the C of its row in all (its "
                           "resonating capacitance).")
                .arg(Value(d.LineLengthMm))}
           << HousingNotes(sheet);
}

// The practical limits the starred values cross, then what the workshop
// must know beside the numbers, between `top` and `bottom`: in the largest
// of a few text heights at which all fit, else as many as fit at the
// smallest and a line that says so.
void PaintNotes(QPainter& p, const QRectF& column, double top, double bottom, double u, const TSheet& sheet)
{
    QStringList notes;
    for (const std::string& limit : sheet.Layout.Limits)
        notes << QStringLiteral("* ") + QString::fromStdString(limit);
    // After the limits, before the notes every sheet has: the tuning is
    // what the workshop fits the capacitors for.
    notes << TuningNotes(sheet)
          << QStringLiteral("All dimensions in mm. The bars are strips centred between the ground planes, their "
                            "thickness small against b (the field solution takes it as zero); gaps edge to edge; "
                            "left edges from %1's outer edge.")
                 .arg(sheet.Tapped ? QStringLiteral("resonator 1") : QStringLiteral("the input line"))
          << QStringLiteral("No side walls in the field solution: keep the housing's side walls 2 b or more from "
                            "the outer lines (the field falls off as exp(-pi x / b)).")
          << RealisationNotes(sheet);
    const QRectF area(column.left() + 2 * u, top, column.width() - 4 * u, bottom - top);
    const double spacing = 0.6 * u;
    // The height the notes take at the painter's font.
    const auto height = [&] {
        double total = 0;
        for (const QString& note : notes)
            total += p.boundingRect(area, Qt::TextWordWrap, note).height() + spacing;
        return total;
    };
    for (const double textHeight : {2.0, 1.8, 1.6}) {
        p.setFont(DrawingFont(textHeight * u));
        if (height() <= area.height())
            break;
    }
    const QString left = QStringLiteral("(Not every note fits: the Bar Dimensions window names every limit.)");
    double y = top;
    for (int i = 0; i < notes.size(); ++i) {
        const double reserve = i + 1 < notes.size() ? p.boundingRect(area, Qt::TextWordWrap, left).height() : 0;
        const QRectF box(area.left(), y, area.width(), bottom - y);
        const QRectF used = p.boundingRect(box, Qt::TextWordWrap, notes[i]);
        if (used.bottom() + spacing + reserve > bottom) {
            p.drawText(box, Qt::TextWordWrap, left);
            break;
        }
        p.drawText(box, Qt::TextWordWrap, notes[i]);
        y = used.bottom() + spacing;
    }
}

// The title block: what was designed, from which inputs, by what, when.
void PaintTitleBlock(QPainter& p, const QRectF& title, double u, double t, const TSheet& sheet)
{
    const TComblineData& d = sheet.Design;
    p.setPen(OutlinePen(t));
    p.drawRect(title);
    p.setPen(ThinPen(t));
    p.setFont(DrawingFont(1.3 * t));
    p.drawText(QPointF(title.left() + 2 * u, title.top() + 6 * u),
               sheet.Tapped ? QStringLiteral("Comb-line band-pass filter: tapped bars")
                            : QStringLiteral("Comb-line band-pass filter: bars"));
    p.setFont(DrawingFont(0.85 * t));
    const checked::Real<false> radians(d.LineLength);
    const QStringList inputs = {
        QStringLiteral("Resonators %1, %2, ripple %3 dB")
            .arg(d.NumElements)
            .arg(QString::fromStdString(d.ResponseType), Value(d.Ripple)),
        QStringLiteral("Centre frequency %1 MHz, bandwidth %2 MHz").arg(Value(d.CentreFreq), Value(d.Bandwidth)),
        QStringLiteral("Line length %1 degrees = %2 mm")
            .arg(Value(Degrees(radians).value()), Value(d.LineLengthMm)),
        QStringLiteral("Ground-plane spacing b %1 mm, dielectric constant %2").arg(Value(d.GPSpacing), Value(d.Dielectric)),
        QStringLiteral("Resonator material %1").arg(QString::fromStdString(d.Material)),
        sheet.Tapped ? QStringLiteral("Input and output tapped; loading capacitances in the table")
                     : QStringLiteral("Loading capacitance %1 pF per resonator")
                           .arg(Picofarads(sheet.Coupled->LoadingCapacitance)),
    };
    double line = title.top() + 12 * u;
    for (const QString& input : inputs) {
        p.drawText(QPointF(title.left() + 2 * u, line), input);
        line += 4.6 * u;
    }
    p.drawLine(QPointF(title.left(), title.bottom() - 9 * u), QPointF(title.right(), title.bottom() - 9 * u));
    p.drawText(QPointF(title.left() + 2 * u, title.bottom() - 3 * u),
               QStringLiteral("combline %1").arg(QStringLiteral(COMBLINE_VERSION)));
    p.drawText(QPointF(title.left() + 28 * u, title.bottom() - 3 * u),
               QStringLiteral("Date %1").arg(QDate::currentDate().toString(Qt::ISODate)));
    p.drawText(QPointF(title.left() + 64 * u, title.bottom() - 3 * u), QStringLiteral("Sheet 1 of 1"));
}

void PaintSheetOf(QPainter& p, const QRectF& page, double u, const TSheet& sheet)
{
    const double t = 2.5 * u;  // the text height on paper, 2.5 mm
    p.save();
    p.fillRect(page, Qt::white);
    p.setPen(OutlinePen(t));
    const QRectF frame = page.adjusted(10 * u, 10 * u, -10 * u, -10 * u);
    p.drawRect(frame);

    // The views on the left; on the right the table over the title block.
    const double columnWidth = 86 * u;
    const double titleHeight = 48 * u;
    const QRectF column(frame.right() - columnWidth, frame.top(), columnWidth, frame.height());
    p.drawLine(column.topLeft(), column.bottomLeft());
    PaintViews(p, QRectF(frame.left(), frame.top(), frame.width() - columnWidth, frame.height()), u, t, sheet);
    const double below = PaintBarsTable(p, column, u, t, sheet);
    PaintNotes(p, column, below + 4 * u, column.bottom() - titleHeight - 2 * u, u, sheet);
    PaintTitleBlock(p, QRectF(column.left(), column.bottom() - titleHeight, columnWidth, titleHeight), u, t, sheet);
    p.restore();
}

}  // namespace

void PaintDrawingSheet(QPainter& p, const QRectF& page, double u, const TComblineData& d, const TBarTable& table)
{
    PaintSheetOf(p, page, u, TSheet{d, table, &table, nullptr});
}

void PaintDrawingSheet(QPainter& p, const QRectF& page, double u, const TComblineData& d, const TTappedTable& table)
{
    PaintSheetOf(p, page, u, TSheet{d, table, nullptr, &table});
}

namespace {

// A4 landscape at the resolution the file is drawn in.
constexpr double SheetWidthMm = 297;
constexpr double SheetHeightMm = 210;

void PaintSheet(QPaintDevice& device, int resolution, const TSheet& sheet, const QString& path)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EDrawingError("Cannot draw the sheet for '" + path.toStdString() + "'");
    const double u = resolution / 25.4;
    PaintSheetOf(painter, QRectF(0, 0, SheetWidthMm * u, SheetHeightMm * u), u, sheet);
    painter.end();
}

void RequireDrawingSuffix(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("pdf"))
        throw EDrawingError("The drawing is written as .svg or .pdf, not as '" + path.toStdString() + "'");
}

// The sheet's file, SVG or PDF by the suffix of `path`.
QByteArray SheetContents(const TSheet& sheet, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Drawn into memory, so that a file that cannot be written is told
    // apart from a drawing that failed.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QString title = QStringLiteral("Comb-line filter bars");
    if (suffix == QLatin1String("svg")) {
        // 254 dpi is 10 units per mm: the A4 sheet is a whole number of
        // units, so the file's size in mm is exact and the views to scale.
        constexpr int resolution = 254;
        const double u = resolution / 25.4;
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(resolution);
        svg.setSize(QSize(int(std::lround(SheetWidthMm * u)), int(std::lround(SheetHeightMm * u))));
        svg.setViewBox(QRectF(0, 0, SheetWidthMm * u, SheetHeightMm * u));
        svg.setTitle(title);
        svg.setDescription(QStringLiteral("combline %1").arg(QStringLiteral(COMBLINE_VERSION)));
        PaintSheet(svg, resolution, sheet, path);
    } else {
        constexpr int resolution = 1200;
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("combline %1").arg(QStringLiteral(COMBLINE_VERSION)));
        pdf.setResolution(resolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        PaintSheet(pdf, resolution, sheet, path);
    }
    buffer.close();
    return buffer.data();
}

}  // namespace

QByteArray DrawingContents(const TDesignBuild& build, const QString& path, TFeed feed, const TCutListTuning& tuning)
{
    RequireDrawingSuffix(path);
    const TComblineData& design = build.Design();
    if (feed == TFeed::Tapped) {
        std::optional<TTappedTable> tapped;
        try {
            tapped = MakeTappedTable(build, DecimalSeparator());
        } catch (const DesignError& refusal) {
            throw TappedDesignError(TappedRefusal(refusal, DecimalSeparator(), TappedBarsInstead(build)));
        }
        return SheetContents(TSheet{design, *tapped, nullptr, &*tapped, &tuning}, path);
    }
    std::optional<TBarTable> made;
    try {
        made = MakeBarTable(build, DecimalSeparator());
    } catch (const DesignError& refusal) {
        throw BarSynthesisError(
            BarsRefusal(refusal, design.NumElements, DecimalSeparator(), CoupledBarsInstead(build)));
    }
    return SheetContents(TSheet{design, *made, &*made, nullptr, &tuning}, path);
}

void ExportDrawing(const TDesignBuild& build, const QString& path, TFeed feed, const TCutListTuning& tuning)
{
    ReplaceFile(path, DrawingContents(build, path, feed, tuning));
}
