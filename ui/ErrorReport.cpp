#include "ErrorReport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

QString ApplicationTitle(const QString& executablePath)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0)
        name.truncate(stop);
    return name.left(1) + name.mid(1).toLower();
}

QString ProgramTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

QString BoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString MessageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

void ReportError(const QString& message, const QString& detail)
{
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();

    QMessageBox box(QMessageBox::Critical, ProgramTitle(), BoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // The message quotes what the user typed: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    // The detail is one line: wrapped, it would break inside a field's
    // caption ("(Max" / "20)") in a box only as wide as the message.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    // Without a window manager nothing hands the activation back.
    if (previouslyActive && previouslyActive->isVisible())
        previouslyActive->activateWindow();
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportError(MessageOf(std::current_exception()));
        return true;
    }
}
