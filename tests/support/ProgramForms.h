#pragma once

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"

// Deletes the program-wide forms a test or a benchmark made, the dialogs before the main window
// they may belong to, and leaves every pointer null; a form never made is skipped.
inline void deleteProgramForms()
{
    delete About;
    About = nullptr;
    delete Results;
    Results = nullptr;
    delete Settings;
    Settings = nullptr;
    delete MainWnd;
    MainWnd = nullptr;
}
