#include <QApplication>

#include "Combline.h"
#include "ComblineResults.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TInputForm inputForm;
    InputForm = &inputForm;
    TComblineResultsForm resultsForm;
    ComblineResultsForm = &resultsForm;
    inputForm.show();
    return application.exec();
}
