/*
 * Checks that showModal() returns the result of the test hook when one is set, and otherwise runs
 * the dialog modally and returns the code it was closed with.
 */
#include "widgets/Modal.h"

#include "widgets/SpinEdit.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// The one place dialogs are shown modally, and the hook that lets a test act while one is open.
class TestModal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { setModalHookForTesting({}); }
    void hookActsWhileTheDialogIsOpen();
    void withoutHookTheDialogRunsModally();
};

void TestModal::hookActsWhileTheDialogIsOpen()
{
    QDialog dialog;
    auto* spin = new TSpinEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(spin);
    spin->setValue(10);
    int calls = 0;
    setModalHookForTesting([&](QDialog& shown) {
        // The lambda must return a result, so it makes no checks itself. Were it handed another
        // dialog, the field would stay at 10 and the later comparison with 3 would fail.
        ++calls;
        if (&shown == &dialog)
            spin->setText(QStringLiteral("3"));
        shown.close();
        return QDialog::Rejected;
    });
    QCOMPARE(showModal(dialog), int(QDialog::Rejected));
    QCOMPARE(calls, 1);
    QCOMPARE(spin->value(), 3);
    QVERIFY(!dialog.isVisible());
}

void TestModal::withoutHookTheDialogRunsModally()
{
    QDialog dialog;
    bool wasModal = false;
    QTimer::singleShot(0, &dialog, [&] {
        // Recorded before done(), which hides the dialog. The 7 is neither Accepted nor Rejected,
        // so it can only have come from here.
        wasModal = dialog.isVisible() && dialog.isModal();
        dialog.done(7);
    });
    QCOMPARE(showModal(dialog), 7);
    QVERIFY(wasModal);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
