// The results window: shows one design, prints an image of itself on the
// default printer, and hides again.
#pragma once

#include <QWidget>

#include "ComblineData.h"

class TComblineResultsForm : public QWidget {
    Q_OBJECT
public:
    explicit TComblineResultsForm(QWidget* parent = nullptr);

    // Runs the design on the record and shows it; a fault of the run goes
    // on to the caller with the window unchanged.
    void ShowResults(TComblineData& data);
    void PrintButtonClick();
    void CloseButtonClick();
};

extern TComblineResultsForm* ComblineResultsForm;
