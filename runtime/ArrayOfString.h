// TArrayOfString: arrays of 8-bit strings (Windows-1252), in the program's collation (word sort, case ignored).
// Stream form of an element: docs/formats/array-stream.md.
#pragma once

#include "runtime/ArrayTemplate.h"

struct TMethodesString {
    using Element = std::string;
    static constexpr bool Possede = false;
    static constexpr const char* NomType = "STRING";
    static Element Zero() { return std::string(); }
    static int Comparer(const Element& a, const Element& b, intptr_t p1, intptr_t p2);
    static Element Copier(const Element& e, TCustomParametre*) { return e; }
    static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
    static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
    // The value's text in traces.
    static std::string TexteValeur(const Element& e);
    static void Liberer(Element&) {}
    static void AbandonnerLu(Element&) {}
};

QZ_DECLARER_TABLEAU(TArrayOfString, TMethodesString)
QZ_DECLARER_TABLEAU_FIXE(TFixedArrayOfString, TMethodesString)
QZ_DECLARER_TABLEAU_PAGINE(TPagedArrayOfString, TMethodesString)

// Walks a string array in logical order: Position is -1 before the first
// MoveNext, and the element count is read at every step, so elements added
// during the walk are visited. The array must outlive the iterator.
class TIterateurArrayOfString {
public:
    explicit TIterateurArrayOfString(const TArrayOfString& tableau) : tableau_(tableau) {}
    bool MoveNext()
    {
        ++Position;
        return Position < tableau_.GetNombreElements();
    }
    // The element at Position; the empty string before the first step or
    // past the end.
    std::string GetCurrent() const
    {
        return Position >= 0 && Position < tableau_.GetNombreElements() ? tableau_.GetElement(Position)
                                                                          : std::string();
    }
    int32_t Position = -1;

private:
    const TArrayOfString& tableau_;
};
