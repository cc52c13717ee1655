#include "forms/Unit4.h"

#include "components/UrlLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

// The About dialog's links under a real pointer, moved by the window system's mouse events: the
// hover look lasts only while the pointer is over a link, also when the dialog is closed from the
// keyboard with the pointer still there.
class TestAboutLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyboardCloseUnderThePointerEndsTheHover_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("link");
        QTest::newRow("Enter, web link") << int(Qt::Key_Enter) << QStringLiteral("url");
        QTest::newRow("Return, mail link") << int(Qt::Key_Return) << QStringLiteral("mail");
        QTest::newRow("Space, mail link") << int(Qt::Key_Space) << QStringLiteral("mail");
    }

    void keyboardCloseUnderThePointerEndsTheHover()
    {
        QFETCH(int, key);
        QFETCH(QString, link);
        // Somewhere for the pointer to go that the centred dialog does not cover.
        QWidget elsewhere;
        elsewhere.setGeometry(0, 0, 40, 40);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

        TAbout about;
        auto* const label = about.findChild<TkivUrlLabel*>(link);
        QVERIFY(label);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(!about.frameGeometry().intersects(elsewhere.frameGeometry()));
        QTest::mouseMove(label, label->rect().center());
        QCOMPARE(label->fontColor(), TkivUrlLabel::clBlue);
        QVERIFY(label->font().underline());

        QTest::keyClick(about.Button1, Qt::Key(key));
        QVERIFY(!about.isVisible());
        QTest::mouseMove(&elsewhere, elsewhere.rect().center());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(label->fontColor(), TkivUrlLabel::clNavy);
        QVERIFY(!label->font().underline());

        // And the hover comes back as usual.
        QTest::mouseMove(label, label->rect().center());
        QCOMPARE(label->fontColor(), TkivUrlLabel::clBlue);
        QTest::mouseMove(&elsewhere, elsewhere.rect().center());
        QCOMPARE(label->fontColor(), TkivUrlLabel::clNavy);
        QVERIFY(!label->font().underline());
    }
};

QTEST_MAIN(TestAboutLinks)
#include "tst_aboutlinks.moc"
