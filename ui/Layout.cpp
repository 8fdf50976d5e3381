/*
 * Turns tables of design-pixel rows into Qt widgets and gives the windows their shared font, notes
 * and banner. A caller measures its font with LayoutScale and passes the factor to PlaceControls,
 * which creates each row's widget, names it, sets its geometry and then fits caption labels to
 * their text. The name comes before the next row is read, because later rows find their panel by
 * it.
 */
#include "Layout.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

QFont WindowFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLabel* NoteLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

double LayoutScale(const QFont& font)
{
    return QFontMetrics(font).height() / 13.0;
}

// Halves round away from zero: 5 pixels at scale 1.5 are 7.5 and become 8.
int Scaled(int designPixels, double scale)
{
    return static_cast<int>(std::lround(designPixels * scale));
}

TAutoLabel::TAutoLabel(Alignment align, QWidget* parent) : QLabel(parent), align_(align)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setTextFormat(Qt::PlainText);
    setAlignment((align == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Without margin or indent the text has the full width, so fitToText can use the bare text
    // advance as the label's width.
    setMargin(0);
    setIndent(0);
}

void TAutoLabel::SetCaption(const QString& text)
{
    setText(text);
    fitToText();
}

void TAutoLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

void TAutoLabel::fitToText()
{
    // The old right edge is taken before the resize: at x 10 and width 50 it is 60, so a text 30
    // wide moves the label to x 30.
    const int right = x() + width();
    const int newWidth = fontMetrics().horizontalAdvance(text());
    if (align_ == Alignment::Right)
        setGeometry(right - newWidth, y(), newWidth, height());
    else
        resize(newWidth, height());
}

static QWidget* createControl(const ControlSpec& row, QWidget* parent)
{
    switch (row.kind) {
    case ControlKind::Label: {
        auto* label = new TAutoLabel(row.align, parent);
        // Not SetCaption yet: fitting keeps an edge of the current geometry, which PlaceControls
        // has still to set.
        label->setText(row.text);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setText(row.text);
        return edit;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // Must come before setEditText, which has no effect on a combo box without a line edit.
        combo->setEditable(true);
        combo->setEditText(row.text);
        return combo;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(row.text, parent);
        // Otherwise Enter pressed in a dialog's edit field could click this button.
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Note: {
        auto* note = new QLabel(row.text, parent);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return note;
    }
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Button);
        return panel;
    }
    }
    // A new ControlKind needs its own case above, since PlaceControls uses the pointer unchecked.
    return nullptr;
}

void SetUpOutOfDateBanner(QLabel* banner)
{
    banner->setTextFormat(Qt::PlainText);
    banner->setText(QStringLiteral("Out of date: the last design that ran, not the inputs as they stand now."));
    banner->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    // An explicit hide keeps the banner hidden when its window is shown; it needs its own show.
    banner->hide();
}

void BringToFront(QWidget* window)
{
    // Clears only the minimized flag, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

std::vector<QWidget*> PlaceControls(QWidget* window, const std::vector<ControlSpec>& layout, double scale)
{
    std::vector<QWidget*> controls;
    controls.reserve(layout.size());
    for (const ControlSpec& row : layout) {
        QWidget* parent = window;
        if (!row.parent.isEmpty()) {
            // The search is recursive, so a panel may itself sit in a panel.
            parent = window->findChild<QWidget*>(row.parent);
            if (!parent)
                throw std::invalid_argument("layout row " + row.name.toStdString() + ": no panel named " +
                                            row.parent.toStdString() + " before it");
        }
        QWidget* control = createControl(row, parent);
        control->setObjectName(row.name);
        // At scale 1.25 a right-aligned label with left 11 and width 50 gets width 63 and left 76
        // - 63 = 13; scaling left alone would give 14 and an edge at 77.
        const int width = Scaled(row.width, scale);
        // Scaling the right edge itself keeps right-aligned columns flush,
        // whatever the rounding of each left and width.
        const int left = row.kind == ControlKind::Label && row.align == Alignment::Right
                             ? Scaled(row.left + row.width, scale) - width
                             : Scaled(row.left, scale);
        // Coordinates are relative to the parent, so a row in a panel counts from the panel's
        // corner.
        control->setGeometry(left, Scaled(row.top, scale), width, Scaled(row.height, scale));
        if (auto* label = qobject_cast<TAutoLabel*>(control))
            label->SetCaption(row.text);
        controls.push_back(control);
    }
    return controls;
}
