// The results window, "Comb Line Filter Results": shows one
// design, prints an image of itself on the default printer, and hides again.
//
// Its controls are the layout table ResultsLayout() placed by PlaceControls
// (Layout.h) on a client widget inside a scroll area, so scroll bars appear
// when the window is smaller than its contents. ShowResults runs the design
// (CalcFilter, Design.h) and fills the labels with FormatReal
// (NumberText.h); Print goes through TWindowPrinter (Printing.h).
//
// Each Calculate that completes makes the design's build (Realisation.h),
// which the window hands, shared and read-only, to the response and Bars
// windows it opens and to every export; each fact of it is found at most
// once. The window owns the one choice of realisation (RealisationChoice.h)
// that those windows show and every export is of. Close hands activation
// back (ChildWindow.h).
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "ChildWindow.h"
#include "ComblineData.h"
#include "DesignTexts.h"
#include "Layout.h"
#include "CutList.h"
#include "Realisation.h"

class QLabel;
class QPushButton;
class TBarsForm;
class QScrollArea;
class QThreadPool;
class TRealisationChoice;
class TResponseForm;
class TWindowPrinter;

// The window's controls in design pixels, as its layout table has them, plus the
// Response button of the response window (below Panel1, right-aligned with it),
// the Export and Bars buttons left of it, the out-of-date banner above the
// summary, and beneath them the exact loading capacitance, the printed
// design's simulated performance and the warning of impossible inputs and
// of printed bars that cannot be cut.
std::vector<ControlSpec> ResultsLayout();

class TComblineResultsForm : public TChildWindow {
    Q_OBJECT
public:
    explicit TComblineResultsForm(QWidget* parent = nullptr);
    ~TComblineResultsForm() override;

    // Runs the design on the record and shows it; a fault of the run goes
    // on to the caller with the window unchanged. How the printed design
    // performs follows when its simulation ends (PrintedPerformanceShown).
    void ShowResults(TComblineData& data);
    // The housing a design file gives (DesignTexts.h): set before
    // ShowResults, whose build stands in it; texts without a housing leave
    // the housing chosen before.
    void SetHousingTexts(const TDesignTexts& texts);
    // The housing the Bar Dimensions window chose: the design's build is
    // made again in it and handed to the windows open.
    void ChooseHousing(const THousing& housing);
    // Prints the client area as one page on the default printer; throws
    // EPrintError (Printing.h) when the job cannot start. A failure after
    // the job started is reported through ReportError once it is known.
    void PrintButtonClick();
    // Hides the window; the window that was active when it was shown
    // becomes active again.
    void CloseButtonClick();
    // Opens the response window (created on first use, owned by this
    // window) on the last design that ran to its end.
    void ResponseButtonClick();
    // The response window, once the Response button created it.
    TResponseForm* ResponseWindow() const { return response_; }
    // Asks for a file in the save dialog and writes the last design's
    // export of the chosen type there (Exports.h), of the realisation
    // chosen; what it needs of the build is found on a worker thread first.
    // The cut list and the drawing carry the tuning range held for that
    // realisation (Tuning), if any.
    void ExportButtonClick();
    // An export is waiting for its facts.
    bool Exporting() const { return exporting_ > 0; }
    // The build of the last design that ran to its end; none before.
    TSharedBuild Build() const { return build_; }
    TRealisationChoice* Choice() const { return choice_; }
    // Puts the values shown on the clipboard (ClipboardText).
    void CopyToClipboard();
    // What the window shows as tab-separated rows, which a spreadsheet
    // pastes as rows and columns: caption, value and unit of each summary
    // line; the G table (caption, value); the dimension table with its
    // headings. Only the rows of the design shown; empty before the first.
    QString ClipboardText() const;
    // Opens the Bar Dimensions window (created on first use, owned by this
    // window) on the last design that ran to its end; while it is open,
    // each ShowResults that succeeds refreshes it.
    void BarsButtonClick();
    TBarsForm* BarsForm() const { return barsForm_; }
    // Whether the inputs have changed since the design shown ran (or a
    // Calculate failed since): this window, the response window and the
    // Bar Dimensions window then say so in a banner, once they show a design.
    void SetOutOfDate(bool outOfDate);
    bool OutOfDate() const { return outOfDate_; }

    // The client area, whose image Print prints: what the window shows of
    // its contents at its present size.
    QWidget* ClientArea() const;
    TWindowPrinter* Printer() const { return printer_; }

    // The tuning range the Bars window holds for the build shown, of the
    // realisation `realisation` (the tapped bars, or the field-solved
    // coupled lines for any other); empty for a new build, or none found.
    TCutListTuning Tuning(std::size_t realisation) const;

signals:
    // The printed design's simulated performance is shown: its simulation
    // (on a worker thread, begun by ShowResults) has ended for the design
    // shown.
    void PrintedPerformanceShown();

private:
    TAutoLabel* label(const QString& name) const;
    // What the client area needs: to its lowest and rightmost control, and
    // a margin below.
    QSize contentsSize() const;
    // Simulates the printed design on a worker thread and shows how it
    // performs once it is known; "Simulating ..." meanwhile.
    void simulatePrinted(const TSharedBuild& build, char separator);
    // The visible notes one below the other, each as tall as its wrapped
    // text; the window grown to show them.
    void placeNotes();

    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    TWindowPrinter* printer_ = nullptr;
    TSharedBuild build_;
    TRealisationChoice* choice_;
    int exporting_ = 0;
    TBarsForm* barsForm_ = nullptr;
    std::optional<TDesignTexts> housingTexts_;  // a file's housing, for the next ShowResults
    std::optional<THousing> housing_;            // the housing chosen; none: the design's default
    void handBuild();
    QLabel* outOfDateNote_ = nullptr;
    bool outOfDate_ = false;
    QLabel* performance_ = nullptr;          // PrintedPerformance
    quint64 performanceRun_ = 0;             // the last simulation begun
    // Its thread, the application's: a window that goes does not wait for
    // a simulation under way, and drops one not yet begun.
    QThreadPool* simulations_ = nullptr;
    QLabel* printedBarsWarning_ = nullptr;   // impossible inputs and printed bars that cannot be cut
    TResponseForm* response_ = nullptr;  // a child window, destroyed with this one

    // Value labels, looked up once by name.
    TAutoLabel* centreFreq_;
    TAutoLabel* lowerFreq_;
    TAutoLabel* upperFreq_;
    TAutoLabel* bandwidth_;
    TAutoLabel* numElements_;
    TAutoLabel* ripple_;
    TAutoLabel* lineLenDeg_;
    TAutoLabel* lineLenMm_;
    TAutoLabel* gpSpacing_;
    TAutoLabel* endCap_;
    TAutoLabel* dielectric_;
    TAutoLabel* material_;
    TAutoLabel* unloadedQ_;
    TAutoLabel* insertionLoss_;
    TAutoLabel* exactEndCap_;
    TAutoLabel* g_[ArraySize];             // G0 .. G21
    TAutoLabel* width_[MaxElements + 1];   // Width1 .. Width20 (index 0 unused)
    TAutoLabel* spacing_[MaxElements + 1]; // Spacing1 .. Spacing20
    TAutoLabel* totWidth_[MaxElements + 1];// TotWidth1 .. TotWidth20
};
