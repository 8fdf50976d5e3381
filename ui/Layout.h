// Windows built from stored layouts. A window's controls are a table of
// rows {name, kind, position, size, text} in design pixels -- 96 pixels per
// inch and a 13-pixel text height -- placed by one loop. On another display
// every position and size is scaled by the actual text height over 13
// (the fonts themselves are in points and follow the pixel density).
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <vector>

enum class ControlKind { Label, Edit, ComboBox, Button, Panel };
enum class Alignment { Left, Right };

struct ControlSpec {
    QString name;        // objectName of the control
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    QString text;        // caption, placeholder or initial text
    Alignment align = Alignment::Left;
    QString parent = {}; // objectName of the panel that holds it; empty: the window
};

// "MS Sans Serif" 8 pt stand-in whose metrics keep every stored label
// inside its stored width: 13 pixels high at 96 dpi.
QFont WindowFont();

// Actual text height of the font over the 13 pixels the layouts assume.
double LayoutScale(const QFont& font);
int Scaled(int designPixels, double scale);

// A one-line label that fits its width to its text whenever the text
// changes; a right-aligned label keeps its right edge, any other its left.
// Painted opaque in the button-face colour.
class TAutoLabel : public QLabel {
    Q_OBJECT
public:
    TAutoLabel(Alignment align, QWidget* parent);
    void SetCaption(const QString& text);

private:
    void fitToText();
    Alignment align_;
};

// Creates every control of the table as a child of `window` (or of the
// panel the row names), named, placed and sized at `scale`. Returns the
// controls in table order.
std::vector<QWidget*> PlaceControls(QWidget* window, const std::vector<ControlSpec>& layout, double scale);
