// The user interface. The design input window TInputForm is the main
// window: the user types the nine design inputs, Calculate copies them one
// by one into the design record DesignData (converted by the number texts
// of NumberText.h, with the regional decimal separator of Regional.h) and
// hands the record to the results window's ShowResults (ComblineResults.h),
// which runs the design and shows it (main() hands it that window). Open
// and Save keep the nine texts in a design file (DesignFile.h). Every
// event handler runs inside the one error boundary of ErrorReport.h, so a
// conversion error or a fault of the run ends the event with an error box
// and the program goes on; the box names the input at fault, which then
// has the focus. Both windows are built from layout tables (Layout.h).
// Closing the main window ends the program, after asking whether to save a
// design file whose texts changed.
//
// The layers: design/ (the Qt-free numeric core) -> report/ (the Qt-free
// tables, cut list, Touchstone file and number texts, read from a design's
// build) -> ui/ (these windows, the drawing, the exports) -> app/ (main).
#pragma once

#include <QWidget>
#include <exception>
#include <optional>

#include "ComblineData.h"
#include "DesignTexts.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TAutoLabel;
struct TFailureHelp;
class TComblineResultsForm;

// The design record, zero-filled before any code runs, alive until the
// program ends; every calculation reads and writes this one instance.
extern TComblineData DesignData;

class TInputForm : public QWidget {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);
    ~TInputForm() override;

    // The results window Calculate shows the design in (main() builds both
    // and hands this window that one); without one, Calculate stores the
    // inputs and shows nothing.
    void ShowResultsIn(TComblineResultsForm* results);
    TComblineResultsForm* ResultsWindow() const { return results_; }

    // Reads the nine controls in a fixed order, storing each converted
    // value before the next is read, then shows the results. Catches
    // nothing: a conversion error or a fault of the run leaves at once.
    void CalculateButtonClick();
    // What the error box of a failed Calculate adds: the input at fault
    // ("Field: Centre Frequency", and what a real input must be when the
    // run faulted on it), and the focus on that input, its text selected.
    TFailureHelp ExplainCalculateFailure(std::exception_ptr failure);
    // Closes the main window and so ends the program (see closeEvent).
    void ExitButtonClick();
    // Asks for a design file (the open dialog) and opens it with OpenDesign.
    void OpenButtonClick();
    // Writes the nine texts as they stand to the file last opened or saved,
    // or to one chosen in the save dialog the first time.
    void SaveButtonClick();
    // Always asks for the file to write ("Save As").
    void SaveAsClick();

    // Reads the design file and puts its nine texts into the nine controls,
    // calculating nothing; asks first when the texts changed since the last
    // open or save, and leaves the window unchanged when the user says No.
    // Throws EFileError (DesignFile.h), the window unchanged, for a file
    // that cannot be used.
    void OpenDesign(const QString& path);

    // The nine controls' texts as they stand, and putting texts into them.
    TDesignTexts Texts() const;
    void SetTexts(const TDesignTexts& texts);
    // The texts differ from those of the last open or save (or from the
    // window's first texts when there was none).
    bool TextsChanged() const;
    // The file last opened or saved; empty before.
    QString DesignPath() const { return designPath_; }
    // Whether the window may close: at once with no file opened or saved,
    // or with the texts as they were then; otherwise after asking Save,
    // Discard or Cancel (false for Cancel and for a Save that failed,
    // whose error box has been shown).
    bool MayClose();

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
    QPushButton* OpenButton;
    QPushButton* SaveButton;

protected:
    // Closing by Exit or from the frame ends the program, once MayClose.
    void closeEvent(QCloseEvent* event) override;

private:
    void saveTo(const QString& path);
    // After every change of the texts, of the file or of the last run.
    void inputsChanged();
    void showTitle();
    void showResultsState();

    TComblineResultsForm* results_ = nullptr;
    QString designPath_;
    TDesignTexts savedTexts_;
    // The texts of the last Calculate that ran to its end; none before
    // one, and none from the start of a Calculate until it succeeds.
    std::optional<TDesignTexts> calculatedTexts_;
    // The inputs the last run started from (the run rewrites the line
    // length in radians), to tell which of them a fault follows from.
    TComblineData ranInputs_{};
    TDesignTexts housingTexts_;  // the housing's texts of the design opened (only those are read)
};
