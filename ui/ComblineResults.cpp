#include "ComblineResults.h"

#include "Design.h"

TComblineResultsForm* ComblineResultsForm = nullptr;

TComblineResultsForm::TComblineResultsForm(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Comb Line Filter Results"));
}

void TComblineResultsForm::ShowResults(TComblineData& data)
{
    CalcFilter(data);
    show();
    raise();
    activateWindow();
}

void TComblineResultsForm::PrintButtonClick() {}

void TComblineResultsForm::CloseButtonClick() { hide(); }
