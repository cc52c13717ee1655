// The main window (TMainWnd): building its controls and menu, passing its events to the typing
// exercise, and the window operations the exercise calls.

#include "forms/Unit1.h"

#include "components/WavePlay.h"
#include "core/LineGenerator.h"
#include "core/TypingExercise.h"
#include "forms/PlaceTable.h"
#include "forms/Startup.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "streaming/StoredDescription.h"
#include "system/Cp1250.h"
#include "system/KeyCodes.h"
#include "widgets/Accessibility.h"
#include "widgets/Colours.h"
#include "widgets/ErrorBox.h"
#include "widgets/Fonts.h"
#include "widgets/Gauge.h"
#include "widgets/Modal.h"
#include "widgets/SpinEdit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>

#include <array>
#include <cstring>
#include <type_traits>

TMainWnd* MainWnd = nullptr;
TAbout* About = nullptr;

namespace {

using Kind = TMainWnd::Kind;
constexpr unsigned kLeftTop = TMainWnd::AnchorLeft | TMainWnd::AnchorTop;
constexpr unsigned kLeftTopRight = kLeftTop | TMainWnd::AnchorRight;
constexpr unsigned kTopRight = TMainWnd::AnchorTop | TMainWnd::AnchorRight;
constexpr QRgb kGray = 0x808080;
// The desktop's colours that the form names (see TMainWnd::Place).
constexpr std::optional<QRgb> clWindowText;
constexpr std::optional<QRgb> clWindow;
constexpr std::optional<QRgb> clBtnFace;

// The longest template line the line generator makes; both boxes show one whole.
constexpr int kLongestLine = 40;

// Shown in the template box only when the word list could not be loaded.
constexpr char kPlaceholder[] = "Slovník sa nenačítal.";

// What a screen reader is told of the typing box while it is red, as the description of the box,
// and says when it turns red; and what it says when the box is right again.
constexpr char kTypingError[] = "Chyba";
constexpr char kTypingRight[] = "Bez chyby";

// The client area's controls in the order the window declares them.
// clang-format off
constexpr std::array<TMainWnd::Place, 7> kPlaces{{
    // name          kind         left top  width height caption
    //   font family      px  bold  colour        background        anchors        auto   r/o    right
    {"Predloha",    Kind::Edit,   8,  40, 646, 39, kPlaceholder,
        "Courier New",    27, true,  clWindowText, TMainWnd::kYellow, kLeftTopRight, false, true,  false},
    {"Text",        Kind::Edit,   8,  88, 646, 39, "",
        "Courier New",    27, true,  clWindowText, clWindow,          kLeftTopRight, false, false, false},
    {"Label1",      Kind::Label, 520,  8, 104, 13, "Úderov za minútu:",
        nullptr,          11, true,  clWindowText, clBtnFace,         kTopRight,     true,  false, false},
    {"SpM",         Kind::Label, 632,  8,   6, 13, "0",
        nullptr,          11, false, clWindowText, clBtnFace,         kTopRight,     true,  false, false},
    {"Correctness", Kind::Gauge,  72,  8, 177, 17, "",
        "MS Sans Serif",  11, false, clWindowText, 0xFFFFFF,          kLeftTop,      false, false, false},
    {"Label2",      Kind::Label,   8, 10,  55, 13, "Presnosť:",
        nullptr,          11, true,  clWindowText, clBtnFace,         kLeftTop,      true,  false, false},
    {"vetrink",     Kind::Label,   8, 160, 649, 37, "Vetrink",
        "MS Sans Serif",  32, true,  kGray,        clBtnFace,         kLeftTopRight, false, false, true},
}};

constexpr std::array<TMainWnd::MenuPlace, 8> kMenuPlaces{{
    {"Sbor1",       nullptr,    "Súbor",         0,                                    std::nullopt,    false},
    {"Zaaodznova1", "Sbor1",    "Začať odznova", Qt::Key_F2,                           Picture::Sheet,  false},
    {"Pauza1",      "Sbor1",    "Pauza",         Qt::Key_F3,                           Picture::Clock,  true},
    {"Nastavenia1", "Sbor1",    "Nastavenia",    Qt::Key_F4,                           Picture::Gear,   false},
    {"N1",          "Sbor1",    "-",             0,                                    std::nullopt,    false},
    {"Skoni1",      "Sbor1",    "Skončiť",       0,                                    Picture::Exit,   false},
    {"Pomocnk1",    nullptr,    "Pomocník",      0,                                    std::nullopt,    false},
    {"Oprograme1",  "Pomocnk1", "O programe...", (Qt::CTRL | Qt::Key_A).toCombined(),  Picture::Info,   false},
}};
// clang-format on

void setColor(QWidget* widget, QPalette::ColorRole role, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, QColor(color));
    widget->setPalette(palette);
}

