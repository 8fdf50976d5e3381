// The results window's exports on the offscreen platform: the Export
// button beside Response, the real save dialog driven to each file type,
// the files it writes, the refusals in the error box, and Ctrl+C putting
// the values shown on the clipboard as rows and columns.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QRadioButton>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "BarsWindow.h"
#include "Combline.h"
#include "ComblineResults.h"
#include "CutList.h"
#include "Design.h"
#include "DesignTexts.h"
#include "ErrorReport.h"
#include "Exports.h"
#include "RealisationChoice.h"
#include "ResponseWindow.h"
#include "FileSystemFaults.h"
#include "WindowTestSupport.h"

namespace {

// Five resonators, equal ripple: rows G0..G6 and five bars.
TComblineData Design()
{
    TComblineData design{};
    StoreInputs({"5", "Tchebyscheff", "0.1", "1000", "100", "45", "10", "1", "Copper"}, '.', design);
    return design;
}

std::string Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<unreadable>");
}

}  // namespace

class TExportWindowTests : public QObject {
    Q_OBJECT

    std::unique_ptr<TInputForm> input;
    std::unique_ptr<TComblineResultsForm> results;
    std::unique_ptr<TBoxCatcher> catcher;
    QTemporaryDir folder;
    TComblineData shown;  // the record after the run the window shows

    QPushButton* button(const char* name) { return Control<QPushButton>(results.get(), name); }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    void exportTo(const QString& file)
    {
        catcher->AnswerFileDialog(file);
        QTest::mouseClick(button("ExportButton"), Qt::LeftButton);
        QVERIFY(WaitForWorkers());
        const QList<TCapturedDialog> dialogs = catcher->TakeDialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.front().name, QStringLiteral("SaveFileDialog"));
        QCOMPARE(dialogs.front().mode, QFileDialog::AcceptSave);
        QCOMPARE(dialogs.front().filters, (QStringList{"Touchstone (*.s2p)", "Cut list (*.csv)", "SVG drawing (*.svg)",
                                                       "PDF drawing (*.pdf)", "openEMS model (*.py)"}));
    }

