#include "Combline.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QThread>
#include <array>
#include <string_view>

#include "ComblineResults.h"
#include "Constants.h"
#include "DesignError.h"
#include "DesignFile.h"
#include "ErrorReport.h"
#include "FileDialogs.h"
#include "InputRanges.h"
#include "Layout.h"
#include "NumberText.h"
#include "Regional.h"

TComblineData DesignData{};

namespace {

using K = ControlKind;

// The window's layout table, in design pixels (96 dpi, 13-pixel text height).
const std::vector<ControlSpec>& InputLayout()
{
    static const std::vector<ControlSpec> layout = {
        {"TitleLabel", K::Label, 72, 16, 228, 21, "Veltrane"},
        {"NumElementsLabel", K::Label, 56, 70, 139, 13, "Number of Elements (Max 20)"},
        {"ResponseTypeLabel", K::Label, 56, 92, 100, 13, "Filter Response Type"},
        {"RippleLabel", K::Label, 56, 114, 84, 13, "Pass Band Ripple"},
        {"CentreFreqLabel", K::Label, 56, 138, 84, 13, "Centre Frequency"},
        {"BandwidthLabel", K::Label, 56, 162, 50, 13, "Bandwidth"},
        {"LineLengthLabel", K::Label, 56, 186, 56, 13, "Line Length"},
        {"SpacingLabel", K::Label, 56, 210, 107, 13, "Ground Plane Spacing"},
        {"DielectricLabel", K::Label, 56, 234, 87, 13, "Insulator Dielectric"},
        {"MaterialLabel", K::Label, 56, 256, 37, 13, "Material"},
        {"dBLabel", K::Label, 264, 116, 13, 13, "dB"},
        {"MHzLabel1", K::Label, 264, 138, 22, 13, "MHz"},
        {"MHzLabel2", K::Label, 266, 164, 22, 13, "MHz"},
        {"DegreesLabel", K::Label, 264, 188, 40, 13, "Degrees"},
        {"mmLabel", K::Label, 264, 212, 16, 13, "mm"},
        {"NumElementsEdit", K::Edit, 216, 64, 41, 21, ""},
        {"ResponseTypeEdit", K::ComboBox, 216, 88, 97, 21, ""},
        {"RippleEdit", K::Edit, 216, 112, 41, 21, ""},
        {"CentreFreqEdit", K::Edit, 216, 136, 41, 21, ""},
        {"BandwidthEdit", K::Edit, 216, 160, 41, 21, ""},
        {"LineLengthEdit", K::Edit, 216, 184, 41, 21, ""},
        {"SpacingEdit", K::Edit, 216, 208, 41, 21, ""},
        {"DielectricEdit", K::Edit, 216, 232, 41, 21, ""},
        {"MaterialEdit", K::ComboBox, 216, 256, 73, 21, ""},
        {"CalculateButton", K::Button, 66, 298, 73, 31, "Calculate"},
        {"ExitButton", K::Button, 288, 304, 41, 25, "Exit"},
        // Additions to the layout table, between Calculate and Exit.
        {"OpenButton", K::Button, 148, 304, 62, 25, "Open…"},
        {"SaveButton", K::Button, 216, 304, 62, 25, "Save…"},
    };
    return layout;
}

// The layout table's outer size is 370 x 378 with its frame: a 4-pixel
// sizing border on every side and a caption 19 pixels high. Qt sizes the
// client area and leaves the frame to the window manager.
constexpr int ClientWidth = 370 - 2 * 4;
constexpr int ClientHeight = 378 - 2 * 4 - 19;
constexpr int ScreenLeft = 192;
constexpr int ScreenTop = 107;

// "Lucida Calligraphy" bold 12 points; where it is missing (Linux), Z003,
// the calligraphic face of the URW base 35 fonts.
QFont HeadingFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Calligraphy"), QStringLiteral("Z003")});
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

// An unsorted, editable list whose items never change and whose typed
// text is read exactly as typed: no completion (it would turn a typed
// "tchebyscheff" into the item), no insertion of typed texts as items.
void SetUpList(QComboBox* list, const QStringList& items, const QString& initialText)
{
    list->setCompleter(nullptr);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setDuplicatesEnabled(true);
    list->addItems(items);
    list->setEditText(initialText);
    // A text wider than the box shows its start, as a Windows list does.
    QLineEdit* edit = list->lineEdit();
    edit->setCursorPosition(0);
    QObject::connect(list, &QComboBox::textActivated, edit, [edit](const QString& text) {
        if (edit->hasSelectedText())
            edit->setSelection(static_cast<int>(text.size()), -static_cast<int>(text.size()));
        else
            edit->setCursorPosition(0);
    });
}

// Each input's name (InputMembers, the record's field) with its edit and
// its caption in the layout.
struct TInputControl {
    const char* member;
    const char* edit;
    const char* caption;
};
constexpr std::array<TInputControl, 9> InputControls = {{
    {"NumElements", "NumElementsEdit", "NumElementsLabel"},
    {"ResponseType", "ResponseTypeEdit", "ResponseTypeLabel"},
    {"Ripple", "RippleEdit", "RippleLabel"},
    {"CentreFreq", "CentreFreqEdit", "CentreFreqLabel"},
    {"Bandwidth", "BandwidthEdit", "BandwidthLabel"},
    {"LineLength", "LineLengthEdit", "LineLengthLabel"},
    {"GPSpacing", "SpacingEdit", "SpacingLabel"},
    {"Dielectric", "DielectricEdit", "DielectricLabel"},
    {"Material", "MaterialEdit", "MaterialLabel"},
}};

const TInputControl* ControlOf(std::string_view member)
{
    for (const TInputControl& control : InputControls)
        if (member == control.member)
            return &control;
    return nullptr;
}

const TInputMember* MemberNamed(std::string_view member)
{
    for (const TInputMember& input : InputMembers)
        if (member == input.name)
            return &input;
    return nullptr;
}

// What an input must be, in the regional number format: "greater than
// 0 MHz", "between 0 and 90 degrees".
QString RequirementText(const TInputRange& range)
{
    const auto number = [](long double value) {
        return QString::fromStdString(FormatTick(value, 1, DecimalSeparator()));
    };
    const QString unit = *range.Unit ? QLatin1Char(' ') + QLatin1String(range.Unit) : QString();
    if (range.Below)
        return QStringLiteral("between %1 and %2").arg(number(range.Above), number(*range.Below)) + unit;
    return QStringLiteral("greater than %1").arg(number(range.Above)) + unit;
}

// How the window's title names a design file: Qt's "[*]" stands for the
// changed marker, so a "[*]" in the name itself is doubled.
QString TitleName(const QString& path)
{
    return QFileInfo(path).fileName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// The file dialogs' one filter: design files.
QStringList DesignFilters()
{
    return {QStringLiteral("Combline designs (*.%1)").arg(QLatin1String(DesignFileSuffix))};
}

// A list's text replaced as the window shows a text: its start in view.
void SetListText(QComboBox* list, const QString& text)
{
    list->setEditText(text);
    list->lineEdit()->setCursorPosition(0);
}

// A list's items from the design core's names, in their order.
template <std::size_t N>
QStringList ListOf(const std::array<std::string_view, N>& names)
{
    QStringList items;
    for (std::string_view name : names)
        items.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return items;
}


}  // namespace

TInputForm::TInputForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("Design Input"));
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    const double scale = LayoutScale(font());
    PlaceControls(this, InputLayout(), scale);
    move(ScreenLeft, ScreenTop);
    resize(Scaled(ClientWidth, scale), Scaled(ClientHeight, scale));

    TitleLabel = findChild<TAutoLabel*>(QStringLiteral("TitleLabel"));
    NumElementsEdit = findChild<QLineEdit*>(QStringLiteral("NumElementsEdit"));
    ResponseTypeEdit = findChild<QComboBox*>(QStringLiteral("ResponseTypeEdit"));
    RippleEdit = findChild<QLineEdit*>(QStringLiteral("RippleEdit"));
    CentreFreqEdit = findChild<QLineEdit*>(QStringLiteral("CentreFreqEdit"));
    BandwidthEdit = findChild<QLineEdit*>(QStringLiteral("BandwidthEdit"));
    LineLengthEdit = findChild<QLineEdit*>(QStringLiteral("LineLengthEdit"));
    SpacingEdit = findChild<QLineEdit*>(QStringLiteral("SpacingEdit"));
    DielectricEdit = findChild<QLineEdit*>(QStringLiteral("DielectricEdit"));
    MaterialEdit = findChild<QComboBox*>(QStringLiteral("MaterialEdit"));
    CalculateButton = findChild<QPushButton*>(QStringLiteral("CalculateButton"));
    ExitButton = findChild<QPushButton*>(QStringLiteral("ExitButton"));
    OpenButton = findChild<QPushButton*>(QStringLiteral("OpenButton"));
    SaveButton = findChild<QPushButton*>(QStringLiteral("SaveButton"));

    // The heading is the one label in its own font, and top-aligned.
    TitleLabel->setFont(HeadingFont());
    TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TitleLabel->SetCaption(TitleLabel->text());

    SetUpList(ResponseTypeEdit, ListOf(ResponseTypeNames), ListOf(ResponseTypeNames).front());
    SetUpList(MaterialEdit, ListOf(MaterialNames), ListOf(MaterialNames).front());

    // Neither button is a default button (this is no dialog, so Enter in an
    // edit presses nothing), but Enter or Space presses the focused one.
    for (QPushButton* button : {CalculateButton, ExitButton, OpenButton, SaveButton})
        button->setAutoDefault(true);

    // The two lists come after all seven edits; Open and Save follow Exit.
    const QList<QWidget*> tabOrder = {NumElementsEdit, RippleEdit,      CentreFreqEdit, BandwidthEdit,
                                      LineLengthEdit,  SpacingEdit,     DielectricEdit, ResponseTypeEdit,
                                      MaterialEdit,    CalculateButton, ExitButton,     OpenButton,
                                      SaveButton};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    NumElementsEdit->setFocus(Qt::OtherFocusReason);

    connect(CalculateButton, &QPushButton::clicked, this,
            Guarded([this] { CalculateButtonClick(); },
                    [this](std::exception_ptr failure) { return ExplainCalculateFailure(failure); }));
    connect(ExitButton, &QPushButton::clicked, this, Guarded([this] { ExitButtonClick(); }));
    connect(OpenButton, &QPushButton::clicked, this, Guarded([this] { OpenButtonClick(); }));
    connect(SaveButton, &QPushButton::clicked, this, Guarded([this] { SaveButtonClick(); }));
    const auto shortcut = [this](QKeySequence keys, const char* name) {
        auto* key = new QShortcut(keys, this);
        key->setObjectName(QLatin1String(name));
        return key;
    };
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), "OpenShortcut"), &QShortcut::activated, this,
            Guarded([this] { OpenButtonClick(); }));
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), "SaveShortcut"), &QShortcut::activated, this,
            Guarded([this] { SaveButtonClick(); }));
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "SaveAsShortcut"), &QShortcut::activated,
            this, Guarded([this] { SaveAsClick(); }));

    savedTexts_ = Texts();
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, &TInputForm::inputsChanged);
    showTitle();
}

