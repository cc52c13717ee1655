// Opens one address the way the program's links do, on the platform Qt is given, and ends.
//
//   address_opener_probe <address>
//
// Exit codes: 0 handed over, 2 wrong arguments.

#include "components/AddressOpener.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: address_opener_probe <address>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    openAddress(argv[1]);
    return 0;
}
