/*
 * Describes the resource unavailability table to the generic table code and walks the records of
 * one resource. Definir ties together the two network layouts, their readers, the indexes and the
 * change hooks. A row from the network goes through VersLocalAncien or VersLocalCourant, both of
 * which hand the copying to Lire with their own field list. The hooks mark the resources whose
 * occupation values must be computed again. The walk depends on the order of the segments of index
 * 1 and on the resource table having a current record.
 */
#include "model/tables/SupDisponibiliteRessource.h"

// A change marks its resource for the occupation recompute
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/tables/SupRessource.h"
#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace disponibiliteressource {

constexpr int32_t Genre = offsetof(TypeIndisponibilite, Genre);
constexpr int32_t Ressource = offsetof(TypeIndisponibilite, Ressource);
constexpr int32_t Premiere = offsetof(TypeIndisponibilite, PremierePlace);
constexpr int32_t Derniere = offsetof(TypeIndisponibilite, DernierePlace);
constexpr int32_t Semaines = offsetof(TypeIndisponibilite, Semaines);

// Bytes 0 to 18 of the 20 are mapped: the resource identifier, two 4-byte places and 7 bytes of
// weeks. There is no type byte here, so VersLocalAncien has to supply it.
const std::vector<TChampReseau>& ChampsAnciens()
{
    static const std::vector<TChampReseau> c = {
        ChampReference(0, SlotRessourceIndisponibilite, Ressource), ChampEntier(4, 4, Premiere),
        ChampEntier(8, 4, Derniere), ChampOctets(12, 7, Semaines)};
    return c;
}

// The type byte at 4 is followed by three unmapped bytes, which puts the places at 8 and 12 and
// the weeks at 16.
const std::vector<TChampReseau>& Champs()
{
    static const std::vector<TChampReseau> c = {
        ChampReference(0, SlotRessourceIndisponibilite, Ressource), ChampOctet(4, Genre),
        ChampEntier(8, 4, Premiere), ChampEntier(12, 4, Derniere),
        ChampOctets(16, 7, Semaines)};
    return c;
}

// The rows, with the resource cleared first: an identifier that names no
// resource leaves none, even on a record changed by the server.
bool Lire(const std::vector<TChampReseau>& champs, int32_t taille, const void* source,
          void* destination, int32_t identifiant)
{
    auto* i = static_cast<TypeIndisponibilite*>(destination);
    i->Ressource = 0;
    if (!ChampsVersLocal(champs, static_cast<const uint8_t*>(source), taille, destination,
                         sizeof(TypeIndisponibilite)))
        return false;
    i->Identifiant = identifiant;
    return true;
}

bool VersLocalAncien(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!Lire(ChampsAnciens(), 20, source, destination, identifiant))
        return false;
    static_cast<TypeIndisponibilite*>(destination)->Genre = GenreIndisponibilite;
    return true;
}

bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return Lire(Champs(), TailleReseauIndisponibilite, source, destination,
                identifiant);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".IRS";
    d.Slot = SlotIndisponibilite;
    d.TailleLocale = sizeof(TypeIndisponibilite);
    // Indexes are numbered from 1 in the order of this list. IndexIdentifiant and the walk below
    // use these numbers, so a new index belongs at the end.
    d.Index = {
        {{{Ressource, 4, ComparerCardinaux}, {Genre, 1, ComparerOctets}}, false},
        {{{offsetof(TypeIndisponibilite, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {
        {true, {3, 0, 0}, 20, VersLocalAncien, nullptr, ChampsAnciens()},
        {false, {}, TailleReseauIndisponibilite, VersLocalCourant, nullptr, Champs()},
    };
    d.PileUnite = true;
    d.CreationsParDefaut = CreerIndisponibilitesParDefaut;
    // The resource of a record created, changed or deleted waits for its
    // occupation values: the old one before a change, the new one after.
    d.AvantModification = [](const uint8_t*, void* local, uint8_t genre) {
        // A creation (0) has no earlier resource to mark. When a change moves a record from
        // resource 5 to resource 8, this hook marks 5 and the next one marks 8.
        if (genre != 0)
            MarquerRessource(static_cast<const TypeIndisponibilite*>(local)->Ressource);
    };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        // A deletion (2) leaves no new resource; the hook above has already marked the old one.
        if (genre != 2)
            MarquerRessource(static_cast<const TypeIndisponibilite*>(local)->Ressource);
    };
    return d;
}

} // namespace disponibiliteressource
} // namespace

QZ_DEFINIR_UNITE_TABLE(Indisponibilite, TypeIndisponibilite, disponibiliteressource::Definir)

void CreerIndisponibilitesParDefaut()
{
    TableIndisponibilite().CreerParDefaut(CM_SAISIE_INDISPONIBILITES_RESSOURCES, nullptr);
}

bool ParcourirIndisponibilitesRessource(const std::function<bool()>& routine, uint8_t genre,
                                        const TypeDomaineHebdomadaire& semaines, bool toutesSemaines)
{
    TTableModele& t = TableIndisponibilite();
    const TTableModele& ressources = TableRessource();
    if (!t.Existe() || !ressources.Existe() || ressources.NumeroCourant() == 0)
        return false;
    // The number is kept because the routine may move the resource table; it serves both as the
    // search key and to come back.
    const uint32_t ressource = ressources.NumeroCourant();
    TypeIndisponibilite cle{};
    cle.Ressource = ressource;
    cle.Genre = genre;
    // The key covers both segments of index 1, so the walk stays within one resource and one type.
    return t.Parcourir(1, 2, &cle, [&] {
        // The product is the intersection of the two sets of weeks. A record for weeks 1 to 10 is
        // passed over when weeks 11 to 20 are asked for, and answering false goes on to the next
        // record.
        if (!toutesSemaines && (IndisponibiliteCourant().Semaines * semaines).EstVide())
            return false;
        const bool arret = routine();
        TableRessource().AllerA(ressource);
        return arret;
    });
}
