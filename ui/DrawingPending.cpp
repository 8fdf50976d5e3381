// A build without the workshop drawing: its two export types are listed,
// and writing one says plainly that this build cannot.
#include "Drawing.h"

#include "DesignFile.h"

void ExportDrawing(const TComblineData&, const QString& path)
{
    throw EDrawingError(
        (QuotedFileName(path) + QStringLiteral(" cannot be written: this build has no workshop drawing")).toStdString());
}