private slots:
    void init()
    {
        catcher = std::make_unique<TBoxCatcher>();
        input = std::make_unique<TInputForm>();
        results = std::make_unique<TComblineResultsForm>();
        input->ShowResultsIn(results.get());
        input->show();
        shown = Design();
        results->ShowResults(shown);
        QVERIFY(QTest::qWaitForWindowActive(results.get()));
    }

    void cleanup()
    {
        results.reset();
        input.reset();
        VerifyNoBoxLeft(catcher);
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    }

    // Left of Response on its row, overlapping nothing, inside the first
    // client area; after Response in the keyboard order.
    void exportButtonSitsLeftOfResponse()
    {
        QPushButton* exportButton = button("ExportButton");
        QCOMPARE(exportButton->geometry(), QRect(358, 484, 81, 25));
        QCOMPARE(exportButton->text(), QStringLiteral("Export…"));
        QVERIFY(!exportButton->isDefault());
        QCOMPARE(exportButton->y(), button("ResponseButton")->y());
        QVERIFY(exportButton->geometry().right() < button("ResponseButton")->x());
        QVERIFY(exportButton->geometry().bottom() < 516);
        for (QWidget* other : exportButton->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != exportButton)
                QVERIFY2(!other->geometry().intersects(exportButton->geometry()), qPrintable(other->objectName()));
        button("ResponseButton")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button("ResponseButton"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), exportButton);
    }

    // The type chosen by the file's extension, or by the chosen filter's
    // where the name has none; the files are those of the design shown.
    void exportWritesTheChosenType()
    {
        exportTo(path("filter.s2p"));
        QCOMPARE(Contents(path("filter.s2p")), TouchstoneOf(TDesignBuild(shown), DefaultSweep(shown)));
        exportTo(path("filter.csv"));
        QCOMPARE(Contents(path("filter.csv")), CutListText(TDesignBuild(shown)));
        exportTo(path("bare"));  // the first filter's extension
        QCOMPARE(Contents(path("bare.s2p")), TouchstoneOf(TDesignBuild(shown), DefaultSweep(shown)));
    }

    // One choice of realisation: the tapped bars chosen in the response
    // window are what the Bars window shows and what every export is of
    // (the Touchstone file, the cut list with its tapped rows, the tapped
    // drawing); coupled lines chosen in the Bars window make the response
    // window show the field-solved bars, and the exports follow again.
    void oneChoiceDrivesEveryExport()
    {
        QTest::mouseClick(button("ResponseButton"), Qt::LeftButton);
        TResponseForm* response = results->ResponseWindow();
        auto* list = response->findChild<QComboBox*>(QStringLiteral("RealisationList"));
        list->setCurrentIndex(int(TappedRealisation));
        QVERIFY(WaitForWorkers());
        QTest::mouseClick(button("BarsButton"), Qt::LeftButton);
        QVERIFY(WaitForWorkers());
        TBarsForm* bars = results->BarsForm();
        QVERIFY(bars->TappedShown());
        QCOMPARE(bars->TappedSearches(), 1);
        const TDesignBuild build(shown);
        TSweep sweep = DefaultSweep(shown);
        sweep.Network.Realisation = TappedRealisation;
        exportTo(path("tapped.s2p"));
        QCOMPARE(Contents(path("tapped.s2p")), TouchstoneOf(build, sweep));
        exportTo(path("tapped.csv"));
        QCOMPARE(Contents(path("tapped.csv")), CutListText(build, TappedRealisation));
        exportTo(path("tapped.svg"));
        QVERIFY(Contents(path("tapped.svg")).find("Comb-line band-pass filter: tapped bars") != std::string::npos);

        QTest::mouseClick(bars->findChild<QRadioButton*>(QStringLiteral("CoupledChoice")), Qt::LeftButton);
        QVERIFY(WaitForWorkers());
        QCOMPARE(list->currentIndex(), int(FieldSolvedRealisation));
        QCOMPARE(response->Choice().Realisation, FieldSolvedRealisation);
        exportTo(path("coupled.csv"));
        QCOMPARE(Contents(path("coupled.csv")), CutListText(build, FieldSolvedRealisation));
        exportTo(path("coupled.svg"));
        QVERIFY(Contents(path("coupled.svg")).find("tapped") == std::string::npos);
        // Back to the network as designed; the Bars window stays on coupled lines.
        list->setCurrentIndex(0);
        QVERIFY(!bars->TappedShown());
        QCOMPARE(results->Choice()->Realisation(), std::size_t(0));
    }

    // With the response window open, the Touchstone file is of what it
    // shows: here the field-solved bars, lossless.
    void touchstoneFollowsTheResponseWindow()
    {
        QTest::mouseClick(button("ResponseButton"), Qt::LeftButton);
        TResponseForm* response = results->ResponseWindow();
        QVERIFY(response);
        response->findChild<QComboBox*>(QStringLiteral("RealisationList"))->setCurrentIndex(2);
        response->findChild<QCheckBox*>(QStringLiteral("LosslessCheck"))->setChecked(true);
        exportTo(path("solved.s2p"));
        const std::string written = Contents(path("solved.s2p"));
        QVERIFY(written.find("! Field-solved bars; Lossless; ports of 50 ohms\n") != std::string::npos);
        TSweep sweep = DefaultSweep(shown);
        sweep.Network = {2, true};
        QVERIFY(WaitForWorkers());
        QCOMPARE(written, TouchstoneOf(TDesignBuild(shown), sweep));
        QVERIFY(written != TouchstoneOf(TDesignBuild(shown), DefaultSweep(shown)));
    }

    // The two drawing types are the workshop drawing's (Drawing.h), chosen
    // by the extension.
    void drawingsAreTheWorkshopDrawing()
    {
        exportTo(path("filter.svg"));
        exportTo(path("filter.pdf"));
        QVERIFY(catcher->Take().isEmpty());
        QVERIFY(Contents(path("filter.svg")).find("<svg") != std::string::npos);
        QVERIFY(Contents(path("filter.pdf")).rfind("%PDF-", 0) == 0);
    }

    // The cut list's widths, gaps and totals are the window's texts.
    void cutListAgreesWithTheWindow()
    {
        const std::string csv = CutListText(TDesignBuild(shown));
        for (int k = 1; k <= 5; ++k) {
            const std::string row = "line,Resonator " + std::to_string(k) + "," + ",," +
                                    results->findChild<QLabel*>(QStringLiteral("Width%1").arg(k))->text().toStdString() +
                                    ",";
            QVERIFY2(csv.find(row) != std::string::npos, row.c_str());
        }
        const std::string loss = "loss,InsertionLoss," +
                                 results->findChild<QLabel*>(QStringLiteral("InsertionLoss"))->text().toStdString() +
                                 ",dB";
        QVERIFY2(csv.find(loss) != std::string::npos, loss.c_str());
    }

    // The field-solved cells of the file the Export button writes are the
    // Bar Dimensions window's texts for the same design, mark aside: each
    // line's record carries its width, gap, left edge and loading
    // capacitance as the window's table shows them, before the cells of
    // the bars in their housing.
    void exportedCutListCarriesTheBarsWindowsTable()
    {
        exportTo(path("bars.csv"));
        const QString csv = QString::fromStdString(Contents(path("bars.csv")));
        QTest::mouseClick(button("BarsButton"), Qt::LeftButton);
        QVERIFY(WaitForWorkers());
        QVERIFY(results->BarsForm());
        const auto* table = results->BarsForm()->findChild<QTableWidget*>(QStringLiteral("BarTable"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 7);
        const QStringList records = csv.split(QStringLiteral("\r\n"));
        for (int row = 0; row < table->rowCount(); ++row) {
            const auto text = [&](int column) {
                const QTableWidgetItem* item = table->item(row, column);
                return item ? item->text().remove(QStringLiteral(" *")) : QString();
            };
            const QString ending = QStringList{text(TBarsForm::WidthColumn), text(TBarsForm::GapColumn),
                                               text(TBarsForm::EdgeColumn), text(TBarsForm::CapacitanceColumn)}
                                       .join(QLatin1Char(','));
            const QString opening = QStringLiteral("line,") + text(TBarsForm::LineColumn) + QLatin1Char(',');
            const auto record = std::find_if(records.begin(), records.end(),
                                             [&opening](const QString& r) { return r.startsWith(opening); });
            QVERIFY2(record != records.end(), qPrintable(opening));
            QVERIFY2(record->contains(QLatin1Char(',') + ending + QLatin1Char(',')),
                     qPrintable(*record + QStringLiteral(" | ") + ending));
        }
        results->BarsForm()->hide();
    }

    // Each export on a full disk: one box with the system's reason, and
    // the old file byte for byte.
    void exportsToAFullDiskReportAndKeepTheOldFile()
    {
        const TFullFolder full;
        if (!full.Mounted())
            QSKIP(qPrintable(full.SkipReason()));
        for (const char* name : {"filter.s2p", "filter.csv", "filter.svg"}) {
            QFile old(full.FilePath(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.write("old contents\n") > 0);
        }
        QVERIFY(full.Fill());
        for (const char* name : {"filter.s2p", "filter.csv", "filter.svg"}) {
            const QByteArray before = Checksum(full.FilePath(name));
            catcher->PressOnQuestions(QMessageBox::Yes);  // the dialog's "replace the existing file?"
            exportTo(full.FilePath(name));
            const QList<TCapturedBox> boxes = catcher->Take();
            QCOMPARE(boxes.size(), 2);
            QCOMPARE(boxes.front().icon, QMessageBox::Warning);
            VerifyStopBox(boxes.back(), QStringLiteral("'%1' cannot be written: No space left on device.").arg(name));
            QCOMPARE(Checksum(full.FilePath(name)), before);
        }
        QCOMPARE(StagingLeftIn(full.FilePath(".")), QStringList());
    }

    // What cannot be exported is said in the error box, and nothing is written.
    void refusedExportsAreReported()
    {
        // No process may create a file in /sys, root neither. (Not /proc: a
        // file dialog opened there reads its files, some of which never answer.)
        exportTo(QStringLiteral("/sys/filter.csv"));
        QList<TCapturedBox> boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.front().text.startsWith("'filter.csv' cannot be written: "), qPrintable(boxes.front().text));
        // Chosen last, so that the next test's dialog opens in its own folder.
        exportTo(path("filter.txt"));
        boxes = catcher->Take();
        QCOMPARE(boxes.size(), 1);
        VerifyStopBox(boxes.front(), "'filter.txt' is not of a type that can be exported: .s2p, .csv, .svg, .pdf, .py.");
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFile::exists("/sys/filter.csv"));
    }

    // Ctrl+C: tab-separated rows a spreadsheet pastes as rows and columns.
    void ctrlCCopiesTheValuesAsRows()
    {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(results.get(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, results->ClipboardText());
        const QStringList rows = copied.split('\n');
        QCOMPARE(rows.front(), QStringLiteral("Centre Frequency\t1000.00\tMHz"));
        QVERIFY(rows.contains("Resonator material used\tCopper\t"));
        QVERIFY(rows.contains("Estimated insertion loss\t" + results->findChild<QLabel*>("InsertionLoss")->text() + "\tdB"));
        // The G table: G(0) .. G(6), caption and value.
        for (int k = 0; k <= 6; ++k)
            QVERIFY2(rows.contains(QStringLiteral("G(%1) =\t%2").arg(k).arg(
                         results->findChild<QLabel*>(QStringLiteral("G%1").arg(k))->text())),
                     qPrintable(QString::number(k)));
        QVERIFY(!copied.contains("G(7) ="));
        // The dimension table: a heading row, then one row per bar, four columns.
        const qsizetype heading = rows.indexOf("Resonator Number\tWidth (mm)\tSpacing from last (mm)\tTotal width (mm)");
        QVERIFY(heading > 0);
        QCOMPARE(rows.mid(heading + 1).filter(QRegularExpression("^\\d+\\t")).size(), 5);
        QCOMPARE(rows.at(heading + 1).split('\t').size(), 4);
        QCOMPARE(rows.at(heading + 1).split('\t').at(2), QString());  // no gap before the first bar
        QCOMPARE(rows.at(heading + 5).split('\t').at(3), results->findChild<QLabel*>("TotWidth5")->text());
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TExportWindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "ExportWindowTests.moc"
