// The yardstick of the start-up benchmark: a plain Qt Widgets window with the main window's set
// of controls (a menu bar with the same menus, two line edits, four labels, a progress bar and a
// timer) and nothing else: no icon, no dialogs, no word list, no sound, the default fonts. It
// stands where the main window stands, in the middle of the screen: a window under the pointer
// loads the cursor of the control beneath it before its first frame.
// Built as bare_window_fonts (BARE_WINDOW_FORM_FONTS), it draws its controls in the faces and sizes
// the main window draws its own in, each of which costs Qt a font engine of its own.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace {

#ifdef BARE_WINDOW_FORM_FONTS
constexpr bool kFormFonts = true;
#else
constexpr bool kFormFonts = false;
#endif

QFont formFont(const char* family, int pixels, bool bold,
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(hinting);
    return font;
}

// Gives `widget` the font of the main window's control in its place, where the faces are asked
// for; the default font otherwise.
void setFormFont(QWidget* widget, const char* family, int pixels, bool bold,
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting)
{
    if (kFormFonts)
        widget->setFont(formFont(family, pixels, bold, hinting));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (kFormFonts)
        QApplication::setFont(formFont("Liberation Sans", 11, false));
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
    setFormFont(templateBox, "Liberation Mono", 27, true, QFont::PreferFullHinting);
    templateBox->setGeometry(8, 40, 646, 39);
    auto* typingBox = new QLineEdit(client);
    typingBox->setGeometry(8, 88, 646, 39);
    setFormFont(typingBox, "Liberation Mono", 27, true, QFont::PreferFullHinting);
    auto* speedCaption = new QLabel(QStringLiteral("Úderov za minútu:"), client);
    speedCaption->setGeometry(520, 8, 104, 13);
    setFormFont(speedCaption, "Liberation Sans", 11, true);
    (new QLabel(QStringLiteral("0"), client))->setGeometry(632, 8, 6, 13);
    auto* gauge = new QProgressBar(client);
    gauge->setGeometry(72, 8, 177, 17);
    gauge->setValue(100);
    auto* accuracyCaption = new QLabel(QStringLiteral("Presnosť:"), client);
    accuracyCaption->setGeometry(8, 10, 55, 13);
    setFormFont(accuracyCaption, "Liberation Sans", 11, true);
    auto* watermark = new QLabel(QStringLiteral("Vetrink"), client);
    watermark->setGeometry(8, 160, 649, 37);
    watermark->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setFormFont(watermark, "Liberation Sans", 32, true);
    QTimer clock;
    clock.setInterval(1000);

    window.setFixedSize(660, 201 + window.menuBar()->sizeHint().height());
    typingBox->setFocus();
    QRect placed = window.rect();
    placed.moveCenter(window.screen()->availableGeometry().center());
    window.move(placed.topLeft());
    window.show();
    return application.exec();
}
