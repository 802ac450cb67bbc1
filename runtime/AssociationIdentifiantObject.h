// 16-byte identifiers (GUIDs) of network objects, and the association from
// identifiers to objects.
#pragma once

#include "runtime/AssocCommun.h"
#include "runtime/TemplateAssoc.h"

#include <array>
#include <cstdint>

class IFormatter;

// An identifier: 16 bytes, kept as they travel.
struct TGUID {
    std::array<uint8_t, 16> Octets{};
    bool operator==(const TGUID&) const = default;
};

// A new random (version 4) identifier from the system's random source.
// Returns 0 (success), or a non-zero code when no random bytes could be had
// (the identifier is then left zero).
int32_t NouvelIdentifiant(TGUID& identifiant);
// The 16 raw bytes through the formatter's raw operations, no length or tag.
void EcrireIdentifiant(const TGUID& identifiant, IFormatter& formatter);
void LireIdentifiant(TGUID& identifiant, IFormatter& formatter);
// Bytes 0-7 of both as signed 64-bit little-endian integers; when equal,
// bytes 8-15 the same way. -1, 0, 1.
int ComparerIdentifiants(const TGUID& a, const TGUID& b);
inline bool IdentifiantsEgaux(const TGUID& a, const TGUID& b) { return ComparerIdentifiants(a, b) == 0; }
inline bool IdentifiantsDifferents(const TGUID& a, const TGUID& b) { return ComparerIdentifiants(a, b) != 0; }
inline bool IdentifiantInferieur(const TGUID& a, const TGUID& b) { return ComparerIdentifiants(a, b) == -1; }

struct TraitsTAssociationIdentifiantObject {
    static int ComparerCles(const TGUID& a, const TGUID& b) { return ComparerIdentifiants(a, b); }
    static int ComparerValeurs(TObject* const& a, TObject* const& b) { return ComparerAdresses(a, b); }
    static void LibererValeur(TObject*& v)
    {
        delete v;
        v = nullptr;
    }
};

extern template class _TEMPLATE_ASSOC<TGUID, TObject*, TraitsTAssociationIdentifiantObject>;

// Identifiers to objects; null value nullptr. An owning association frees the
// objects that leave it.
class TAssociationIdentifiantObject
    : public _TEMPLATE_ASSOC<TGUID, TObject*, TraitsTAssociationIdentifiantObject> {
    QZ_CLASSE(TAssociationIdentifiantObject)
    explicit TAssociationIdentifiantObject(bool possedeValeurs, bool indexValeurs = false)
        : _TEMPLATE_ASSOC(nullptr, possedeValeurs, indexValeurs) {}
};
