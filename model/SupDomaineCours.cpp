/*
 * Changes the weeks of courses and the presence of a resource through requests to the server, and
 * sets the extraction flag locally. Both requests take the same path: the caller's structure is
 * serialised as a fixed record and two identifier lists, sent, and on success filled again from an
 * answer of the same layout. Nothing is applied locally for them, so they are refused when
 * HorsModeExclusif is false. The extraction functions start from the current course or resource
 * and restore that position before they signal the change.
 */
#include "model/SupDomaineCours.h"

#include "model/ServicesModele.h"
#include "model/SupCours.h"
#include "model/SupDroits.h"
#include "model/SupGroupeDeSalles.h"
#include "model/SupPartition.h"
#include "model/SupRelationParenteCours.h"
#include "model/SupRelationRessource.h"
#include "model/SupRessource.h"
#include "runtime/Journal.h"
#include "runtime/Octets.h"

#include <cstring>

namespace {

constexpr uint32_t CodeModificationPeriode = 0x801C0200u;
constexpr uint32_t CodeModificationPresence = 0x801C0202u;

void PoserSemaines(uint8_t* p, const TypeDomaineHebdomadaire& d)
{
    std::memcpy(p, d.octets, sizeof d.octets);
}

TypeDomaineHebdomadaire LireSemaines(const uint8_t* p)
{
    TypeDomaineHebdomadaire d{};
    std::memcpy(d.octets, p, sizeof d.octets);
    return d;
}

// The record, then each list as an int32 length and its identifier buffer.
std::vector<uint8_t> AvecListes(std::vector<uint8_t> b, const TListesCours& l)
{
    TTableModele& t = TableCours();
    // Cours goes first and Refuses second; LireListes reads them back in this order.
    for (const TypeEnsembleTrie* e : {&l.Cours, &l.Refuses}) {
        const std::vector<uint8_t> tampon = t.ConstruireBufferIdentifiants(*e);
        uint8_t longueur[4];
        PoserI32(longueur, static_cast<int32_t>(tampon.size()));
        b.insert(b.end(), longueur, longueur + 4);
        b.insert(b.end(), tampon.begin(), tampon.end());
    }
    return b;
}

// Reads both lists after a record of `taille` bytes; false when they do not
// fit. What follows them is left (the answer buffer has the size asked).
bool LireListes(std::span<const uint8_t> o, std::size_t taille, TListesCours& l)
{
    std::size_t p = taille;
    std::span<const uint8_t> tampons[2];
    for (auto& tampon : tampons) {
        if (o.size() < p + 4)
            return false;
        const int32_t n = LireI32(o.data() + p);
        p += 4;
        // The buffer holds a count and then that many 4-byte identifiers, so two courses make n =
        // 12 and a count of 2. A negative n fails n < 4 before the cast to size_t could turn it
        // into a huge length.
        if (n < 4 || static_cast<std::size_t>(n) > o.size() - p || (n - 4) % 4 != 0 ||
            LireI32(o.data() + p) != (n - 4) / 4)
            return false;
        tampon = o.subspan(p, static_cast<std::size_t>(n));
        p += static_cast<std::size_t>(n);
    }
    TTableModele& t = TableCours();
    // The lists are emptied once both buffers have passed the checks, so a malformed answer leaves
    // them as they were.
    EnsembleVider(l.Cours);
    EnsembleVider(l.Refuses);
    t.DecoderBufferIdentifiants(tampons[0], l.Cours);
    t.DecoderBufferIdentifiants(tampons[1], l.Refuses);
    return true;
}

// The largest answer: the record and both lists holding every course asked.
uint32_t TailleReponse(std::size_t taille, const TListesCours& l)
{
    // Each list costs 4 bytes of length, 4 of count and 4 per course. With three courses in Cours
    // and none in Refuses this adds 2 * (8 + 12) = 40 bytes to the record, since a course may come
    // back in either list.
    return static_cast<uint32_t>(taille + 2 * (8 + 4 * static_cast<std::size_t>(l.Cours.Nombre + l.Refuses.Nombre)));
}

bool RefusSansMoteur(const char* operation)
{
    Journaliser(NiveauJournal::Erreur,
                std::string(operation) + " : refus\xE9, le moteur de placement n'est pas disponible");
    return false;
}

} // namespace

TListesCours::TListesCours()
{
    EnsembleInitialiser(Cours);
    EnsembleInitialiser(Refuses);
}

