// The modal showing of dialogs and its test hook.

#include "widgets/Modal.h"

#include <QDialog>

namespace {

std::function<int(QDialog&)>& modalHook()
{
    static std::function<int(QDialog&)> hook;
    return hook;
}

} // namespace

int showModal(QDialog& dialog)
{
    if (modalHook())
        return modalHook()(dialog);
    return dialog.exec();
}

void setModalHookForTesting(std::function<int(QDialog&)> hook)
{
    modalHook() = std::move(hook);
}
