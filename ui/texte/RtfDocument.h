// Rich Text Format in and out of a QTextDocument, for the program's own
// formatted documents (help and assistant texts, described messages).
//
// What is kept: paragraphs with their alignment and indents (\ql \qc \qr
// \qj, \li \ri \fi); character formats from the font and colour tables
// (\f, \fs, \b, \i, \ul and its kinds, \cf, \cb, \highlight); tables of
// text (\trowd \cellx \intbl \cell \row, one level); hyperlinks (the
// HYPERLINK field, \l for a place in the document, read as "#place");
// PNG and JPEG pictures (\pngblip, \jpegblip, hexadecimal or \bin data,
// sized by \picwgoal \pichgoal \picscalex \picscaley); text in Windows-1252
// through \'xx, other characters through \uN with \ucN fallback skipping.
// Everything else is read the way RTF readers do: unknown control words
// are ignored, unknown destinations and \* destinations are skipped,
// fields other than links show their result, alternative pictures
// (\nonshppict) and page furniture (headers, footers, notes) are dropped.
//
// Geometry: twips (1/1440 inch) in the file, pixels at 96 per inch in the
// document (15 twips a pixel). Pictures are kept as the file's bytes, as
// image resources of the document named "rtf-image-<n>.png|jpg".
//
// A document read, written and read again gives the same QTextDocument.
// Main thread or any one thread at a time per document; nothing is shared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QTextDocument;

namespace rtf {

// The largest document read, as given and as written again by EcrireRtf
// (so that what is read always reads back once written), and the deepest
// nesting of groups.
constexpr std::size_t kTailleMax = 16u * 1024u * 1024u;
constexpr int kProfondeurMax = 256;

enum class StatutLecture {
    Lu,
    TropGrand,   // more than kTailleMax bytes, as given or as written again
    TropImbrique, // groups nested deeper than kProfondeurMax
    PasRtf,      // does not start with "{\rtf"
};

struct ResultatLecture {
    StatutLecture Statut = StatutLecture::Lu;
    // What went wrong, in Windows-1252, for the user and the log; empty
    // when read.
    std::string Erreur;
    bool Lu() const { return Statut == StatutLecture::Lu; }
};

// Replaces the contents of `document` with the RTF text. An empty text
// gives an empty document. On failure the document is left empty.
[[nodiscard]] ResultatLecture LireRtf(std::string_view texte, QTextDocument& document);

// The document as RTF (7-bit text). Pictures whose bytes cannot be found
// or decoded are left out.
std::string EcrireRtf(const QTextDocument& document);

} // namespace rtf
