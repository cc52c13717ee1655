#include "forms/Unit4.h"

TAbout::TAbout(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("O programe..."));
}