TInputForm::~TInputForm() = default;

void TInputForm::ShowResultsIn(TComblineResultsForm* results) { results_ = results; }

void TInputForm::CalculateButtonClick()
{
    // Until this run has shown its design, the windows show an older one.
    const TDesignTexts texts = Texts();
    calculatedTexts_.reset();
    showResultsState();
    StoreInputs(texts, DecimalSeparator(), DesignData);
    ranInputs_ = DesignData;
    if (results_) {
        results_->SetHousingTexts(texts);
        results_->ShowResults(DesignData);
    }
    calculatedTexts_ = texts;
    showResultsState();
}

TFailureHelp TInputForm::ExplainCalculateFailure(std::exception_ptr failure)
{
    const auto caption = [this](const TInputControl& control) {
        return findChild<QLabel*>(QLatin1String(control.caption))->text();
    };
    // The input's edit (a list's own edit), its whole text selected.
    const auto focusOn = [this](const TInputControl& control) {
        QPointer<QLineEdit> edit = findChild<QLineEdit*>(QLatin1String(control.edit));
        if (!edit)
            edit = findChild<QComboBox*>(QLatin1String(control.edit))->lineEdit();
        return [edit] {
            if (!edit)
                return;
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        };
    };
    try {
        std::rethrow_exception(failure);
    } catch (const EInputConvertError& error) {
        const TInputControl* control = ControlOf(error.Member);
        const TInputMember* member = MemberNamed(error.Member);
        if (!control || !member)
            return {};
        QString detail = QStringLiteral("Field: ") + caption(*control);
        // A full stop typed where the regional separator is another.
        const char separator = DecimalSeparator();
        if (member->real && separator != '.' && (Texts().*member->text).contains(QLatin1Char('.')))
            detail += QStringLiteral(". This locale writes decimals as 0") + QLatin1Char(separator) +
                      QStringLiteral("1.");
        return {detail, focusOn(*control)};
    } catch (const UnknownResponseTypeError&) {
        const TInputControl* control = ControlOf("ResponseType");
        if (!control)
            return {};
        QString detail = QStringLiteral("Field: ") + caption(*control);
        // A type the list does not hold came with the design file opened.
        if (!designPath_.isEmpty() && Texts().ResponseType == savedTexts_.ResponseType)
            detail += QStringLiteral(", as read from %1").arg(QuotedFileName(designPath_));
        QStringList known;
        for (std::string_view name : ResponseTypeNames)
            known << QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        return {detail + QStringLiteral(". The known types are ") + known.join(QStringLiteral(" and ")) +
                    QLatin1Char('.'),
                focusOn(*control)};
    } catch (const FloatingPointError&) {
        const std::optional<TInputRange> range = InputOutOfRange(ranInputs_);
        const TInputControl* control = range ? ControlOf(range->Member) : nullptr;
        if (!control)
            return {};
        return {QStringLiteral("Field: %1, which must be %2").arg(caption(*control), RequirementText(*range)),
                focusOn(*control)};
    } catch (...) {
        return {};
    }
}

