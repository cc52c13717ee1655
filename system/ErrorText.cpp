// The full-stop rule of the standard error box.

#include "system/ErrorText.h"

std::string errorText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}
