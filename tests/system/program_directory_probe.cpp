// Prints what programDirectory() says for this program file, so a test can run it from another
// place or through a link. With the argument "app" it asks after the application object exists.
#include "system/ProgramPaths.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "app") == 0)
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::fputs(programDirectory().c_str(), stdout);
    return 0;
}
