/* How the Windows profile functions read line ends and blanks: reads each key of section
 * "Settings" of profile_line_ends.ini (beside it, made by the commands below) through
 * GetPrivateProfileStringA and GetPrivateProfileIntA and prints what they give, the string as hex.
 * docs/settings-file.md has the commands and what Wine 8.0 gives. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv)
{
    static const char* const keys[]
        = {"Case", "Lines", "Tab", "Vt", "Ff", "CtrlZ", "Name", "Lead", "Mid"};
    const char* file = argc > 1 ? argv[1] : ".\\profile_line_ends.ini";
    for (size_t k = 0; k < sizeof keys / sizeof *keys; ++k) {
        char text[256];
        const DWORD length
            = GetPrivateProfileStringA("Settings", keys[k], "<default>", text, sizeof text, file);
        const UINT number = GetPrivateProfileIntA("Settings", keys[k], 99, file);
        printf("%s: int=%u string=", keys[k], number);
        for (DWORD i = 0; i < length; ++i)
            printf("%02X ", (unsigned char)text[i]);
        printf("\n");
    }
    return 0;
}
