// A font's character set: the script it asks of the font's family.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/JeuCaracteres.h"

#include <QFontInfo>

#include <gtest/gtest.h>

TEST(JeuCaracteres, EachCharacterSetAsksItsScriptOfTheFont)
{
    qztest::applicationWidgets();
    using W = QFontDatabase;
    // The last row is a number with no named character set and must fall back to Any, like
    // DEFAULT_CHARSET. EASTEUROPE_CHARSET shares Latin with ANSI_CHARSET.
    const struct {
        TFontCharset jeu;
        W::WritingSystem systeme;
    } cas[] = {
        {ANSI_CHARSET, W::Latin},       {DEFAULT_CHARSET, W::Any},        {SYMBOL_CHARSET, W::Symbol},
        {SHIFTJIS_CHARSET, W::Japanese}, {HANGEUL_CHARSET, W::Korean},    {GB2312_CHARSET, W::SimplifiedChinese},
        {CHINESEBIG5_CHARSET, W::TraditionalChinese}, {GREEK_CHARSET, W::Greek}, {RUSSIAN_CHARSET, W::Cyrillic},
        {HEBREW_CHARSET, W::Hebrew},     {ARABIC_CHARSET, W::Arabic},     {THAI_CHARSET, W::Thai},
        {EASTEUROPE_CHARSET, W::Latin},  {VIETNAMESE_CHARSET, W::Vietnamese}, {3, W::Any},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.jeu));
        EXPECT_EQ(SystemeEcriture(c.jeu), c.systeme);
        QFont police(QStringLiteral("Arial"), 9);
        // QFontInfo gives the family really used, which may be a substitute where Arial is not
        // installed.
        const QString avant = QFontInfo(police).family();
        AppliquerJeuCaracteres(police, c.jeu);
        const QString apres = QFontInfo(police).family();
        EXPECT_EQ(police.pointSize(), 9);
        // The family must stay in three cases: no particular script is asked, the present family
        // already covers it, or no installed family does. Otherwise the new family has to cover
        // the script, whichever one is picked.
        if (c.systeme == W::Any || W::writingSystems(avant).contains(c.systeme) || W::families(c.systeme).isEmpty())
            EXPECT_EQ(apres, avant) << "nothing to change";
        else
            EXPECT_TRUE(W::writingSystems(apres).contains(c.systeme)) << apres.toStdString();
    }
}
