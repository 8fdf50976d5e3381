// The user interface. The design input window TInputForm is the main
// window: the user types the nine design inputs, Calculate copies them one
// by one into the design record DesignData (converted by the number texts
// of NumberText.h, with the regional decimal separator of Regional.h) and
// hands the record to the results window's ShowResults (ComblineResults.h),
// which runs the design and shows it. Every event handler runs inside the
// one error boundary of ErrorReport.h, so a conversion error or a fault of
// the run ends the event with an error box and the program goes on. Both
// windows are built from layout tables (Layout.h). Closing the main window
// ends the program.
#pragma once

#include <QWidget>

#include "ComblineData.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TAutoLabel;

// The design record, zero-filled before any code runs, alive until the
// program ends; every calculation reads and writes this one instance.
extern TComblineData DesignData;

class TInputForm : public QWidget {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);
    ~TInputForm() override;

    // Reads the nine controls in a fixed order, storing each converted
    // value before the next is read, then shows the results. Catches
    // nothing: a conversion error or a fault of the run leaves at once.
    void CalculateButtonClick();
    // Closes the main window and so ends the program.
    void ExitButtonClick();

    TAutoLabel* TitleLabel;
    QLineEdit* NumElementsEdit;
    QComboBox* ResponseTypeEdit;
    QLineEdit* RippleEdit;
    QLineEdit* CentreFreqEdit;
    QLineEdit* BandwidthEdit;
    QLineEdit* LineLengthEdit;
    QLineEdit* SpacingEdit;
    QLineEdit* DielectricEdit;
    QComboBox* MaterialEdit;
    QPushButton* CalculateButton;
    QPushButton* ExitButton;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The main window, while it exists.
extern TInputForm* InputForm;
