// Catches the addresses the program hands to the desktop to open: a URL handler of
// QDesktopServices for the schemes of the program's links, which records each address instead of
// opening it. The desktop's handlers come back when it goes.

#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <string>
#include <vector>

class OpenedAddresses : public QObject {
    Q_OBJECT

public:
    // The schemes a hyperlink label's types give, and one of a custom type.
    explicit OpenedAddresses(
        const QStringList& schemes = {QStringLiteral("http"), QStringLiteral("https"),
            QStringLiteral("mailto"), QStringLiteral("ftp"), QStringLiteral("file"),
            QStringLiteral("news"), QStringLiteral("custom")})
        : m_schemes(schemes)
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }

    ~OpenedAddresses() override
    {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Each address as it was handed over, in order.
    std::vector<QUrl> urls;

    // The addresses as text, escapes undone.
    std::vector<std::string> addresses() const
    {
        std::vector<std::string> texts;
        for (const QUrl& url : urls)
            texts.push_back(url.toString().toStdString());
        return texts;
    }

public Q_SLOTS:
    void open(const QUrl& url) { urls.push_back(url); }

private:
    QStringList m_schemes;
};
