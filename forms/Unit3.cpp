// The results dialog (TResults): its captions, value labels and their places.

#include "forms/Unit3.h"

#include "forms/PlaceTable.h"
#include "widgets/Accessibility.h"
#include "widgets/ErrorBox.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include <array>

TResults* Results = nullptr;

namespace {

constexpr int kClientWidth = 231;
constexpr int kClientHeight = 177;

// The rows in the order the form declares its controls; captions and value labels of one row
// share their top.
constexpr std::array<TResults::Place, 15> kPlaces{{
    {"Label1", 8, 16, 163, 13, "Priemerný počet úderov za minútu:", false},
    {"Label2", 8, 32, 166, 13, "Maximálny počet úderov za minútu:", false},
    {"Label3", 8, 48, 161, 13, "Najmenší počet úderov za minútu:", false},
    {"Label4", 8, 96, 57, 13, "Počet chýb:", false},
    {"Label5", 8, 64, 119, 13, "Počet stlačených kláves:", false},
    {"Label6", 8, 80, 109, 13, "Dĺžka trvania cvičenia:", false},
    {"Us", 192, 16, 16, 13, "Us", true},
    {"Mu", 192, 32, 18, 13, "Mu", true},
    {"MinU", 192, 48, 30, 13, "MinU", true},
    {"StlK", 192, 64, 24, 13, "StlK", true},
    {"DlzT", 192, 80, 27, 13, "DlzT", true},
    {"Chib", 192, 96, 26, 13, "Chib", true},
    {"Label7", 8, 112, 45, 13, "Presnosť:", false},
    {"Chyb", 192, 112, 29, 13, "Chyb", true},
    {"OK", 80, 144, 75, 25, "OK", false},
}};

} // namespace

std::span<const TResults::Place> TResults::places()
{
    return kPlaces;
}

TResults::TResults(QWidget* parent)
    : TDialogForm(parent, QStringLiteral("Výsledky"), kClientWidth, kClientHeight)
{
    buildUi();
    prepareAtOnceForScreenReader();
}

void TResults::buildUi()
{
    setObjectName(QStringLiteral("Results"));

    const auto label = [this](const char* name) {
        const Place& place = placeNamed(kPlaces, name);
        auto* control = new QLabel(this);
        control->setObjectName(QLatin1String(name));
        control->setWordWrap(false);
        if (place.bold) {
            QFont bold = control->font();
            bold.setBold(true);
            control->setFont(bold);
        }
        control->setGeometry(place.left, place.top, place.width, place.height);
        // Sized to the text at the first show.
        setFigureText(control, QString::fromUtf8(place.caption));
        return control;
    };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label3 = label("Label3");
    Label4 = label("Label4");
    Label5 = label("Label5");
    Label6 = label("Label6");
    Us = label("Us");
    Mu = label("Mu");
    MinU = label("MinU");
    StlK = label("StlK");
    DlzT = label("DlzT");
    Chib = label("Chib");
    Label7 = label("Label7");
    Chyb = label("Chyb");
    // A screen reader reads each figure with its caption, row by row.
    tieCaption(Label1, Us);
    tieCaption(Label2, Mu);
    tieCaption(Label3, MinU);
    tieCaption(Label5, StlK);
    tieCaption(Label6, DlzT);
    tieCaption(Label4, Chib);
    tieCaption(Label7, Chyb);
    readByRows(this);

    const Place& ok = placeNamed(kPlaces, "OK");
    OK = new QPushButton(QString::fromUtf8(ok.caption), this);
    OK->setObjectName(QLatin1String(ok.name));
    OK->setGeometry(ok.left, ok.top, ok.width, ok.height);
    // Neither default nor cancel button: Enter works on OK only while it has the focus.
    OK->setAutoDefault(false);
    OK->setDefault(false);
    OK->setFocus();
    connect(OK, &QPushButton::clicked, this, [this] { guarded([this] { OKClick(); }); });
}

void TResults::setValueTexts(std::initializer_list<ValueText> values)
{
    if (values.size() == 0)
        return;
    for (const ValueText& value : values) {
        setFigureText(value.label, value.text);
        // The left edge and the height stay; a text wider than the dialog is cut off by its edge.
        value.label->resize(value.label->sizeHint().width(), value.label->height());
    }
    describeByFigures(values.begin()->label->window());
}

// The labels take the widths of their texts once the dialog is first shown, not when it is made
// at start-up; a value set before then has sized its label already, and sizes the same again.
void TResults::prepareFirstShow()
{
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->resize(label->sizeHint().width(), label->height());
}

void TResults::OKClick()
{
    close();
}
