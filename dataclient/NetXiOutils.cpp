/*
 * Translates sets of Xi record numbers into the identifiers the server knows, and back, since
 * record numbers stay inside the program. Encoding reads field 0 of each record; decoding looks
 * each identifier up in a table of base 0. Around this, plain tables are registered in the current
 * base, local edits are counted and passed on to their table, and record numbers can be gathered
 * in a small sorted array.
 */
#include "dataclient/NetXiOutils.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetBase.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <cstring>

int32_t DeclarerTableNetXi(TypeHandleXi* handle, int32_t tailleArticle, const std::string& nom,
                           TypeProceduresNetXi procedures)
{
    TNetBase* base = BaseReseauCourante();
    if (!base)
        return -1;
    TNetXi* t = base->CreerTable(handle, tailleArticle, nom, nom, false);
    t->DefinirConversions(std::move(procedures));
    return t->NumeroTable();
}

namespace {
uint64_t articlesModifiesLocalement = 0;
} // namespace

uint64_t NombreArticlesModifiesLocalement() { return articlesModifiesLocalement; }

void CompterModificationLocale() { ++articlesModifiesLocalement; }

void MarquerArticleModifie(uint8_t genre, int32_t numeroTable)
{
    // Counted before the lookup, so an edit for an unknown table, or without a current base, still
    // raises the total.
    CompterModificationLocale();
    TNetBase* base = BaseReseauCourante();
    if (TCustomNetTable* t = base ? base->TableParNumero(numeroTable) : nullptr)
        t->SignalerModification(genre);
}

std::vector<uint8_t> ConstruireBufferIdentifiants(const TypeEnsembleTrie& numeros, TypeHandleXi handle)
{
    std::vector<int32_t> ids;
    if (handle) {
        // XiAllerA moves the current record, so the position is pushed here and popped after the
        // loop.
        XiEmpiler(handle);
        for (int32_t i = 1; i <= numeros.Nombre; ++i)
            if (XiAllerA(handle, numeros[i])) {
                int32_t id;
                std::memcpy(&id, XiTravail(handle), 4);
                ids.push_back(id);
            }
        XiDepiler(handle);
    }
    std::vector<uint8_t> b;
    AjouterBufferIdentifiants(b, ids);
    return b;
}

std::vector<uint8_t> ConstruireBufferModification(TypeHandleXi handle, const void* donnees, int32_t taille,
                                                  const TypeEnsembleTrie& numeros)
{
    std::vector<uint8_t> b;
    if (taille > 0)
        b.assign(static_cast<const uint8_t*>(donnees), static_cast<const uint8_t*>(donnees) + taille);
    const auto ids = ConstruireBufferIdentifiants(numeros, handle);
    b.insert(b.end(), ids.begin(), ids.end());
    return b;
}

bool DecoderBufferIdentifiants(const void* buffer, int32_t taille, int32_t numeroTable, TypeEnsembleTrie& numeros)
{
    // Tested before the cast, which would turn -1 into a huge size.
    if (taille < 0)
        return false;
    const TLecteurIdentifiants lecteur(buffer, static_cast<std::size_t>(taille));
    if (!lecteur.Complet())
        return false;
    const int32_t n = lecteur.Nombre();
    TNetBase* base = BaseReseauParIndex(0);
    auto* table = dynamic_cast<TNetXi*>(base ? base->TableParNumero(numeroTable) : nullptr);
    // A missing table is no format error: the result is true and numeros stays as it was.
    if (!table)
        return true;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t numero = 0;
        if (table->IdentifiantVersNumeroEnreg(lecteur[i], numero))
            EnsembleAjouterEnFin(numero, numeros);
    }
    return true;
}

void EnsemblePointeursVider(TEnsemblePointeurs& e)
{
    std::vector<uint32_t>().swap(e.Valeurs);
    e.Nombre = 0;
    e.Drapeau = 0;
}

// The binary search ends with bas at the first value not below the new one, which is the insertion
// point. With 10, 20, 30 and valeur 25, milieu 1 gives bas 2, then milieu 2 gives haut 1: 30 moves
// to index 3 and 25 takes index 2.
bool EnsemblePointeursAjouter(TEnsemblePointeurs& e, uint32_t valeur)
{
    int32_t bas = 0, haut = e.Nombre - 1;
    bool trouve = false;
    while (haut >= bas) {
        const int32_t milieu = (bas + haut) / 2;
        const uint32_t v = e.Valeurs[static_cast<size_t>(milieu)];
        if (v < valeur)
            bas = milieu + 1;
        else {
            haut = milieu - 1;
            if (v == valeur) {
                trouve = true;
                bas = milieu;
            }
        }
    }
    if (trouve)
        return false;
    // Valeurs.size() is the room available and Nombre the part in use, so entries from Nombre on
    // hold no member.
    if (static_cast<size_t>(e.Nombre) >= e.Valeurs.size())
        e.Valeurs.resize(e.Valeurs.size() + 21);
    for (int32_t i = e.Nombre; i > bas; --i)
        e.Valeurs[static_cast<size_t>(i)] = e.Valeurs[static_cast<size_t>(i - 1)];
    e.Valeurs[static_cast<size_t>(bas)] = valeur;
    ++e.Nombre;
    return true;
}

uint32_t EnsemblePointeursElement(const TEnsemblePointeurs& e, int32_t indice)
{
    // With Nombre 3, -1 becomes 2, the last value, while -4 becomes -1 and raises.
    if (indice < 0)
        indice += e.Nombre;
    if (indice < 0 || indice >= e.Nombre)
        throw ERangeError("Erreur de v\xE9rification d'\xE9tendue");
    return e.Valeurs[static_cast<size_t>(indice)];
}