void TInputForm::ExitButtonClick() { close(); }

TDesignTexts TInputForm::Texts() const
{
    TDesignTexts texts{NumElementsEdit->text(),  ResponseTypeEdit->currentText(), RippleEdit->text(),
                       CentreFreqEdit->text(),   BandwidthEdit->text(),           LineLengthEdit->text(),
                       SpacingEdit->text(),      DielectricEdit->text(),          MaterialEdit->currentText()};
    // The housing has no edit here: it is the opened file's, kept as read.
    for (const THousingMember& member : HousingMembers)
        texts.*member.text = housingTexts_.*member.text;
    return texts;
}

void TInputForm::SetTexts(const TDesignTexts& texts)
{
    NumElementsEdit->setText(texts.NumElements);
    SetListText(ResponseTypeEdit, texts.ResponseType);
    RippleEdit->setText(texts.Ripple);
    CentreFreqEdit->setText(texts.CentreFreq);
    BandwidthEdit->setText(texts.Bandwidth);
    LineLengthEdit->setText(texts.LineLength);
    SpacingEdit->setText(texts.GPSpacing);
    DielectricEdit->setText(texts.Dielectric);
    SetListText(MaterialEdit, texts.Material);
    housingTexts_ = texts;
}

bool TInputForm::TextsChanged() const { return Texts() != savedTexts_; }