// The typing box in the scheme's edit box colours (clWindow, clWindowText), in one palette, also
// while it is disabled: the finished line stays as readable as the line being typed.
void showInWindowColours(QWidget* box)
{
    const QPalette scheme = QApplication::palette(box);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, scheme.color(QPalette::Active, QPalette::Base));
    palette.setColor(QPalette::Text, scheme.color(QPalette::Active, QPalette::Text));
    box->setPalette(palette);
}

// A fixed ground, with the text colour that reads on it. Both colours change in one palette, so a
// key that turns the box red or back changes its palette once.
void showOnFixedGround(QWidget* control, QPalette::ColorRole ink, QRgb ground)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, QColor(ground));
    palette.setColor(ink, textColourOn(QColor(ground)));
    control->setPalette(palette);
}

// The form's colours on a control: a fixed ground with the text that reads on it, a fixed text
// colour, or the desktop's colours, which the control's own palette roles take from the scheme.
void applyColours(QWidget* control, const TMainWnd::Place& place)
{
    const QPalette::ColorRole ink
        = place.kind == Kind::Edit ? QPalette::Text : QPalette::WindowText;
    if (place.background)
        showOnFixedGround(control, ink, *place.background);
    if (place.fontColor)
        setColor(control, ink, *place.fontColor);
    if (place.kind == Kind::Edit && !place.background)
        showInWindowColours(control);
}

// Swallows what is left of the Alt key that opened a menu with Alt and a letter. A screen
// reader's bridge hands key events on once the reader has seen them: the press of Alt can come
// again after the menu has opened, and closes it (Orca let Alt+S open Súbor only from the second
// time on). Nor is the release of Alt a key typed into the typing box. Another key, a click or a
// second and a half end the wait.
class AltEater : public QObject {
public:
    explicit AltEater(QObject* parent)
        : QObject(parent)
    {
        QTimer::singleShot(1500, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
                return true;
            if (event->type() == QEvent::KeyPress)
                deleteLater();
            break;
        case QEvent::MouseButtonPress:
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }
};

void eatAltOfMenuKey()
{
    qApp->installEventFilter(new AltEater(qApp));
}

// Keeps the label's left edge and height and gives it the width of its text.
void fitWidthToText(QLabel* label)
{
    label->resize(label->sizeHint().width(), label->height());
}

} // namespace

std::span<const TMainWnd::Place> TMainWnd::places()
{
    return kPlaces;
}

std::span<const TMainWnd::MenuPlace> TMainWnd::menuPlaces()
{
    return kMenuPlaces;
}

TMainWnd::TMainWnd(QWidget* parent)
    : QMainWindow(parent)
    , m_exercise(std::make_unique<TypingExercise>(*this, LineGenerator::program()))
{
    buildUi();
}

TMainWnd::~TMainWnd() = default;

