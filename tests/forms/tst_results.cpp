/*
 * Checks a fixed-size results dialog: its window properties, the placement and sizing of its child
 * widgets, and how the keyboard, the OK button and the close box end it. Test functions with a
 * matching _data function run once per row of that table, while the others run once. Each test
 * builds its own TResults, so no widget state passes between them. Tests that need final label
 * widths or keyboard focus show the dialog and wait for the window system first.
 */
#include "forms/Unit3.h"

#include "widgets/Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void form()
    {
        TResults results;
        QCOMPARE(results.windowTitle(), QStringLiteral("Výsledky"));
        QCOMPARE(results.size(), QSize(231, 177));
        // Equal minimum and maximum sizes are what stop the user from resizing the dialog.
        QCOMPARE(results.minimumSize(), results.maximumSize());
        QVERIFY(!(results.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(results.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(results.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(results.font().families(), windowsFont("MS Sans Serif", 11).families());
        QCOMPARE(results.font().pixelSize(), 11);
        // QDialog clicks its default button on Enter, and promotes an autoDefault one when shown.
        // With both off, the Enter rows in keys() must be handled some other way.
        QVERIFY(!results.OK->autoDefault());
        QVERIFY(!results.OK->isDefault());
    }

    void places_data()
    {
        QTest::addColumn<QString>("name");
        for (const TResults::Place& place : TResults::places())
            QTest::newRow(place.name) << QString::fromLatin1(place.name);
    }

    void places()
    {
        QFETCH(QString, name);
        TResults results;
        const auto rows = TResults::places();
        // The name came from the same table in places_data(), so the search finds a row and its
        // result is used without an end check.
        const auto row = std::find_if(
            rows.begin(), rows.end(), [&](const auto& r) { return name == QLatin1String(r.name); });
        // The lookup goes by object name, so each table name must equal the objectName of its
        // widget.
        auto* control = results.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->pos(), QPoint(row->left, row->top));
        QCOMPARE(control->height(), row->height);
        // Sized to their texts as the dialog is first shown.
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), QString::fromUtf8(row->caption));
            QCOMPARE(label->font().bold(), row->bold);
            // Labels take the width of their text.
            QCOMPARE(label->width(), label->sizeHint().width());
            QVERIFY(!label->wordWrap());
        } else {
            QCOMPARE(control->width(), row->width);
        }
    }

    void rowsPairCaptionAndValueByTop()
    {
        TResults results;
        // Listed from top to bottom on screen, not by label number: Label4 is the sixth row, so
        // its top is 16 + 5 * 16 = 96.
        const QList<QPair<QLabel*, QLabel*>> rows{{results.Label1, results.Us},
            {results.Label2, results.Mu}, {results.Label3, results.MinU},
            {results.Label5, results.StlK}, {results.Label6, results.DlzT},
            {results.Label4, results.Chib}, {results.Label7, results.Chyb}};
        int top = 16;
        for (const auto& [caption, value] : rows) {
            QCOMPARE(caption->y(), top);
            QCOMPARE(value->y(), top);
            QCOMPARE(caption->x(), 8);
            QCOMPARE(value->x(), 192);
            top += 16;
        }
    }

    void valueLabelsFollowTheirText()
    {
        TResults results;
        // The dialog is not shown in this test, so the new width has to come from setValueText
        // itself.
        TResults::setValueText(results.Us, QStringLiteral("1234567890 123456"));
        QCOMPARE(results.Us->x(), 192);
        QCOMPARE(results.Us->width(), results.Us->sizeHint().width());
        // Wider than the 39 pixels left: cut off by the dialog's edge, which stays.
        QVERIFY(results.Us->geometry().right() > results.width());
        QCOMPARE(results.size(), QSize(231, 177));
        TResults::setValueText(results.Us, QStringLiteral("7"));
        QCOMPARE(results.Us->width(), results.Us->sizeHint().width());
        QVERIFY(results.Us->width() < 39);
    }

    // A value written before the dialog is first shown, as the exercise does, shows at its text's
    // width then, as do the captions; a later value resizes its label at once.
    void valuesSetBeforeTheFirstShowShowWhole()
    {
        TResults results;
        TResults::setValueText(results.Us, QStringLiteral("1234"));
        TResults::setValueText(results.Chyb, QStringLiteral("98,5 %"));
        results.show();
        QVERIFY(QTest::qWaitForWindowExposed(&results));
        for (QLabel* label : results.findChildren<QLabel*>()) {
            QVERIFY2(label->width() == label->sizeHint().width(), qPrintable(label->objectName()));
            // Keeps the comparison above from passing merely because both widths are zero.
            QVERIFY2(label->sizeHint().width() > 0, qPrintable(label->objectName()));
        }
        QCOMPARE(results.Us->text(), QStringLiteral("1234"));
        TResults::setValueText(results.Us, QStringLiteral("12345678"));
        QCOMPARE(results.Us->width(), results.Us->sizeHint().width());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        // QDialog normally rejects on Escape, so this row pins down that the dialog stays open
        // instead.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("a letter") << int(Qt::Key_X) << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        TResults results;
        results.show();
        // Focus is only given in an active window, so being exposed is not enough before asking
        // for focusWidget().
        QVERIFY(QTest::qWaitForWindowActive(&results));
        QCOMPARE(QApplication::focusWidget(), results.OK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(results.isVisible(), !closes);
    }

    void okAndCloseBoxEndTheModalShowing_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("close box") << true;
        QTest::newRow("OK") << false;
    }

    void okAndCloseBoxEndTheModalShowing()
    {
        QFETCH(bool, byCloseBox);
        TResults results;
        // exec() blocks, so the steps are queued beforehand and run once its event loop starts.
        // Escape goes first and must leave the dialog visible, which shows that the close or click
        // after it is what ends exec().
        QTimer::singleShot(0, &results, [&] {
            QTest::keyClick(results.OK, Qt::Key_Escape);
            QVERIFY(results.isVisible());
            if (byCloseBox)
                results.close();
            else
                QTest::mouseClick(results.OK, Qt::LeftButton);
        });
        results.exec();
        QVERIFY(!results.isVisible());
    }
};

// Supplies a main() that creates the QApplication before the slots run. The moc include must
// follow because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestResults)
#include "tst_results.moc"
