/*
 * Turns a character set number into a Qt writing system and changes a font's family only when its
 * present one lacks that script.
 */
#include "ui/base/JeuCaracteres.h"

#include <QFontInfo>
#include <QStringList>

QFontDatabase::WritingSystem SystemeEcriture(TFontCharset jeu)
{
    using W = QFontDatabase;
    switch (jeu) {
    case ANSI_CHARSET:
    case TURKISH_CHARSET:
    case EASTEUROPE_CHARSET:
    case BALTIC_CHARSET:
    case MAC_CHARSET:
    case OEM_CHARSET:
        // Qt has a single Latin system, so a family that writes Latin is accepted for Turkish,
        // Baltic or Central European text without a finer test.
        return W::Latin;
    case SYMBOL_CHARSET:
        return W::Symbol;
    case SHIFTJIS_CHARSET:
        return W::Japanese;
    case HANGEUL_CHARSET:
    case JOHAB_CHARSET:
        return W::Korean;
    case GB2312_CHARSET:
        return W::SimplifiedChinese;
    case CHINESEBIG5_CHARSET:
        return W::TraditionalChinese;
    case HEBREW_CHARSET:
        return W::Hebrew;
    case ARABIC_CHARSET:
        return W::Arabic;
    case GREEK_CHARSET:
        return W::Greek;
    case VIETNAMESE_CHARSET:
        return W::Vietnamese;
    case THAI_CHARSET:
        return W::Thai;
    case RUSSIAN_CHARSET:
        return W::Cyrillic;
    default:
        return W::Any;
    }
}

void AppliquerJeuCaracteres(QFont& police, TFontCharset jeu)
{
    const QFontDatabase::WritingSystem systeme = SystemeEcriture(jeu);
    if (systeme == QFontDatabase::Any)
        return;
    // QFontInfo gives the family really used for drawing, which can differ from the one asked for
    // in the font when that is not installed.
    const QString famille = QFontInfo(police).family();
    if (QFontDatabase::writingSystems(famille).contains(systeme))
        return;
    const QStringList familles = QFontDatabase::families(systeme);
    if (!familles.isEmpty())
        police.setFamily(familles.front());
}
