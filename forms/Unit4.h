#pragma once

#include <QDialog>

// The About dialog: the program's name, picture and links, and the joke question behind the π
// label. It is created once and shown modally by the main window's About command.
class TAbout : public QDialog {
    Q_OBJECT

public:
    explicit TAbout(QWidget* parent = nullptr);
};
