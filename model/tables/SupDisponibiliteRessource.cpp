#include "model/tables/SupDisponibiliteRessource.h"

// A change marks its resource for the occupation recompute
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/tables/SupRessource.h"
#include "runtime/Comparai.h"

#include <cstddef>

namespace {

constexpr int32_t GenreDisponibiliteRessource = offsetof(TypeIndisponibilite, Genre);
constexpr int32_t Ressource = offsetof(TypeIndisponibilite, Ressource);
constexpr int32_t PremiereDisponibiliteRessource = offsetof(TypeIndisponibilite, PremierePlace);
constexpr int32_t DerniereDisponibiliteRessource = offsetof(TypeIndisponibilite, DernierePlace);
constexpr int32_t SemainesDisponibiliteRessource = offsetof(TypeIndisponibilite, Semaines);

const std::vector<TChampReseau>& ChampsAnciensDisponibiliteRessource()
{
    static const std::vector<TChampReseau> c = {
        ChampReference(0, SlotRessourceIndisponibilite, Ressource), ChampEntier(4, 4, PremiereDisponibiliteRessource),
        ChampEntier(8, 4, DerniereDisponibiliteRessource), ChampOctets(12, 7, SemainesDisponibiliteRessource)};
    return c;
}

const std::vector<TChampReseau>& ChampsDisponibiliteRessource()
{
    static const std::vector<TChampReseau> c = {
        ChampReference(0, SlotRessourceIndisponibilite, Ressource), ChampOctet(4, GenreDisponibiliteRessource),
        ChampEntier(8, 4, PremiereDisponibiliteRessource), ChampEntier(12, 4, DerniereDisponibiliteRessource),
        ChampOctets(16, 7, SemainesDisponibiliteRessource)};
    return c;
}

// The rows, with the resource cleared first: an identifier that names no
// resource leaves none, even on a record changed by the server.
bool LireDisponibiliteRessource(const std::vector<TChampReseau>& champs, int32_t taille, const void* source,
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

bool VersLocalAncienDisponibiliteRessource(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!LireDisponibiliteRessource(ChampsAnciensDisponibiliteRessource(), 20, source, destination, identifiant))
        return false;
    static_cast<TypeIndisponibilite*>(destination)->Genre = GenreIndisponibilite;
    return true;
}

bool VersLocalCourantDisponibiliteRessource(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return LireDisponibiliteRessource(ChampsDisponibiliteRessource(), TailleReseauIndisponibilite, source, destination,
                                      identifiant);
}

TDefinitionTable DefinirTableDisponibiliteRessource()
{
    TDefinitionTable d;
    d.Nom = ".IRS";
    d.Slot = SlotIndisponibilite;
    d.TailleLocale = sizeof(TypeIndisponibilite);
    d.Index = {
        {{{Ressource, 4, ComparerCardinaux}, {GenreDisponibiliteRessource, 1, ComparerOctets}}, false},
        {{{offsetof(TypeIndisponibilite, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    d.Dispositions = {
        {true, {3, 0, 0}, 20, VersLocalAncienDisponibiliteRessource, nullptr, ChampsAnciensDisponibiliteRessource()},
        {false, {}, TailleReseauIndisponibilite, VersLocalCourantDisponibiliteRessource, nullptr, ChampsDisponibiliteRessource()},
    };
    d.PileUnite = true;
    d.CreationsParDefaut = CreerIndisponibilitesParDefaut;
    // The resource of a record created, changed or deleted waits for its
    // occupation values: the old one before a change, the new one after.
    d.AvantModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 0)
            MarquerRessource(static_cast<const TypeIndisponibilite*>(local)->Ressource);
    };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 2)
            MarquerRessource(static_cast<const TypeIndisponibilite*>(local)->Ressource);
    };
    return d;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(Indisponibilite, TypeIndisponibilite, DefinirTableDisponibiliteRessource)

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
    const uint32_t ressource = ressources.NumeroCourant();
    TypeIndisponibilite cle{};
    cle.Ressource = ressource;
    cle.Genre = genre;
    return t.Parcourir(1, 2, &cle, [&] {
        if (!toutesSemaines && (IndisponibiliteCourant().Semaines * semaines).EstVide())
            return false;
        const bool arret = routine();
        TableRessource().AllerA(ressource);
        return arret;
    });
}