TListesCours::~TListesCours()
{
    EnsembleVider(Cours);
    EnsembleVider(Refuses);
}

std::vector<uint8_t> SerialiserModificationDomaine(const TModificationDomaine& m)
{
    // Starting from zeros gives the bytes without a field (29 to 31, 36 and 39) a fixed value. The
    // offsets must match those of LireModificationDomaine.
    std::vector<uint8_t> b(TailleModificationDomaine, 0);
    PoserSemaines(b.data(), m.SemainesPotentiellesAjoutees);
    PoserSemaines(b.data() + 7, m.SemainesPotentiellesRetirees);
    PoserSemaines(b.data() + 14, m.SemainesAjoutees);
    PoserSemaines(b.data() + 21, m.SemainesRetirees);
    b[28] = m.SansDomaineInitial;
    PoserI32(b.data() + 32, m.NouveauNombreSemaines);
    b[37] = m.EtatsProteges;
    b[38] = m.OptionPlacement;
    PoserI32(b.data() + 40, m.PlaceCours);
    return AvecListes(std::move(b), m);
}

bool LireModificationDomaine(std::span<const uint8_t> o, TModificationDomaine& m)
{
    // The lists are checked before a field is assigned, so that a false result leaves m unchanged.
    if (o.size() < TailleModificationDomaine || !LireListes(o, TailleModificationDomaine, m))
        return false;
    m.SemainesPotentiellesAjoutees = LireSemaines(o.data());
    m.SemainesPotentiellesRetirees = LireSemaines(o.data() + 7);
    m.SemainesAjoutees = LireSemaines(o.data() + 14);
    m.SemainesRetirees = LireSemaines(o.data() + 21);
    m.SansDomaineInitial = o[28];
    m.NouveauNombreSemaines = LireI32(o.data() + 32);
    m.EtatsProteges = o[37];
    m.OptionPlacement = o[38];
    m.PlaceCours = LireI32(o.data() + 40);
    return true;
}

std::vector<uint8_t> SerialiserModificationPresence(const TModificationPresence& m)
{
    std::vector<uint8_t> b(TailleModificationPresence, 0);
    PoserSemaines(b.data(), m.SemainesPresenceAjoutees);
    PoserSemaines(b.data() + 7, m.SemainesPresenceRetirees);
    b[14] = m.CreerRelationsManquantes;
    b[15] = m.LimiterAuxSemainesLibres;
    b[16] = m.SansProtectionDerniereRessource;
    PoserI32(b.data() + 20, m.NombreCoursModifies);
    return AvecListes(std::move(b), m);
}

bool LireModificationPresence(std::span<const uint8_t> o, TModificationPresence& m)
{
    if (o.size() < TailleModificationPresence || !LireListes(o, TailleModificationPresence, m))
        return false;
    m.SemainesPresenceAjoutees = LireSemaines(o.data());
    m.SemainesPresenceRetirees = LireSemaines(o.data() + 7);
    m.CreerRelationsManquantes = o[14];
    m.LimiterAuxSemainesLibres = o[15];
    m.SansProtectionDerniereRessource = o[16];
    m.NombreCoursModifies = LireI32(o.data() + 20);
    return true;
}

bool AppliquerModificationDomaine(TModificationDomaine& m)
{
    // The right comes before the test for an empty change, so a user without it gets false even
    // with nothing to do.
    if (!DroitModifierCours())
        return false;
    // With four empty week sets and no positive week count there is nothing to ask, and success is
    // returned without a request.
    if (m.SemainesPotentiellesAjoutees.EstVide() && m.SemainesPotentiellesRetirees.EstVide() &&
        m.SemainesAjoutees.EstVide() && m.SemainesRetirees.EstVide() && m.NouveauNombreSemaines <= 0)
        return true;
    if (!TableCours().Existe())
        return false;
    TGardeTraitementModele garde(CodeModificationPeriode);
    IServicesModele& s = ServicesModele();
    if (!s.HorsModeExclusif())
        return RefusSansMoteur("AppliquerModificationDomaine");
    std::vector<uint8_t> reponse;
    const bool ok = s.EnvoyerRequeteAuServeur(CodeModificationPeriode, 0, SerialiserModificationDomaine(m), &reponse,
                                              TailleReponse(TailleModificationDomaine, m), true);
    if (ok)
        LireModificationDomaine(reponse, m);
    return ok;
}

