/*
 * Defines the table of course availabilities, plus the duplication and deletion of an owner's
 * records, which serve both this table and the unavailabilities of resources. The slot selects the
 * table of records and the table of their owners, and a common record layout lets one walk handle
 * either. Reading turns the course identifier of the network into a local record number, and
 * writing does the reverse. Both operations build a request and give ExecuterChangement the local
 * work, where PremierDe finds the owner's first record through index 1.
 */
#include "model/tables/SupDisponibiliteCours.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace disponibilitecours {

// The shared operations reach records of both tables through TypeDisponibiliteCours, so the build
// must stop if the owner, the kind or the record size ever differ.
static_assert(offsetof(TypeDisponibiliteCours, Cours) == offsetof(TypeIndisponibilite, Ressource) &&
              offsetof(TypeDisponibiliteCours, Genre) == offsetof(TypeIndisponibilite, Genre) &&
              sizeof(TypeDisponibiliteCours) == sizeof(TypeIndisponibilite));

constexpr int32_t Genre = offsetof(TypeDisponibiliteCours, Genre);
constexpr int32_t Cours = offsetof(TypeDisponibiliteCours, Cours);
constexpr int32_t Premiere = offsetof(TypeDisponibiliteCours, PremierePlace);
constexpr int32_t Derniere = offsetof(TypeDisponibiliteCours, DernierePlace);
constexpr int32_t Semaines = offsetof(TypeDisponibiliteCours, Semaines);

// The older layout has no kind. The weeks end at 12 + 7 = 19, one byte short of the 20-byte
// record.
const std::vector<TChampReseau>& ChampsAnciens()
{
    static const std::vector<TChampReseau> c = {ChampEntier(4, 4, Premiere),
                                                ChampEntier(8, 4, Derniere),
                                                ChampOctets(12, 7, Semaines)};
    return c;
}

// The kind at 4 shifts the places to 8 and 12 and the weeks to 16. The course at 0 is absent from
// both lists because it must be translated, not copied.
const std::vector<TChampReseau>& Champs()
{
    static const std::vector<TChampReseau> c = {
        ChampOctet(4, Genre), ChampEntier(8, 4, Premiere),
        ChampEntier(12, 4, Derniere), ChampOctets(16, 7, Semaines)};
    return c;
}

// The course first: a record of no course is refused.
bool Lire(const std::vector<TChampReseau>& champs, int32_t taille, const void* source,
          void* destination, int32_t identifiant)
{
    // The first four bytes hold the course's identifier. A result of 0 means that no course
    // matches, so a course must be known before its records can be read.
    const uint32_t cours = NumeroDeReference(SlotCours, LireI32(static_cast<const uint8_t*>(source)), 0);
    if (cours == 0 || !ChampsVersLocal(champs, static_cast<const uint8_t*>(source), taille, destination,
                                       sizeof(TypeDisponibiliteCours)))
        return false;
    auto* d = static_cast<TypeDisponibiliteCours*>(destination);
    d->Identifiant = identifiant;
    d->Cours = cours;
    return true;
}

bool VersLocalAncien(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    if (!Lire(ChampsAnciens(), 20, source, destination, identifiant))
        return false;
    // Records of the older layout carry no kind and all receive kind 1.
    static_cast<TypeDisponibiliteCours*>(destination)->Genre = 1;
    return true;
}

bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return Lire(Champs(), TailleReseauDisponibiliteCours, source, destination,
                identifiant);
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    auto* n = static_cast<uint8_t*>(destination);
    if (!ChampsVersReseau(Champs(), source, sizeof(TypeDisponibiliteCours), n,
                          TailleReseauDisponibiliteCours))
        return false;
    // Counterpart of the translation in Lire: the local course number goes out as an identifier,
    // at offset 0.
    PoserI32(n, IdentifiantDeReference(SlotCours, static_cast<const TypeDisponibiliteCours*>(source)->Cours));
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".ICR";
    d.Slot = SlotDisponibiliteCours;
    d.TailleLocale = sizeof(TypeDisponibiliteCours);
    // Index 1 sorts by owner, then kind, and accepts duplicates, so an owner may have several
    // records of one kind. PremierDe and the walk in DupliquerAutorisations rely on an owner's
    // records being adjacent there.
    d.Index = {
        {{{Cours, 4, ComparerCardinaux}, {Genre, 1, ComparerOctets}}, false},
        {{{offsetof(TypeDisponibiliteCours, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The 20-byte layout is for bases before 3.0.0; the entry without a version is the current
    // one.
    d.Dispositions = {
        {true, {3, 0, 0}, 20, VersLocalAncien, nullptr},
        {false, {}, TailleReseauDisponibiliteCours, VersLocalCourant, nullptr},
    };
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerDisponibilitesCoursParDefaut;
    return d;
}

// The table of the records (".IRS" for slot 30, else ".ICR") and of their
// owners.
TTableModele& TableAutorisations(uint8_t slot)
{
    return slot == SlotIndisponibilite ? TableIndisponibilite() : TableDisponibiliteCours();
}

TTableModele& TableProprietaires(uint8_t slot)
{
    return slot == SlotIndisponibilite ? TableRessource() : TableCours();
}

// The first record of `proprietaire` in index 1 becomes current; false when
// none (the table's current record is then undefined).
bool PremierDe(TTableModele& t, uint32_t proprietaire)
{
    t.Initialiser();
    auto* r = static_cast<TypeDisponibiliteCours*>(t.Travail());
    r->Cours = proprietaire;
    // Zero is the lowest kind, so the search for (owner, 0) leads to the owner's first record
    // whatever its kind.
    r->Genre = 0;
    XiChercher(t.Handle(), 1);
    // The search may stop on a later key, hence the comparison of owners: if owner 7 has no
    // record, it can land on one of owner 8, and the answer is false.
    return XiStatut() != 0 && XiStatut() <= 2 &&
           static_cast<TypeDisponibiliteCours*>(t.Travail())->Cours == proprietaire;
}

} // namespace disponibilitecours
} // namespace

QZ_DEFINIR_UNITE_TABLE(DisponibiliteCours, TypeDisponibiliteCours, disponibilitecours::Definir)

void CreerDisponibilitesCoursParDefaut()
{
    TableDisponibiliteCours().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_DISPONIBILITES_COURS, {});
}

bool DupliquerAutorisations(uint8_t slot, uint32_t source, uint32_t destination)
{
    using namespace disponibilitecours;
    TGardeTraitementModele garde(CM_DUPLIQUER_AUTORISATIONS);
    IServicesModele& s = ServicesModele();
    TTableModele& proprietaires = TableProprietaires(slot);
    TTableModele& t = TableAutorisations(slot);
    // The slot is at 0, followed by three zero bytes, then the source identifier at 4 and the
    // destination identifier at 8.
    uint8_t requete[12] = {};
    requete[0] = slot;
    PoserI32(requete + 4, proprietaires.IdentifiantDe(source));
    PoserI32(requete + 8, proprietaires.IdentifiantDe(destination));
    TChangementModele c = Requete(CM_DUPLIQUER_AUTORISATIONS, 0, requete);
    c.Empiler = false;
    // Both owners must be records of the server; the owners' table is left
    // on the destination.
    c.Condition = [&] {
        // The two lookups are kept in separate variables so that the second runs even when the
        // first fails; joining them with && would leave the owners' table on the source.
        const bool sourceConnue = proprietaires.AllerA(source) && proprietaires.IdentifiantCourant() > 0;
        const bool destinationConnue = proprietaires.AllerA(destination) && proprietaires.IdentifiantCourant() > 0;
        return sourceConnue && destinationConnue;
    };
    return ExecuterChangement(c, [&] {
        // Without a table of records there is nothing to copy locally, which counts as success.
        if (!t.Existe())
            return true;
        bool trouve = PremierDe(t, source);
        while (trouve) {
            // Inserting the copy can move the position, so the source record's number is kept to
            // return to it before stepping on in index 1.
            const uint32_t retenu = t.NumeroCourant();
            // Only the owner is replaced in the work record; kind, places and weeks pass unchanged
            // into the copy.
            static_cast<TypeDisponibiliteCours*>(t.Travail())->Cours = destination;
            if (XiInserer(t.Handle()))
                s.MarquerArticleModifie(0, t.NumeroTable());
            // The walk ends at the first record of another owner, or when a move fails.
            trouve = XiAllerA(t.Handle(), retenu) && XiSuivant(t.Handle(), 1) &&
                     static_cast<TypeDisponibiliteCours*>(t.Travail())->Cours == source;
        }
        s.SignalerModificationSession();
        return true;
    });
}

bool SupprimerAutorisations(uint32_t proprietaire, uint8_t slot)
{
    using namespace disponibilitecours;
    TGardeTraitementModele garde(CM_SUPPRIMER_AUTORISATIONS);
    IServicesModele& s = ServicesModele();
    TTableModele& proprietaires = TableProprietaires(slot);
    // This also makes the owner current, which the identifier reads below depend on.
    if (!proprietaires.Existe() || !proprietaires.AllerA(proprietaire))
        return false;
    // Unlike the duplication request, the identifier comes first, at 0, and the slot follows at 4.
    uint8_t requete[8] = {};
    PoserI32(requete, proprietaires.IdentifiantCourant());
    requete[4] = slot;
    TChangementModele c = Requete(CM_SUPPRIMER_AUTORISATIONS, 0, requete);
    c.Table = &proprietaires;
    // The identifier is captured now, so later moves in the owners' table do not affect the test.
    c.SansIdentifiant = [id = proprietaires.IdentifiantCourant()] { return id == 0; };
    c.Empiler = false;
    return ExecuterChangement(c, [&] {
        TTableModele& t = TableAutorisations(slot);
        // Each pass searches afresh because the record found before has been deleted. An owner
        // with three records takes three deletions, and a fourth search that finds none ends the
        // loop.
        while (t.Existe() && PremierDe(t, proprietaire)) {
            // Marked before the deletion, while the record is still the current one.
            s.MarquerArticleModifie(2, t.NumeroTable());
            XiSupprimer(t.Handle());
            s.SignalerModificationSession();
        }
        return true;
    });
}
