// Unsigned numbers to short texts (byte comparison, case-sensitive); the
// null value is given at construction. Texts longer than 255 bytes are cut
// to 255, as the short strings they stand for.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <cstdint>
#include <string>

struct TraitsTAssociationCardinalString {
    static int ComparerCles(const uint32_t& a, const uint32_t& b) { return ComparerCardinaux32(a, b); }
    static int ComparerValeurs(const std::string& a, const std::string& b) { return ComparerChainesOrdinal(a, b); }
    static void LibererValeur(std::string&) {}
};

extern template class _TEMPLATE_ASSOC<uint32_t, std::string, TraitsTAssociationCardinalString>;

class TAssociationCardinalString : public _TEMPLATE_ASSOC<uint32_t, std::string, TraitsTAssociationCardinalString> {
    QZ_CLASSE(TAssociationCardinalString)
    explicit TAssociationCardinalString(std::string valeurNulle, bool indexValeurs)
        : _TEMPLATE_ASSOC(std::move(valeurNulle), false, indexValeurs) {}

    void Associer(uint32_t cle, const std::string& valeur)
    {
        _TEMPLATE_ASSOC::Associer(cle, valeur.size() > 255 ? valeur.substr(0, 255) : valeur);
    }
};