template <class T> T* TMainWnd::addControl(QWidget* client, const char* name)
{
    const Place& place = placeNamed(kPlaces, name);
    auto* control = new T(client);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(place.left, place.top, place.width, place.height);
    if constexpr (std::is_same_v<T, QLineEdit>) {
        control->setReadOnly(place.readOnly);
        // Qt's line edit keeps two pixels clear before the text; one is enough, and the pixel won
        // is the one that 40 letters of 16 pixels and the cursor behind them lack in a box of 646.
        control->setTextMargins(-1, 0, 0, 0);
    }
    if (place.fontFamily || place.fontPixels != 11 || place.bold) {
        QFont font
            = windowsFont(place.fontFamily ? place.fontFamily : "MS Sans Serif", place.fontPixels);
        font.setBold(place.bold);
        // The face the system gives for "Courier New" may be wider than the font the form was
        // laid out for: the last letters of a long line would be cut off and the typing box would
        // scroll its text at the last letter. The box keeps the form's height where full hinting
        // makes the line fit, and otherwise gets the largest height that fits, at once.
        if constexpr (std::is_same_v<T, QLineEdit>)
            font = fittedBoxFont(*control, font, kLongestLine);
        control->setFont(font);
    }
    applyColours(control, place);
    if constexpr (std::is_same_v<T, QLineEdit>) {
        control->setText(QString::fromUtf8(place.caption));
    } else if constexpr (std::is_same_v<T, QLabel>) {
        control->setText(QString::fromUtf8(place.caption));
        control->setWordWrap(false);
        control->setAlignment((place.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        if (place.autoSize)
            fitWidthToText(control);
    }
    return control;
}

void TMainWnd::buildUi()
{
    setObjectName(QStringLiteral("MainWnd"));
    setWindowTitle(QStringLiteral("Vetrink"));
    // The window takes the application's icon, which comes after the first frame.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(windowsFont("MS Sans Serif", 11));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(kClientWidth, kClientHeight);
    client->installEventFilter(this);
    setCentralWidget(client);

    Predloha = addControl<QLineEdit>(client, "Predloha");
    Text = addControl<QLineEdit>(client, "Text");
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Once a second, within a few milliseconds: a coarse timer may tick 5 % early or late, and
    // the seconds and every speed figure with it.
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setInterval(1000);
    Label1 = addControl<QLabel>(client, "Label1");
    SpM = addControl<QLabel>(client, "SpM");
    Correctness = addControl<TGauge>(client, "Correctness");
    Correctness->setForeColor(QColor(0, 0, 128));
    Correctness->setBackColor(QColor(255, 255, 255));
    Correctness->setProgress(100);
    Label2 = addControl<QLabel>(client, "Label2");
    buildMenu();
    vetrink = addControl<QLabel>(client, "vetrink");
    vetrink->setAttribute(Qt::WA_TransparentForMouseEvents);

    // For screen readers only: the boxes' names, the figures tied to their captions, and the
    // controls read as they stand, each caption before its figure.
    Predloha->setAccessibleName(QStringLiteral("Vzor"));
    Text->setAccessibleName(QStringLiteral("Písanie"));
    renewAccessibleInterface(Predloha);
    renewAccessibleInterface(Text);
    tieCaption(Label1, SpM);
    tieCaption(Label2, Correctness);
    readByRows(client);

    WavePly = std::make_unique<TWavePlayer>(nullptr);
    WavePly->setName("WavePly");
    readComponentFromResource(*WavePly, QStringLiteral(":/components/MainWnd.WavePly.bin"));

    Predloha->installEventFilter(this);
    Text->installEventFilter(this);
    connect(Text, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_typedText = toCp1250(text); });
    connect(Timer, &QTimer::timeout, this, [this] { guarded([this] { TimerTimer(); }); });
    m_templateLine = toCp1250(Predloha->text());
    Text->setFocus();

    // Fixed size: the client area keeps its size below the menu bar.
    setFixedSize(kClientWidth, kClientHeight + Menu->sizeHint().height());
}

void TMainWnd::buildMenu()
{
    // Before any command exists, so that screen readers get our interfaces for them.
    installAccessibleFactory();
    Menu = new QMenuBar(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    setMenuBar(Menu);

    const auto handler = [this](void (TMainWnd::*run)()) {
        return [this, run] { guarded([this, run] { (this->*run)(); }); };
    };
    QMenu* current = nullptr;
    for (const MenuPlace& place : kMenuPlaces) {
        const QString name = QLatin1String(place.name);
        const QString caption = QString::fromUtf8(place.caption);
        if (!place.menu) {
            current = Menu->addMenu(caption);
            current->setObjectName(name);
            current->menuAction()->setObjectName(name + QStringLiteral("Action"));
            (std::strcmp(place.name, "Sbor1") == 0 ? Sbor1 : Pomocnk1) = current;
            // Windows opens a menu of the bar whose caption marks no letter by Alt with the
            // caption's first letter; Qt binds Alt only to marked letters, and a marked letter
            // would be drawn underlined.
            auto* open = new QAction(this);
            open->setObjectName(name + QStringLiteral("Open"));
            open->setShortcut(QKeySequence(Qt::ALT | QKeySequence(caption.left(1))[0].key()));
            connect(open, &QAction::triggered, this, [this, current] {
                Menu->setActiveAction(current->menuAction());
                eatAltOfMenuKey();
            });
            addAction(open);
            connect(current, &QMenu::aboutToShow, this, [this] { noteFocusBeforeMenu(); });
            // Looked at once the menu has gone and Qt has done what its closing does.
            connect(current, &QMenu::aboutToHide, this, [this] {
                QMetaObject::invokeMethod(
                    this, [this] { giveFocusBackAfterMenu(); }, Qt::QueuedConnection);
            });
            continue;
        }
        QAction* action
            = caption == QLatin1String("-") ? current->addSeparator() : current->addAction(caption);
        action->setObjectName(name);
        if (place.shortcut != 0)
            action->setShortcut(QKeySequence(place.shortcut));
        if (place.image)
            action->setIcon(pictureIcon(*place.image));
        if (place.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // The window holds the commands too, so their shortcuts work wherever its focus is.
        addAction(action);
    }
    Zaaodznova1 = findChild<QAction*>(QStringLiteral("Zaaodznova1"));
    Pauza1 = findChild<QAction*>(QStringLiteral("Pauza1"));
    Nastavenia1 = findChild<QAction*>(QStringLiteral("Nastavenia1"));
    N1 = findChild<QAction*>(QStringLiteral("N1"));
    Skoni1 = findChild<QAction*>(QStringLiteral("Skoni1"));
    Oprograme1 = findChild<QAction*>(QStringLiteral("Oprograme1"));

    connect(Zaaodznova1, &QAction::triggered, this, handler(&TMainWnd::Zaaodznova1Click));
    connect(Pauza1, &QAction::triggered, this, handler(&TMainWnd::Pauza1Click));
    connect(Nastavenia1, &QAction::triggered, this, handler(&TMainWnd::Nastavenia1Click));
    connect(Skoni1, &QAction::triggered, this, handler(&TMainWnd::Skoni1Click));
    connect(Oprograme1, &QAction::triggered, this, handler(&TMainWnd::Oprograme1Click));
}

void TMainWnd::noteFocusBeforeMenu()
{
    // Moving from one menu to the next keeps the place noted when the first one opened.
    if (!m_focusBeforeMenu || focusWidget() != Menu)
        m_focusBeforeMenu = focusWidget();
}

// A menu opened with the mouse and closed with Escape leaves Qt's menu bar holding the focus, in
// its keyboard mode, until a second Escape: the keys typed meanwhile would be lost to the typing
// box. A menu closed without a command gives the focus back to where it was instead. A menu opened
// from the menu bar's keyboard mode came from the menu bar, and the menu bar keeps it.
void TMainWnd::giveFocusBackAfterMenu()
{
    if (Sbor1->isVisible() || Pomocnk1->isVisible())
        return;
    QWidget* const before = m_focusBeforeMenu;
    m_focusBeforeMenu = nullptr;
    if (focusWidget() != Menu || !before || before == Menu)
        return;
    if (before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
    else
        PredlohaEnter();
}

// Centred when it is first shown, before it is mapped, so that it never moves once it is seen.
void TMainWnd::setVisible(bool visible)
{
    if (visible && !m_centred) {
        m_centred = true;
        m_centring.beforeShow(*this);
    }
    QMainWindow::setVisible(visible);
}

void TMainWnd::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring a minimised window is a spontaneous show and does not initialise anew.
    if (event->spontaneous())
        return;
    guarded([this] { FormCreate(); });
    Text->setFocus();
    m_centring.whenShown(*this);
}

// While a modal dialog is open the main window stays. An X server never passes the close box on
// then, but a Wayland compositor does, and Qt would hide the window and leave the dialog alone.
void TMainWnd::closeEvent(QCloseEvent* event)
{
    if (QApplication::activeModalWidget()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TMainWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text) {
        if (event->type() == QEvent::WindowActivate) {
            // The window has come to the front: once the screen reader has read the box that has
            // the focus, the line to type.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (Text->hasFocus())
                        announce(this, Predloha->text());
                },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            // Alt with a letter that no menu takes is a system key, which an edit box of Windows
            // does not type; its release, like every other, still reaches TextKeyUp. Ctrl with
            // Alt is AltGr there, which types.
            const Qt::KeyboardModifiers held = static_cast<QKeyEvent*>(event)->modifiers();
            if (held.testFlag(Qt::AltModifier) && !held.testFlag(Qt::ControlModifier))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A held key repeats its press and release; only the real release is a stroke.
            if (!key->isAutoRepeat()) {
                const std::uint16_t code = virtualKeyFromQtKey(key->key());
                guarded([this, code] { TextKeyUp(code); });
            }
        } else if (event->type() == QEvent::ShortcutOverride) {
            // The line edit would claim Ctrl+A for selecting its text; it belongs to About.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
                event->ignore();
                return true;
            }
        }
    } else if (watched == Predloha) {
        switch (event->type()) {
        case QEvent::FocusIn:
            guarded([this] { PredlohaEnter(); });
            // Qt tells screen readers of the template box's focus after the typing box's, which
            // it took meanwhile; the typing box's is told again, last.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (Text->hasFocus()) {
                        QAccessibleEvent focus(Text, QAccessible::Focus);
                        QAccessible::updateAccessibility(&focus);
                    }
                },
                Qt::QueuedConnection);
            // The line edit's own focus-in would still run after the focus has moved on: after
            // Tab or Backtab it selects the whole line, and it starts a blinking cursor.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
            // A drag, a double click or the menu's "Select All" would select the template's text
            // without the focus. The press has given the focus on already, before it arrives.
            return true;
        default:
            break;
        }
    } else if (watched == centralWidget() && event->type() == QEvent::Resize) {
        followAnchors(static_cast<QResizeEvent*>(event)->size());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainWnd::followAnchors(const QSize& clientSize)
{
    const int dx = clientSize.width() - kClientWidth;
    const int dy = clientSize.height() - kClientHeight;
    for (const Place& place : kPlaces) {
        auto* control = centralWidget()->findChild<QWidget*>(QLatin1String(place.name));
        if (!control)
            continue;
        QRect rect(place.left, place.top, control->width(), place.height);
        if (!place.autoSize)
            rect.setWidth(place.width);
        const auto follow = [&](bool lowEdge, bool highEdge, int delta, int& start, int& extent) {
            if (highEdge && lowEdge)
                extent += delta;
            else if (highEdge)
                start += delta;
        };
        int left = rect.left(), width = rect.width(), top = rect.top(), height = rect.height();
        follow(place.anchors & AnchorLeft, place.anchors & AnchorRight, dx, left, width);
        follow(place.anchors & AnchorTop, place.anchors & AnchorBottom, dy, top, height);
        control->setGeometry(left, top, width, height);
    }
}

void TMainWnd::PredlohaEnter()
{
    // A disabled typing box takes no focus; the window holds it then, as in setTypingBoxEnabled.
    if (Text->isEnabled())
        Text->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TMainWnd::FormCreate()
{
    m_exercise->FormCreate();
    setColor(vetrink, QPalette::WindowText, kWatermarkColor);
}

void TMainWnd::TimerTimer()
{
    m_exercise->TimerTimer();
}

void TMainWnd::TextKeyUp(std::uint16_t key)
{
    m_exercise->TextKeyUp(key);
}

void TMainWnd::Skoni1Click()
{
    close();
}

void TMainWnd::Pauza1Click()
{
    m_exercise->Pauza1Click();
}

void TMainWnd::Zaaodznova1Click()
{
    m_exercise->Zaaodznova1Click();
}

void TMainWnd::Nastavenia1Click()
{
    m_exercise->Nastavenia1Click();
}

void TMainWnd::Oprograme1Click()
{
    makePutOffForms();
    if (About)
        showModal(*About);
}

void TMainWnd::Finished()
{
    m_exercise->Finished();
}

std::string_view TMainWnd::templateLine() const
{
    return m_templateLine;
}

void TMainWnd::showTemplateLine(std::string_view line)
{
    // `line` may be a view of the current line itself.
    std::string copy(line);
    m_templateLine.swap(copy);
    // setText also empties the box's undo history, so nothing of an earlier line can come back.
    Predloha->setText(fromCp1250(m_templateLine));
    Predloha->setCursorPosition(0);
    if (isActiveWindow())
        announce(this, Predloha->text());
}

std::string_view TMainWnd::typedText() const
{
    return m_typedText;
}

void TMainWnd::clearTypedText()
{
    // setText, not clear(): clear() is an edit of its own that Ctrl+Z would take back, bringing
    // the finished line again, and it keeps the box's undo history growing for the whole run.
    // Setting the text empties the history.
    Text->setText(QString());
}

bool TMainWnd::isTypingBoxRed() const
{
    return Text->palette().color(QPalette::Base) == QColor(kRed);
}

void TMainWnd::makeTypingBoxRed()
{
    if (!isTypingBoxRed()) {
        showOnFixedGround(Text, QPalette::Text, kRed);
        Text->setAccessibleDescription(QString::fromUtf8(kTypingError));
        announce(this, QString::fromUtf8(kTypingError));
    }
}

void TMainWnd::makeTypingBoxNormal()
{
    if (isTypingBoxRed()) {
        showInWindowColours(Text);
        Text->setAccessibleDescription(QString());
        announce(this, QString::fromUtf8(kTypingRight));
    }
}

void TMainWnd::setTypingBoxEnabled(bool enabled)
{
    if (!enabled && Text->hasFocus()) {
        // Qt would hand the focus on to the template box, which never keeps it (and would show
        // its text selected); the window itself holds it until the typing box takes it back.
        setFocus(Qt::OtherFocusReason);
    }
    Text->setEnabled(enabled);
    if (enabled && (!focusWidget() || focusWidget() == this || focusWidget() == Predloha))
        Text->setFocus(Qt::OtherFocusReason);
}

void TMainWnd::playErrorSound()
{
    WavePly->Play();
}

void TMainWnd::setAccuracy(std::int32_t value)
{
    Correctness->setProgress(value);
}

std::int32_t TMainWnd::accuracy() const
{
    return Correctness->progress();
}

void TMainWnd::setSpeedText(std::string_view text)
{
    setFigureText(SpM, fromCp1250(text));
    fitWidthToText(SpM);
}

std::string TMainWnd::speedText() const
{
    return toCp1250(SpM->text());
}

bool TMainWnd::isClockRunning() const
{
    return Timer->isActive();
}

void TMainWnd::startClock()
{
    if (!Timer->isActive())
        Timer->start();
}

void TMainWnd::stopClock()
{
    Timer->stop();
}

void TMainWnd::setPauseMark(bool set)
{
    m_pauseMark = set;
    Pauza1->setChecked(set);
}

bool TMainWnd::isPauseMarkSet() const
{
    // The menu toggles the check by itself before the command runs, so the mark is kept here.
    return m_pauseMark;
}

void TMainWnd::setResultTexts(const ResultTexts& texts)
{
    makePutOffForms();
    if (!Results)
        return;
    TResults::setValueTexts({{Results->Us, fromCp1250(texts.Us)},
        {Results->Mu, fromCp1250(texts.Mu)}, {Results->MinU, fromCp1250(texts.MinU)},
        {Results->StlK, fromCp1250(texts.StlK)}, {Results->DlzT, fromCp1250(texts.DlzT)},
        {Results->Chib, fromCp1250(texts.Chib)}, {Results->Chyb, fromCp1250(texts.Chyb)}});
}

void TMainWnd::showResultsModal()
{
    makePutOffForms();
    if (Results)
        showModal(*Results);
}

std::int32_t TMainWnd::lineCount() const
{
    return Settings ? Settings->lineCount() : 10;
}

bool TMainWnd::isLowerCaseChosen() const
{
    return Settings && Settings->isLowerCaseChosen();
}

void TMainWnd::showSettingsModal()
{
    makePutOffForms();
    if (!Settings)
        return;
    Settings->makeControls();
    showModal(*Settings);
}
