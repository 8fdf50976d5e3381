#include "Combline.h"

#include "ComblineResults.h"

TComblineData DesignData;
TInputForm* InputForm = nullptr;

TInputForm::TInputForm(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Design Input"));
}

void TInputForm::CalculateButtonClick() { ComblineResultsForm->ShowResults(DesignData); }

void TInputForm::ExitButtonClick() { close(); }