void TInputForm::OpenButtonClick()
{
    const QString path = ChooseFileToOpen(this, QStringLiteral("Open Design"), DesignFilters());
    if (!path.isEmpty())
        OpenDesign(path);
}

void TInputForm::OpenDesign(const QString& path)
{
    const TDesignTexts texts = LoadDesignFile(path, DecimalSeparator());
    if (TextsChanged()) {
        QMessageBox question(QMessageBox::Question, ProgramTitle(),
                             QStringLiteral("The inputs have changed since they were last opened or saved. "
                                            "Replace them with the design in %1?")
                                 .arg(QuotedFileName(path)),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("ReplaceQuestion"));
        question.setTextFormat(Qt::PlainText);
        question.setDefaultButton(QMessageBox::No);
        question.setWindowModality(Qt::ApplicationModal);
        if (question.exec() != QMessageBox::Yes)
            return;
    }
    SetTexts(texts);
    designPath_ = path;
    savedTexts_ = texts;
    inputsChanged();
}

void TInputForm::SaveButtonClick()
{
    if (designPath_.isEmpty())
        SaveAsClick();
    else
        saveTo(designPath_);
}

void TInputForm::SaveAsClick()
{
    const QString path = ChooseFileToSave(this, QStringLiteral("Save Design"), DesignFilters(),
                                          designPath_.isEmpty() ? QStringLiteral("filter.combline") : designPath_);
    if (!path.isEmpty())
        saveTo(path);
}