bool ModifierPresenceRessource(TModificationPresence& m)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || r.NumeroCourant() == 0 || !TableCours().Existe())
        return false;
    TGardeTraitementModele garde(CodeModificationPresence);
    IServicesModele& s = ServicesModele();
    if (!s.HorsModeExclusif())
        return RefusSansMoteur("ModifierPresenceRessource");
    std::vector<uint8_t> reponse;
    const bool ok = s.EnvoyerRequeteAuServeur(CodeModificationPresence, r.IdentifiantCourant(),
                                              SerialiserModificationPresence(m), &reponse,
                                              TailleReponse(TailleModificationPresence, m), true);
    if (ok)
        LireModificationPresence(reponse, m);
    return ok;
}

void ExtraireCours(bool extrait, bool force)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return;
    const uint8_t valeur = extrait ? 1 : 0;
    // The test looks at the current course alone; force goes on to its parent or children, which
    // may hold another value.
    if (CoursCourant().Extrait == valeur && !force)
        return;
    // The move to the parent changes the current course, so the position is kept here and restored
    // by Depiler.
    t.Empiler();
    AllerAuCoursParent(); // a child's parent; any other course stays
    // Records that already hold the value are not rewritten, even with force. The false result
    // lets the walk go on to the next child.
    auto marquer = [&] {
        if (CoursCourant().Extrait != valeur) {
            CoursCourant().Extrait = valeur;
            XiModifier(t.Handle());
        }
        return false;
    };
    if (CoursCourant().GenreCours == 0)
        ParcourirCoursFils(marquer, true);
    else
        marquer();
    t.Depiler();
    ServicesModele().SignalerModificationSession();
}

namespace {

// Writes `valeur` on the current relation when it differs.
void MarquerRelation(uint8_t valeur)
{
    TTableModele& rel = TableRelationRessource();
    if (RelationRessourceCourant().Extrait != valeur) {
        RelationRessourceCourant().Extrait = valeur;
        XiModifier(rel.Handle());
    }
}

// The marker relation of `ressource` takes `valeur`; the relation position
// is kept.
void MarquerMarqueur(uint32_t ressource, uint8_t valeur)
{
    TTableModele& rel = TableRelationRessource();
    rel.Empiler();
    if (SelectionnerRelationMarqueur(ressource))
        MarquerRelation(valeur);
    rel.Depiler();
}

} // namespace

void ExtraireRessource(bool extrait)
{
    TTableModele& t = TableRessource();
    TTableModele& rel = TableRelationRessource();
    if (!t.Existe() || !rel.Existe() || t.NumeroCourant() == 0)
        return;
    const uint8_t valeur = extrait ? 1 : 0;
    t.Empiler();
    uint32_t ressource = t.NumeroCourant();
    // Extraction of anything but a room works on the resource it is attached to, whereas removal
    // acts on the resource itself.
    if (extrait && RessourceCourant().Genre != GenreSalle)
        ressource = RessourceDeRattachement(ressource);
    const uint8_t genre = GenreRessource(ressource);
    MarquerMarqueur(ressource, valeur);
    // The per-kind setting of the extracted resource itself decides whether
    // what it holds follows.
    const bool sous = !extrait || genre == GenreSalle || (genre < OptionsParGenre.size() && OptionsParGenre[genre] != 0);
    // Removal goes down to the held resources whatever the settings. Extraction does so for a
    // room, or for a genre with a nonzero entry in OptionsParGenre; a genre beyond the array
    // counts as not set.
    if (sous) {
        ParcourirRelationsDeRessource(ressource, false, [&] {
            const TypeRelationRessource& r = RelationRessourceCourant();
            // Relations in which the resource is not the A side, or is linked to itself, are left
            // out.
            if (r.A != ressource || r.B == ressource)
                return false;
            // A room held by a room is flagged through its own marker, and the relation between
            // the two is set to 0 even during extraction. MarquerMarqueur restores the relation
            // position, so the call after it still writes the walked relation.
            if (r.GenreA == GenreSalle && r.GenreB == GenreSalle) {
                MarquerMarqueur(r.B, valeur);
                MarquerRelation(0);
            } else {
                MarquerRelation(valeur);
            }
            return false;
        });
    }
    t.Depiler();
    ServicesModele().SignalerModificationSession();
}
