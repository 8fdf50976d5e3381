// Windows built from layout tables. A window's controls are a table of
// rows {name, kind, position, size, text} in design pixels -- 96 pixels per
// inch and a 13-pixel text height -- placed by one loop. On another display
// every position and size is scaled by the actual text height over 13
// (the fonts themselves are in points and follow the pixel density).
//
// The design input window (Combline) and the results window
// (ComblineResults) are both built this way, with WindowFont() and the one
// scaling function LayoutScale()/Scaled().
#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <vector>

// Note: a plain-text label that wraps its words within its box (a warning
// of a line or two), unlike the one-line self-fitting labels.
enum class ControlKind { Label, Edit, ComboBox, Button, Panel, Note };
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

// "MS Sans Serif" 8 pt stand-in: DejaVu Sans Condensed, 13 pixels high at
// 96 dpi like the layout tables assume, and narrow enough that no label of the two
// windows runs into its neighbour (plain DejaVu Sans is about 16 % wider).
QFont WindowFont();

// A plain-text label of `parent` named `name` that wraps its lines: the
// notes under a table or a plot.
class QLabel* NoteLabel(QWidget* parent, const char* name);

// Actual text height of the font over the 13 pixels the layouts assume.
double LayoutScale(const QFont& font);
int Scaled(int designPixels, double scale);

// A one-line label that fits its width to its text whenever the text
// changes; a right-aligned label keeps its right edge, any other its left.
// Painted opaque in the button-face colour. The text is plain text, never
// markup (a label may show what the user typed). Set the text with
// SetCaption: QLabel::setText is not virtual and would not refit.
class TAutoLabel : public QLabel {
    Q_OBJECT
public:
    TAutoLabel(Alignment align, QWidget* parent);
    void SetCaption(const QString& text);
    Alignment TextAlignment() const { return align_; }

protected:
    // A font that reaches the label after its text (the window's font
    // set after the controls were placed) refits it.
    void changeEvent(QEvent* event) override;

private:
    void fitToText();
    Alignment align_;
};

// The banner of the results, response and bar windows while what they
// show is the last design that ran, not the inputs as they stand (edited
// since, or a Calculate that failed): its words and look, hidden at first.
void SetUpOutOfDateBanner(QLabel* banner);

// Brings a window back to the user: shown, no longer minimised, in front
// of the others and active.
void BringToFront(QWidget* window);

// Creates every control of the table as a child of `window` (or of the
// panel the row names, which must come earlier in the table), named,
// placed and sized at `scale`. A right-aligned label is anchored at its
// scaled right edge, Scaled(left + width). Returns the controls in table
// order. Throws std::invalid_argument for a row whose panel is unknown.
std::vector<QWidget*> PlaceControls(QWidget* window, const std::vector<ControlSpec>& layout, double scale);
