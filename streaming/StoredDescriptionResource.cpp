// Setting a component up from its stored bytes in a Qt resource.

#include "streaming/StoredDescription.h"

#include "core/IoError.h"

#include <QFile>
#include <QString>

#include <cerrno>

// Kept apart from the reader itself so that the reader builds without Qt.
void readComponentFromResource(TComponent& component, const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(ENOENT, "Resource " + resourcePath.toStdString() + " not found");
    const QByteArray bytes = file.readAll();
    readComponent(component, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
