// The character set of a font, as the forms and the settings of the
// program give it (the Windows numbers), and what it asks of a Qt font:
// a character set is a script the font's face must write. DEFAULT_CHARSET
// asks nothing; the others pick, when the font's family does not write
// their script, the first family that does (as a font mapper picks a face
// of the character set asked).
#pragma once

#include <QFont>
#include <QFontDatabase>

#include <cstdint>

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset OEM_CHARSET = 255;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset VIETNAMESE_CHARSET = 163;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset BALTIC_CHARSET = 186;

// The script of a character set; Any for DEFAULT_CHARSET and for a number
// that names no character set.
QFontDatabase::WritingSystem SystemeEcriture(TFontCharset jeu);

// Makes `police` write the script of `jeu` (see above); its family is kept
// when it does, or when no installed family does.
void AppliquerJeuCaracteres(QFont& police, TFontCharset jeu);
