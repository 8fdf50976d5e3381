// The design input window, the main window of the program, and the design
// record it fills.
#pragma once

#include <QWidget>

#include "ComblineData.h"

extern TComblineData DesignData;

class TInputForm : public QWidget {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);

    void CalculateButtonClick();
    void ExitButtonClick();
};

extern TInputForm* InputForm;
