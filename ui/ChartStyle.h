// The response window's chart style, shared by every window that plots a
// response (ResponseWindow.cpp, ToleranceWindow.cpp): tick labels in the
// program's number texts, line series and axes made alike, the pens of
// |S21| and |S11|.
#pragma once

#include <QCategoryAxis>
#include <QChart>
#include <QColor>
#include <QLineSeries>
#include <QPen>

// A step of 1, 2 or 5 times a power of ten that divides the span into at
// most `most` intervals; 0 for a span that is not positive and finite.
double NiceStep(double span, int most);
// An axis from first to last whose tick labels are FormatTick's, every
// step; at most 64 ticks, none for a step that is not positive and finite.
void SetTicks(QCategoryAxis* axis, double first, double last, double step);
QLineSeries* NewSeries(QChart* chart, const QString& name, const QString& title, const QPen& pen);
QCategoryAxis* NewAxis(QChart* chart, const QString& name, const QString& title, Qt::Alignment side);

inline QPen S21Pen() { return QPen(QColor(0, 70, 170), 2); }
inline QPen S11Pen() { return QPen(QColor(200, 60, 0), 1.5); }