void TInputForm::saveTo(const QString& path)
{
    const TDesignTexts texts = Texts();
    SaveDesignFile(path, texts, DecimalSeparator());
    designPath_ = path;
    savedTexts_ = texts;
    inputsChanged();
}

void TInputForm::inputsChanged()
{
    showTitle();
    showResultsState();
}

// "Design Input" until a file is opened or saved; then the file's name
// and, while the texts differ from the file's, the changed marker.
void TInputForm::showTitle()
{
    const QString title = QStringLiteral("Design Input");
    if (designPath_.isEmpty()) {
        setWindowTitle(title);
        return;
    }
    setWindowTitle(TitleName(designPath_) + QStringLiteral("[*] — ") + title);
    setWindowModified(TextsChanged());
}

void TInputForm::showResultsState()
{
    if (results_)
        results_->SetOutOfDate(!calculatedTexts_ || Texts() != *calculatedTexts_);
}

bool TInputForm::MayClose()
{
    if (designPath_.isEmpty() || !TextsChanged())
        return true;
    QMessageBox question(QMessageBox::Warning, ProgramTitle(),
                         QStringLiteral("The inputs have changed since %1 was last opened or saved. "
                                        "Save them before closing?")
                             .arg(QuotedFileName(designPath_)),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setObjectName(QStringLiteral("CloseQuestion"));
    question.setTextFormat(Qt::PlainText);
    question.setDefaultButton(QMessageBox::Save);
    question.setEscapeButton(QMessageBox::Cancel);
    question.setWindowModality(Qt::ApplicationModal);
    switch (question.exec()) {
    case QMessageBox::Save:
        return RunReported([this] { SaveButtonClick(); });
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// The main window: closing it, by Exit or from its frame, ends the
// message loop whatever other window is showing, once MayClose says so.
// Not by quit(): that asks every window to close in turn and is called
// off when one refuses (the results window only hides), leaving the
// windows after it, in an order that changes from run to run, showing.
// Outside any message loop there is none to end (exit() would make every
// later loop, a dialog's too, end at once).
void TInputForm::closeEvent(QCloseEvent* event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
