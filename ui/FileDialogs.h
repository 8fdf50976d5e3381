// The file dialogs of both windows: Qt's own (non-native) file dialog,
// named so that tests find and drive it ("OpenFileDialog",
// "SaveFileDialog"), opening in the folder last chosen in this session.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The chosen file, or an empty text when the user cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QStringList& filters);

// A save dialog that asks before it replaces a file. A name typed without
// an extension gets the one of the chosen filter ("Touchstone (*.s2p)").
QString ChooseFileToSave(QWidget* parent, const QString& caption, const QStringList& filters,
                         const QString& suggestedName = {});

// The extension a filter offers: "s2p" for "Touchstone (*.s2p)".
QString FilterSuffix(const QString& filter);
