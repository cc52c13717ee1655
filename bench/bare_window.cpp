// The yardstick of the start-up benchmark: a plain Qt Widgets window with the main window's set
// of controls (a menu bar with the same menus, two line edits, four labels, a progress bar and a
// timer) and nothing else: no icon, no dialogs, no word list, no sound, the default fonts.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));

    QMenu* file = window.menuBar()->addMenu(QStringLiteral("Súbor"));
    file->addAction(QStringLiteral("Začať odznova"))->setShortcut(QKeySequence(Qt::Key_F2));
    QAction* pause = file->addAction(QStringLiteral("Pauza"));
    pause->setShortcut(QKeySequence(Qt::Key_F3));
    pause->setCheckable(true);
    pause->setChecked(true);
    file->addAction(QStringLiteral("Nastavenia"))->setShortcut(QKeySequence(Qt::Key_F4));
    file->addSeparator();
    QObject::connect(
        file->addAction(QStringLiteral("Skončiť")), &QAction::triggered, &window, &QWidget::close);
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("Pomocník"));
    help->addAction(QStringLiteral("O programe..."))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));

    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    auto* templateBox = new QLineEdit(QStringLiteral("Dobrý deň, milý priateľ vetra"), client);
    templateBox->setReadOnly(true);
    templateBox->setGeometry(8, 40, 646, 39);
    auto* typingBox = new QLineEdit(client);
    typingBox->setGeometry(8, 88, 646, 39);
    (new QLabel(QStringLiteral("Úderov za minútu:"), client))->setGeometry(520, 8, 104, 13);
    (new QLabel(QStringLiteral("0"), client))->setGeometry(632, 8, 6, 13);
    auto* gauge = new QProgressBar(client);
    gauge->setGeometry(72, 8, 177, 17);
    gauge->setValue(100);
    (new QLabel(QStringLiteral("Presnosť:"), client))->setGeometry(8, 10, 55, 13);
    auto* watermark = new QLabel(QStringLiteral("Vetrink"), client);
    watermark->setGeometry(8, 160, 649, 37);
    watermark->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QTimer clock;
    clock.setInterval(1000);

    window.setFixedSize(660, 201 + window.menuBar()->sizeHint().height());
    typingBox->setFocus();
    window.show();
    return application.exec();
}
