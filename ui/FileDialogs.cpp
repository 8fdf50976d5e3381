/*
 * Asks the user for a file to open or to save. Both choosers build a dialog in the folder
 * LastFolder() holds, give it the common settings through SetUp() and run it in Chosen(), which
 * remembers the folder for the next dialog of either kind.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The folder of the last file chosen, for this run of the program only.
QString& LastFolder()
{
    static QString folder = QDir::currentPath();
    return folder;
}

QString Chosen(QFileDialog& dialog)
{
    // A cancelled dialog returns before the folder is stored, so browsing alone does not move the
    // next dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    LastFolder() = QFileInfo(path).absolutePath();
    return path;
}

void SetUp(QFileDialog& dialog, const QString& name, const QStringList& filters)
{
    dialog.setObjectName(name);
    // The same dialog on every desktop, and one the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

QString FilterSuffix(const QString& filter)
{
    // The first extension counts: "Images (*.png *.jpg)" gives "png", while "All files (*)" gives
    // an empty text.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QStringList& filters)
{
    QFileDialog dialog(parent, caption, LastFolder());
    SetUp(dialog, QStringLiteral("OpenFileDialog"), filters);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Chosen(dialog);
}

QString ChooseFileToSave(QWidget* parent, const QString& caption, const QStringList& filters,
                         const QString& suggestedName)
{
    QFileDialog dialog(parent, caption, LastFolder());
    SetUp(dialog, QStringLiteral("SaveFileDialog"), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty())
        dialog.setDefaultSuffix(FilterSuffix(filters.constFirst()));
    // The signal comes only when a filter is picked, so the suffix of the first one is set by hand
    // above.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterSuffix(filter)); });
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    return Chosen(dialog);
}
