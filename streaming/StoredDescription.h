// Storing a component's properties as bytes and setting a component up from them, as the main
// window sets up the TWavePlayer of its error sound from the program's resources.

#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

class QString;
class TComponent;
class TMemoryStream;

// A stored component description that cannot be read: what is wrong and where.
class StoredDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `component`'s description at `stream`'s position: its published properties in declaration
// order (those equal to their default left out, Booleans only when True), then the properties it
// declares through DefineProperties.
void writeComponent(const TComponent& component, TMemoryStream& stream);

// Sets `component` up from the whole description held in `stream` (from byte 0), applying the
// stored properties in stored order. The whole description is checked before anything is applied:
// a truncated or malformed one throws StoredDescriptionError and leaves the component as it was.
void readComponent(TComponent& component, const TMemoryStream& stream);
void readComponent(TComponent& component, const void* data, std::size_t size);

// readComponent on the bytes of a Qt resource (":/..."); a missing resource throws IoError.
void readComponentFromResource(TComponent& component, const QString& resourcePath);
