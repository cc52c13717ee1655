// Looking up a control's row in a form's table of places by the control's name.

#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstring>

// The row of a form's table of places that names the control `name`. Every control a form builds
// has its row, so a missing one is a fault in the form itself: the program stops, naming it.
template <class Row, std::size_t N>
const Row& placeNamed(const std::array<Row, N>& rows, const char* name)
{
    for (const auto& row : rows) {
        if (std::strcmp(row.name, name) == 0)
            return row;
    }
    qFatal("No row of the table of places names the control %s", name);
}
