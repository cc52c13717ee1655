// The settings dialog (TSettings): its controls, and reading and writing vetrink.ini.

#include "forms/Unit2.h"

#include "forms/PlaceTable.h"
#include "system/ProgramPaths.h"
#include "system/SettingsFile.h"
#include "widgets/Accessibility.h"
#include "widgets/ErrorBox.h"
#include "widgets/SpinEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <filesystem>
#include <type_traits>

TSettings* Settings = nullptr;

namespace {

constexpr int kClientWidth = 198;
constexpr int kClientHeight = 186;

// In the order the form declares (and Qt chains the focus of) its controls.
constexpr std::array<TSettings::Place, 6> kPlaces{{
    {"Label1", "", 8, 16, 95, 13, "Počet riadkov textu:"},
    {"TextLines", "", 128, 16, 57, 22, "10"},
    {"Button1", "", 64, 152, 75, 25, "OK"},
    {"GroupBox1", "", 8, 40, 177, 65, "Prvé pímeno slova"},
    {"Velke", "GroupBox1", 8, 16, 137, 17, "Prvé písmeno veľkým"},
    {"Male", "GroupBox1", 8, 40, 129, 17, "Prvé písmeno malým"},
}};

template <class T> T* makeControl(QWidget* parent, const char* name)
{
    const TSettings::Place& place = placeNamed(kPlaces, name);
    auto* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(place.left, place.top, place.width, place.height);
    if constexpr (std::is_same_v<T, QGroupBox>)
        control->setTitle(QString::fromUtf8(place.caption));
    else
        control->setText(QString::fromUtf8(place.caption));
    return control;
}

} // namespace

std::span<const TSettings::Place> TSettings::places()
{
    return kPlaces;
}

TSettings::TSettings(QWidget* parent)
    : TDialogForm(parent, QStringLiteral("Nastavenia"), kClientWidth, kClientHeight)
{
    buildUi();
    guarded([this] { FormCreate(); });
    prepareAtOnceForScreenReader();
}

TSettings::~TSettings()
{
    guarded([this] { FormDestroy(); });
}

SettingsPair TSettings::currentSettings() const
{
    return {TextLines->value(), Velke->isChecked()};
}

void TSettings::buildUi()
{
    setObjectName(QStringLiteral("Settings"));

    Label1 = makeControl<QLabel>(this, "Label1");
    TextLines = makeControl<TSpinEdit>(this, "TextLines");
    tieCaption(Label1, TextLines);
    Button1 = makeControl<QPushButton>(this, "Button1");
    GroupBox1 = makeControl<QGroupBox>(this, "GroupBox1");
    Velke = makeControl<QRadioButton>(GroupBox1, "Velke");
    Male = makeControl<QRadioButton>(GroupBox1, "Male");
    // Under a style sheet the group box's children no longer take its font by themselves.
    Velke->setFont(font());
    Male->setFont(font());
    Velke->setChecked(true);

    // No default button: Enter in the line-count field must not close the dialog.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });

    // The save at exit has the values as they are at every moment, for it may not read a widget.
    const auto keepForTheEnd = [this] {
        if (m_finalSave)
            m_finalSave->update(currentSettings());
    };
    connect(TextLines, &TSpinEdit::textChanged, this, keepForTheEnd);
    connect(Velke, &QRadioButton::toggled, this, keepForTheEnd);
}

// What only the showing needs waits for the first show, before the dialog is polished: the label's
// width from its text, and the group box's style sheet.
void TSettings::prepareFirstShow()
{
    // Labels take the width of their text, from their left edge.
    Label1->resize(Label1->sizeHint().width(), Label1->height());
    // The caption sits on the frame's top line, as on the desktop the form was laid out for, so the
    // first radio button keeps its distance from the frame.
    GroupBox1->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"));
}

void TSettings::FormCreate()
{
    const std::filesystem::path path = settingsFilePath();
    const SettingsPair stored = readSettings(path);
    TextLines->setValue(stored.lines);
    if (!stored.upperCase)
        Male->setChecked(true);
    // From here on the end's save is due, also at an exit() that destroys no form.
    m_finalSave = std::make_unique<FinalSettingsSave>(path, currentSettings());
}

void TSettings::FormDestroy()
{
    if (m_finalSave)
        m_finalSave->save(currentSettings());
}

void TSettings::Button1Click()
{
    // A confirmed change is on the disk before the dialog closes: an end that saves nothing (the
    // compositor gone, SIGKILL) keeps it.
    if (m_finalSave)
        m_finalSave->keepConfirmed(currentSettings());
    close();
}
