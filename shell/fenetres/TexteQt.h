// Texts at the edge of the windowed program's screens: the program's texts
// are Windows-1252, Qt's are UTF-16.
#pragma once

#include "localisation/Traduction.h"
#include "platform/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

inline QString VersQString(const std::string& texte)
{
    return QString::fromStdString(platform::windows1252ToUtf8(texte));
}

inline std::string DepuisQString(const QString& texte) { return platform::utf8ToWindows1252(texte.toStdString()); }

// The text of a key, for a caption.
inline QString TexteCleQ(std::string_view cle) { return VersQString(TexteCle(cle)); }

// The text the dictionary gives for a key; empty when it gives none (the
// lookup then answers the key itself).
inline QString TexteCleDonneQ(std::string_view cle)
{
    const std::string texte = TexteCle(cle);
    return texte == cle ? QString() : VersQString(texte);
}
