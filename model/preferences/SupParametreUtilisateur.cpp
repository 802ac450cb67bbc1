/*
 * Saves a user's settings to one versioned stream and restores them from it. The stream opens with
 * 64 raw 32-bit words that carry its version and many small options; then come size-prefixed
 * blocks and the parts written by other modules. Nothing in the stream names an item, so LireCorps
 * and EcrireFluxParametresUtilisateur must go through the same items in the same order, and an
 * item added in a later version is read only behind a version test. LireEntete stores the version
 * that the later tests consult, so it comes first. Reading starts from recreated parameters and
 * ends with the derived visibilities; a refused header leads to the defaults instead.
 */
#include "model/preferences/SupParametreUtilisateur.h"

#include "model/placement/SupTauxOccupation.h"

#include "dataclient/EcrGlobale.h"
#include "datastore/Xi.h"
#include "datastore/XiEnBloc.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/preferences/DefinitionImpressionClientSW.h"
#include "model/tables/SupCalendrier.h"
#include "model/preferences/SupChoixAffichagePlanning.h"
#include "model/preferences/SupColon.h"
#include "model/placement/SupDomaineCours.h"
#include "model/tables/SupCours.h"
#include "model/tables/DependancesRessource.h"
#include "model/tables/SupRessource.h"
#include "model/preferences/SupServices.h"
#include "model/tables/SupCursus.h"
#include "model/tables/SupEleve.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupModule.h"
#include "model/settings/SupParametre.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/SupPreferences.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/preferences/SupVisibiliteEleve.h"
#include "model/preferences/SupVisibiliteMatiere.h"
#include "model/preferences/SupVisibiliteRessource.h"
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Octets.h"
#include "runtime/Version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// EntierUtilisateur1 and EntierUtilisateur2 live outside TParametresUtilisateur, so recreating the
// parameters does not reset them here; LireCorps does, setting 0 when the stream is older than
// 5.0.5 or the block has another size.
int32_t EntierUtilisateur1 = 0;
int32_t EntierUtilisateur2 = 0;
// The three colour set names become empty when a stream older than 5.0.99 is read, because
// LireCorps passes its default through the same setter as a value it has read.
std::string NomJeuCouleurs0;
std::string NomJeuCouleurs1;
std::string NomJeuCouleurs3;

// Bloc calls the reader through this pointer, so another reader can be put in place without
// touching the item code. A replacement must keep the contract of LireBlocParametres: true only
// when the block had exactly the size asked for.
TypeLecteurBloc LecteurBlocParametres = LireBlocParametres;

namespace {
namespace parametreutilisateur {

constexpr int32_t TailleEntete = 256;
// An extraction entry is a 4-byte identifier, the flag, the second byte and two zero bytes: 4 + 1
// + 1 + 2 = 8. LireListe refuses a list whose head gives another size.
constexpr int32_t TailleEntree = 8;
// Values that replace a zero setting, indexed from 1 to 12 like ReglagesOccupationEntete; entry 0
// only keeps the indexes aligned. The writing and reading tables differ at entry 6 alone: a zero
// is written as 2, while a zero found in a stream becomes 3.
constexpr std::array<uint8_t, 13> EnteteOccupationEcriture = {0, 12, 14, 3, 2, 2, 2, 2, 2, 2, 2, 1, 2};
constexpr std::array<uint8_t, 13> EnteteOccupationLecture = {0, 12, 14, 3, 2, 2, 3, 2, 2, 2, 2, 1, 2};

TypeVersion& VersionParametres()
{
    // Returned by reference: LireEntete stores the stream's version through it, and the version
    // tests below look at that same object. A test made before LireEntete would use the version
    // left by an earlier stream.
    return VersionParametresUtilisateur();
}

// The stream is older than a.b.c (three parts).
bool VersionAvant(uint32_t a, uint32_t b, uint32_t c)
{
    return VersionAnterieureA(VersionParametres(), a, b, c, 0, 3);
}

// The stream is older than a.b.c.d (four parts).
bool Avant4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return VersionAnterieureA(VersionParametres(), a, b, c, d, 4);
}

bool Bloc(Stream& flux, void* tampon, int32_t taille)
{
    return LecteurBlocParametres(flux, tampon, taille);
}

// One block of 1 byte; nullopt-like: false when it was not read whole.
bool Octet(Stream& flux, uint8_t& v)
{
    // Read into a local first, because a block of the wrong size may already have filled part of
    // the buffer when the reader returns false; v then keeps its old value.
    uint8_t o = 0;
    if (!Bloc(flux, &o, 1))
        return false;
    v = o;
    return true;
}

bool Entier(Stream& flux, int32_t& v)
{
    // As in Octet, v changes only after a full 4-byte block.
    uint8_t o[4];
    if (!Bloc(flux, o, 4))
        return false;
    v = LireI32(o);
    return true;
}

std::string ChaineCourteDe(const uint8_t* image)
{
    // The first byte is the length and the text follows it, so bytes 3, 'F', 'I', 'N' give "FIN".
    // The image must hold 1 + image[0] bytes; the 256-byte buffer of Chaine is enough for the
    // largest length, 255.
    return std::string(reinterpret_cast<const char*>(image + 1), image[0]);
}

bool Chaine(Stream& flux, std::string& v)
{
    // Strings take a fixed 256 bytes in the stream whatever their length, so a block of any other
    // size is refused.
    uint8_t image[256];
    if (!Bloc(flux, image, 256))
        return false;
    v = ChaineCourteDe(image);
    return true;
}

// A byte item from version a.b.c: the block's value through the setter,
// else `absent` through the setter when one is given.
void OctetDepuis(Stream& flux, bool present, const std::function<void(uint8_t)>& poser, int absent = -1)
{
    uint8_t v = 0;
    // The version test comes before the read: when the stream does not carry the item, no byte may
    // be consumed, or the following items would be read from the wrong place. A block that is
    // present but has the wrong size also gets the default. With absent at -1 the setter is not
    // called and the field keeps its value.
    if (present && Octet(flux, v))
        poser(v);
    else if (absent >= 0)
        poser(static_cast<uint8_t>(absent));
}

// Same rule as OctetDepuis, but the default is an optional: any 32-bit number, -1 included, can be
// a real value, so none is left to mean "no default".
void EntierDepuis(Stream& flux, bool present, const std::function<void(int32_t)>& poser, std::optional<int32_t> absent = {})
{
    int32_t v = 0;
    if (present && Entier(flux, v))
        poser(v);
    else if (absent)
        poser(*absent);
}

// ---- Writing helpers -------------------------------------------------------------

bool EcrireOctet(Stream& flux, uint8_t v)
{
    return EcrireBlocParametres(flux, &v, 1);
}

bool EcrireEntier(Stream& flux, int32_t v)
{
    uint8_t o[4];
    PoserI32(o, v);
    return EcrireBlocParametres(flux, o, 4);
}

bool EcrireChaine(Stream& flux, const std::string& s)
{
    uint8_t image[256] = {};
    // The length must fit in one byte, so text beyond 255 bytes is cut: 300 bytes are stored as
    // the first 255. The rest of the image stays zero.
    const size_t n = std::min<size_t>(s.size(), 255);
    image[0] = static_cast<uint8_t>(n);
    std::memcpy(image + 1, s.data(), n);
    return EcrireBlocParametres(flux, image, 256);
}

bool EcrireOctets(Stream& flux, const TOctets& o)
{
    // Writes the bytes bare, with no size in front, unlike the block helpers. The header and the
    // extraction lists use it because LireEntete and LireListe read them directly from the stream.
    return flux.Write(o.data(), static_cast<int64_t>(o.size())) == static_cast<int64_t>(o.size());
}

// ---- Header -----------------------------------------------------------------------

TOctets Entete()
{
    const TParametresUtilisateur& p = ParametresUtilisateur();
    // Words not set below stay 0. Words 5, 11 and 13 must hold 0 or 1, because LireEntete takes
    // any larger value there as the sign of the 16-bit header.
    std::array<int32_t, 64> m{};
    // Words 0, 1, 2 and 7 are the version, here 6.0.7.2. It must rise whenever an item is added to
    // the body, since the reader decides from it which items to expect.
    m[0] = 6;
    m[1] = 0;
    m[2] = 7;
    m[4] = CoderOptionsTraitement(p.OptionsTraitementUnCours);
    m[5] = p.Reglage27;
    m[6] = p.Reglage25;
    m[7] = 2;
    m[8] = p.TauxSansIndisponibilites;
    m[9] = p.Reglage01;
    // Bit 7 is left out of the stream: 0x81 is written as 0x01.
    m[12] = p.OptionSites() & 0x7F;
    m[13] = p.Reglage14;
    m[14] = p.OptionPlacement3;
    m[15] = p.Reglage36;
    m[16] = p.Reglage37;
    m[17] = p.Reglage12;
    m[18] = p.Reglage38;
    m[19] = p.PremierJourUtilisateur;
    m[20] = p.DernierJourUtilisateur;
    m[21] = p.NombreJoursUtilisateur;
    m[22] = p.AvecDureeSurFeries;
    m[23] = p.Reglage23;
    m[24] = ReglageAffPonderation;
    m[25] = p.OptionSyntheseMatieres;
    m[26] = p.Reglage07;
    // Tells the reader that word 63 really holds Reglage39; with any other value here
    // AppliquerEntete sets that option to 1 and ignores word 63.
    m[27] = 1;
    m[32] = p.Reglage40;
    m[36] = p.Reglage24;
    // Settings 1 to 12 go to words 49 to 60. A zero is replaced on the way out, so setting 1 left
    // at 0 is written as 12 in word 49; the setting in memory does not change.
    for (int e = 1; e <= 12; ++e) {
        const uint8_t v = ReglagesOccupationEntete[e];
        m[48 + e] = v == 0 ? EnteteOccupationEcriture[e] : v;
    }
    // Two words for one setting: word 61 says whether there is a value and word 62 gives it. That
    // keeps a real 0 (1, 0) apart from "none" (0, 0), which is -1 in memory.
    m[61] = ReglageParametreOptionnel == -1 ? 0 : 1;
    m[62] = ReglageParametreOptionnel == -1 ? 0 : ReglageParametreOptionnel;
    m[63] = p.Reglage39;
    TOctets o;
    for (int32_t w : m)
        AjouterI32(o, w);
    return o;
}

void AppliquerEntete(const std::array<int32_t, 64>& m)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // Only the exact value 1 switches an option on; 2 or -1 reads as off.
    auto un = [&](int i) { return static_cast<uint8_t>(m[i] == 1); };
    auto octet = [&](int i) { return static_cast<uint8_t>(m[i] & 0xFF); };
    p.SetOptionsTraitementUnCours(DecoderOptionsTraitement(m[4]));
    p.SetReglage(p.Reglage27, un(5));
    uint8_t r25 = octet(6);
    // Only 1, 2 and 5 are accepted; a 3, for example, becomes 2.
    p.SetReglage(p.Reglage25, r25 == 1 || r25 == 2 || r25 == 5 ? r25 : 2);
    p.SetTauxSansIndisponibilites(un(8));
    p.SetReglage(p.Reglage01, un(9));
    p.SetOptionSites(octet(12));
    p.SetReglage(p.Reglage14, un(13));
    p.SetOptionPlacement3(un(14));
    p.SetReglage(p.Reglage36, un(15));
    p.SetReglage(p.Reglage37, un(16));
    p.SetReglage(p.Reglage12, m[17]);
    p.SetReglage(p.Reglage38, m[18]);
    const TJoursOuvres& jours = ParametresBase().JoursOuvresParametres;
    // Before 4.0.99 the words held ranks among the base's working days, which JourDeRang turns
    // into days; later streams hold the days themselves. The base's working days must therefore be
    // loaded before an old stream is read.
    if (VersionAvant(4, 0, 99)) {
        p.SetPremierJourUtilisateur(static_cast<uint8_t>(jours.JourDeRang(m[19])));
        p.SetDernierJourUtilisateur(static_cast<uint8_t>(jours.JourDeRang(m[20])));
    } else {
        p.SetPremierJourUtilisateur(octet(19));
        p.SetDernierJourUtilisateur(octet(20));
    }
    p.SetNombreJoursUtilisateur(m[21]);
    p.SetAvecDureeSurFeries(un(22));
    p.SetReglage(p.Reglage23, un(23));
    ReglageAffPonderation = octet(24);
    p.SetOptionSyntheseMatieres(un(25));
    // Streams before 3.1.16 get 1 whatever word 26 holds.
    p.SetReglage(p.Reglage07, VersionAvant(3, 1, 16) ? 1 : un(26));
    // A zero weighting setting is not kept; it becomes 6.
    if (ReglageAffPonderation == 0)
        ReglageAffPonderation = 6;
    p.SetReglage(p.Reglage40, un(32));
    p.SetReglage(p.Reglage39, m[27] == 1 ? un(63) : 1);
    p.SetReglage(p.Reglage24, un(36));
    ReglageParametreOptionnel = m[61] == 0 ? -1 : m[62];
    for (int e = 1; e <= 7; ++e)
        ReglagesOccupationEntete[e] = octet(48 + e);
    // Streams older than 3.0.31 do not give entry 8, which keeps its value in memory unless that
    // is 0; the last loop then fills it.
    if (!VersionAvant(3, 0, 31))
        ReglagesOccupationEntete[8] = octet(56);
    // Must come after entries 1 to 7 are read and before zeros are replaced. An old entry 5 of 0
    // is first raised to 1 and so escapes the replacement; in the other order it would become 2
    // and then 3.
    if (VersionAvant(3, 1, 0))
        AjusterReglagesAvant310();
    ReglagesOccupationEntete[11] = octet(59);
    ReglagesOccupationEntete[12] = octet(60);
    ReglagesOccupationEntete[9] = octet(57);
    ReglagesOccupationEntete[10] = octet(58);
    for (int e = 1; e <= 12; ++e)
        if (ReglagesOccupationEntete[e] == 0)
            ReglagesOccupationEntete[e] = EnteteOccupationLecture[e];
}

// ---- Extraction lists --------------------------------------------------------------

// MulDiv: a x b / c with a 64-bit product, rounded to the nearest, halves
// away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    // C++ division drops the fraction, so the remainder decides the rounding: 7 x 1 / 2 gives 3
    // remainder 1, and 2 x 1 >= 2 moves it to 4. For -7 the step goes the other way, from -3 to
    // -4. 7 x 1 / 3 stays at 2.
    int64_t q = p / c;
    const int64_t r = p % c;
    if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int32_t>(q);
}

// What LireListe and EcrireListe need to know about one table. The three functions work on the
// table's current record, so the caller must have moved to that record first; empiler and depiler
// are called as a pair around the whole walk.
struct ListeExtraction {
    TTableModele& (*table)();
    void (*empiler)();
    void (*depiler)();
    // The flag and second byte of the current record, for writing.
    std::function<std::pair<uint8_t, uint8_t>()> entree;
    // Applies an entry to the current record; false leaves it unwritten.
    std::function<bool(uint8_t drapeau, uint8_t second)> appliquer;
    // The rule for a record the list does not name; false leaves it unwritten.
    std::function<bool()> sansNom;
};

// Writes the work record over the current record. A work record equal to
// the stored one is left unwritten: the write would change nothing, yet it
// would search every unique index for its key, and the reset and the lists
// find many records (half the relations of a base) already as they set them.
bool Ecrire(TTableModele& t)
{
    const TypeHandleXi h = t.Handle();
    const void* stocke = XiEnregistrement(h, XiNumeroCourant(h));
    // The comparison covers the whole record, padding included. A difference that does not matter
    // costs one needless write, but a real change is not missed. When no stored record is found,
    // the decision is left to XiModifier.
    if (stocke && std::memcmp(XiTravail(h), stocke, static_cast<size_t>(XiTailleEnregistrement(h))) == 0)
        return true;
    return XiModifier(h);
}

// The record numbers of the table in number order.
std::vector<uint32_t> Numeros(TTableModele& t)
{
    // The numbers are gathered before the callers change anything, so a write that moves a record
    // inside an index cannot make the walk skip it or meet it twice. A table that does not exist
    // gives an empty list.
    std::vector<uint32_t> r;
    if (!t.Existe())
        return r;
    const uint32_t n = t.Nombre();
    for (uint32_t pos = 1; pos <= n; ++pos) {
        const uint32_t numero = XiNumeroALaPosition(t.Handle(), pos, 0);
        if (numero != 0)
            r.push_back(numero);
    }
    return r;
}

// Reads one list; `valide` runs through the lists.
void LireListe(Stream& flux, const ListeExtraction& l, bool& valide)
{
    TTableModele& t = l.table();
    l.empiler();
    std::vector<uint32_t> numeros = Numeros(t);
    // Starts with all the records and loses those the list names; what is left at the end gets the
    // sansNom rule. When valide is already false on entry, nothing is read and that rule applies
    // to the whole table.
    std::set<uint32_t> restants(numeros.begin(), numeros.end());
    if (valide) {
        uint8_t tete[12];
        // The head is the number of entries, the network size of the writing table and the entry
        // size. A short head or an entry size other than 8 makes the list unreadable, and as no
        // position is kept in that case, valide stays false for the lists that follow.
        valide = flux.Read(tete, 12) == 12 && LireI32(tete + 8) == TailleEntree;
        int32_t c = valide ? LireI32(tete) : 0;
        const int32_t annonces = c;
        const int32_t z = LireI32(tete + 4);
        const int32_t e = TailleEntree;
        const int64_t q = valide ? flux.Position() : 0;
        while (valide && c > 0) {
            uint8_t entree[TailleEntree];
            valide = flux.Read(entree, e) == e;
            // Identifiers are brought from the writer's network size to that of this table:
            // identifier 12 written with size 4 and read with size 8 becomes 12 x 8 / 4 = 24. A
            // written size of 0 gives -1.
            const int32_t id = MulDiv(LireI32(entree), t.Existe() ? t.TailleReseau() : 0, z);
            if (valide && t.Existe() && t.SelectionnerSurIndex(id)) {
                // The number is taken before appliquer runs, so the record removed from restants
                // is the one found, whatever appliquer does to the current record.
                const uint32_t numero = t.NumeroCourant();
                if (l.appliquer(entree[4], entree[5]))
                    Ecrire(t);
                // Removed even when appliquer returned false: the list did name this record, so
                // the sansNom rule must not touch it.
                restants.erase(numero);
            }
            --c;
        }
        // After a failed entry, past the whole list (not past the entries
        // left, which would land inside it).
        if (!valide && q > 0) {
            // With 10 entries starting at position 100 the target is 100 + 10 x 8 = 180, the start
            // of the next list. If the move succeeds, valide is true again and the next list can
            // be read.
            const int64_t cible = q + static_cast<int64_t>(annonces) * e;
            valide = flux.Seek(cible, SeekOrigin::Begin) == cible;
        }
    }
    // Runs after the entries, also when the list could not be read, so records without an entry
    // still follow the rule of their table.
    for (uint32_t numero : restants)
        if (t.AllerA(numero) && l.sansNom())
            Ecrire(t);
    l.depiler();
}

bool EcrireListe(Stream& flux, const ListeExtraction& l, bool& bon)
{
    TTableModele& t = l.table();
    l.empiler();
    const std::vector<uint32_t> numeros = Numeros(t);
    TOctets o;
    // The three words that LireListe checks. A table that does not exist gives a count of 0 and no
    // entries.
    AjouterI32(o, static_cast<int32_t>(numeros.size()));
    AjouterI32(o, t.TailleReseau());
    AjouterI32(o, TailleEntree);
    // After the first failed write bon stays false and nothing more is sent, here or in the next
    // lists, but the walk still reaches depiler.
    if (bon)
        bon = EcrireOctets(flux, o);
    for (uint32_t numero : numeros) {
        if (!t.AllerA(numero))
            continue;
        const auto [drapeau, second] = l.entree();
        TOctets e;
        AjouterI32(e, t.IdentifiantCourant());
        AjouterU8(e, drapeau);
        AjouterU8(e, second);
        AjouterU8(e, 0);
        AjouterU8(e, 0);
        if (bon)
            bon = EcrireOctets(flux, e);
    }
    l.depiler();
    return bon;
}

// A flag byte of the table's record.
template <class R>
ListeExtraction ListeDrapeau(TTableModele& (*table)(), void (*empiler)(), void (*depiler)(), uint8_t R::*champ)
{
    // The record is fetched again at each call, because the walk moves the current record between
    // calls; a reference kept from one call to the next could point at another record.
    auto rec = [table]() -> R& { return EnregistrementCourant<R>(table()); };
    return {table,
            empiler,
            depiler,
            [rec, champ] { return std::pair<uint8_t, uint8_t>{rec().*champ, 0}; },
            [rec, champ](uint8_t d, uint8_t) {
                rec().*champ = d;
                return true;
            },
            [rec, champ] {
                // A record the list does not name counts as extracted.
                rec().*champ = 1;
                return true;
            }};
}

bool RoomSansGroupe(uint32_t salle)
{
    // Group number 0 means that the room belongs to no group.
    return GroupeDeSallesDeSalle(salle) == 0;
}

// The reading function keeps a reference to vus, so the set must outlive the returned list. It
// also remembers relations across calls: a new read needs an empty set.
ListeExtraction ListeRelations(std::set<int32_t>& vus)
{
    return {TableRelationRessource,
            EmpilerRelationRessource,
            DepilerRelationRessource,
            [] { return std::pair<uint8_t, uint8_t>{RelationRessourceCourant().Extrait, 0}; },
            [&vus](uint8_t d, uint8_t) {
                TypeRelationRessource& r = RelationRessourceCourant();
                // The first entry for a relation wins; a second one with the same identifier
                // returns false and writes nothing.
                if (!vus.insert(r.Identifiant).second)
                    return false;
                const uint8_t a = r.GenreA, b = r.GenreB;
                // These relations do not take the flag of the stream. They are set to 0, and
                // AjusterRelationsDiplomes then recomputes those between kinds 1 and 2 and those
                // to kinds 3 and 4 whose first kind is neither 3 nor 4. An entry (1, 2) with flag
                // 1 is thus 0 at first, then follows its diploma.
                const bool zero = (b == 2 && a == 1) || b == 3 || b == 4 || (b == 5 && r.A != r.B);
                r.Extrait = zero ? 0 : d;
                return true;
            },
            [] {
                TypeRelationRessource& r = RelationRessourceCourant();
                const uint8_t a = r.GenreA, b = r.GenreB;
                // Default for the kinds not handled below: a relation between two records of the
                // same kind is extracted. So (2, 2) gives 1 while (1, 3) depends on
                // OptionsParGenre[1], and a room related to itself is extracted only when it has
                // no group.
                const bool d = a == b;
                bool regle;
                if (b == 2)
                    regle = a == 1 ? OptionsParGenre[1] != 0 : d;
                else if (b == 3 || b == 4)
                    regle = a < OptionsParGenre.size() && OptionsParGenre[a] != 0;
                else if (b == 5)
                    regle = r.A == r.B ? RoomSansGroupe(r.A) : d;
                else
                    regle = d;
                // Returning false does not clear the flag: the relation keeps the value already
                // stored.
                if (!regle)
                    return false;
                r.Extrait = 1;
                return true;
            }};
}

ListeExtraction ListeCours()
{
    return {TableCours,
            EmpilerCours,
            DepilerCours,
            [] {
                const TypeCours& c = CoursCourant();
                // A course whose GenreCours is 1 is written as not extracted, whatever its own
                // flag; the second byte carries Retenu in all cases.
                return std::pair<uint8_t, uint8_t>{static_cast<uint8_t>(c.Extrait != 0 && c.GenreCours != 1),
                                                   c.Retenu};
            },
            [](uint8_t d, uint8_t second) {
                // Counterpart of the writing rule: the flag written for GenreCours 1 is a forced
                // 0, so it must not be applied to the course. Retenu is still restored.
                if (CoursCourant().GenreCours != 1)
                    ExtraireCours(d != 0, true);
                CoursCourant().Retenu = second;
                return true;
            },
            [] {
                // A course absent from the list is extracted but not retained, unlike after
                // ExtractionParDefaut, which sets both fields to 1.
                ExtraireCours(true, true);
                CoursCourant().Retenu = 0;
                return true;
            }};
}

// After the relation list: the relations of a grouping to a diploma and of
// a container to a TD or option follow the diploma they belong to.
void AjusterRelationsDiplomes()
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe())
        return;
    EmpilerRelationRessource();
    // Numbers are collected first, as the loop below writes to the table it would otherwise be
    // walking.
    std::vector<uint32_t> numeros;
    const uint32_t n = t.Nombre();
    for (uint32_t pos = 1; pos <= n; ++pos)
        if (uint32_t numero = XiNumeroALaPosition(t.Handle(), pos, 1))
            numeros.push_back(numero);
    for (uint32_t numero : numeros) {
        if (!t.AllerA(numero))
            continue;
        // A copy, not a reference: DiplomeContenantExtrait is called before the write. The copy
        // and the second AllerA keep the write on this relation even if that call changes the
        // current record.
        TypeRelationRessource r = RelationRessourceCourant();
        const uint8_t a = r.GenreA, b = r.GenreB;
        if (!((b == 2 && a == 1) || ((b == 3 || b == 4) && a != 3 && a != 4)))
            continue;
        // With the option of the first kind at 0 the diploma is not consulted and the relation is
        // not extracted. The size test comes first because GenreA may exceed the six entries of
        // the array.
        const bool cascade = a < OptionsParGenre.size() && OptionsParGenre[a] != 0;
        const uint8_t v = cascade ? DiplomeContenantExtrait(r.B, a, b) : 0;
        if (!t.AllerA(numero))
            continue;
        RelationRessourceCourant().Extrait = v;
        Ecrire(t);
    }
    DepilerRelationRessource();
}

std::vector<ListeExtraction> Listes(std::set<int32_t>& vus)
{
    // This is the order of the lists in the stream. LireExtraction depends on it twice: its table
    // of carried lists runs in parallel, and it treats index 1, the relations, apart. A new list
    // belongs at the end, with its own version test.
    return {ListeDrapeau<TypeMatiere>(TableMatiere, EmpilerMatiere, DepilerMatiere, &TypeMatiere::Extraite),
            ListeRelations(vus),
            ListeCours(),
            ListeDrapeau<TypeEleve>(TableEleve, EmpilerEleve, DepilerEleve, &TypeEleve::Extrait),
            ListeDrapeau<TypeLibelleCode>(TableModule, EmpilerModule, DepilerModule, &TypeLibelleCode::Present),
            ListeDrapeau<TypeLibelleCode>(TableCursus, EmpilerCursus, DepilerCursus, &TypeLibelleCode::Present)};
}

// ---- Reset of the extraction ---------------------------------------------------------

void ExtractionParDefaut()
{
    TTableModele& rel = TableRelationRessource();
    if (rel.Existe()) {
        EmpilerRelationRessource();
        // Every record is reached by its number: the indexes are sorted
        // once afterwards instead of at each change.
        const TReecritureXi reecriture(rel.Handle());
        for (uint32_t numero : Numeros(rel)) {
            if (!rel.AllerA(numero))
                continue;
            TypeRelationRessource& r = RelationRessourceCourant();
            const uint8_t a = r.GenreA, b = r.GenreB;
            // Starting value for relations without a rule of their own. With OptionsParGenre[1] at
            // 0, (1, 2) and (1, 3) get 0 while (2, 2) keeps 1; a relation to kind 3 or 4 from a
            // first kind other than 1 or 2 gets 0.
            uint8_t v = 1;
            if (b == 3 || b == 4)
                v = a == 1 ? OptionsParGenre[1] : a == 2 ? OptionsParGenre[2] : 0;
            else if (a == 5 && b == 5 && r.A == r.B)
                v = RoomSansGroupe(r.A) ? 1 : 0;
            else if (a == 1 && b == 2)
                v = OptionsParGenre[1];
            RelationRessourceCourant().Extrait = v;
            Ecrire(rel);
        }
        DepilerRelationRessource();
    }
    TTableModele& cours = TableCours();
    if (cours.Existe()) {
        EmpilerCours();
        const TReecritureXi reecriture(cours.Handle());
        for (uint32_t numero : Numeros(cours)) {
            if (!cours.AllerA(numero))
                continue;
            // Both fields are set directly on the record, whatever the GenreCours, without going
            // through ExtraireCours as the list does.
            CoursCourant().Retenu = 1;
            CoursCourant().Extrait = 1;
            Ecrire(cours);
        }
        DepilerCours();
    }
    TTableModele& mat = TableMatiere();
    if (mat.Existe()) {
        EmpilerMatiere();
        const TReecritureXi reecriture(mat.Handle());
        for (uint32_t numero : Numeros(mat)) {
            if (!mat.AllerA(numero))
                continue;
            MatiereCourant().Extraite = 1;
            Ecrire(mat);
        }
        DepilerMatiere();
    }
}

// ---- Calendar ----------------------------------------------------------------------------

int32_t PositionCalendrier(uint32_t numero)
{
    TTableModele& t = TableCalendrier();
    // The stream holds the calendar's place in index 1 rather than its record number; 0 stands for
    // no calendar. CalendrierALaPosition does the reverse when reading.
    if (numero == 0 || !t.Existe())
        return 0;
    return static_cast<int32_t>(XiPositionDeNumero(t.Handle(), numero, 1));
}

uint32_t CalendrierALaPosition(int32_t position)
{
    TTableModele& t = TableCalendrier();
    // Position 0, the default for old streams, and negative positions from the stream give record
    // 0, no calendar. The test also has to come before the conversion to unsigned, which would
    // turn -1 into a huge position.
    if (position <= 0 || !t.Existe())
        return 0;
    return XiNumeroALaPosition(t.Handle(), static_cast<uint32_t>(position), 1);
}

// ---- Reading ---------------------------------------------------------------------------------

// The header; false when the stream cannot give it (the reset follows).
bool LireEntete(Stream& flux, std::array<int32_t, 64>& m)
{
    // Kept so that the first half can be read again from its start if it turns out to be in the
    // 16-bit layout.
    const int64_t p = flux.Position();
    uint8_t o[128];
    if (flux.Read(o, 128) != 128)
        return false;
    for (int i = 0; i < 32; ++i)
        m[i] = LireI32(o + 4 * i);
    // These three words are 0 or 1 in the 32-bit layout. In the 16-bit layout, word 5 read this
    // way covers short words 10 and 11 together, and usually exceeds 1. The unsigned comparison
    // catches negative values too. The 64 bytes are then read again as 32 short words.
    if (static_cast<uint32_t>(m[5]) > 1 || static_cast<uint32_t>(m[11]) > 1 || static_cast<uint32_t>(m[13]) > 1) {
        flux.Seek(p, SeekOrigin::Begin);
        if (flux.Read(o, 64) != 64)
            return false;
        for (int i = 0; i < 32; ++i)
            m[i] = LireU16(o + 2 * i);
    }
    TypeVersion& v = VersionParametres();
    v.Parties[0] = static_cast<uint32_t>(m[0]);
    v.Parties[1] = static_cast<uint32_t>(m[1]);
    v.Parties[2] = static_cast<uint32_t>(m[2]);
    // Word 7 is the fourth version part only from 5.0.0. In older streams it holds an option,
    // which LireCorps uses as the default of two settings. The first three parts must be stored
    // before this test.
    if (!VersionAvant(5, 0, 0))
        v.Parties[3] = static_cast<uint32_t>(m[7]);
    // The second half exists from 3.0.10; otherwise words 32 to 63 keep the zeros the caller put
    // there.
    if (!VersionAvant(3, 0, 10)) {
        if (flux.Read(o, 128) != 128)
            return false;
        for (int i = 0; i < 32; ++i)
            m[32 + i] = LireI32(o + 4 * i);
    }
    // A header older than 3.0.11 is read in full but still refused, so such a stream leads to the
    // default settings.
    return !VersionAvant(3, 0, 11);
}

void LireCorps(Stream& flux, const std::array<int32_t, 64>& m)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    // 1 to 8.
    {
        uint8_t d[7];
        // Blocks without an else branch leave the value of the recreated parameters when their
        // size is wrong. LireBlocParametres has then normally moved past the block, so the next
        // item is still found.
        if (Bloc(flux, d, 7)) {
            TypeDomaineHebdomadaire domaine;
            std::memcpy(domaine.octets, d, 7);
            p.SetDomaine(domaine);
        }
    }
    {
        uint8_t o[64];
        if (Bloc(flux, o, 64)) {
            TypeCouleursPersonnalisees c;
            for (int i = 0; i < 16; ++i)
                c[i] = LireI32(o + 4 * i);
            p.SetCouleursPersonnalisees(c);
        }
    }
    {
        int32_t v = 0;
        // The read comes first in the condition, since the item is in the stream at all versions;
        // only its use depends on the version. Before 3.1.0 the bits 0xC0 are added: 5 becomes
        // 0xC5. From 3.1.0 the value is dropped and the next item sets Reglage16.
        if (Entier(flux, v) && VersionAvant(3, 1, 0))
            p.SetReglage(p.Reglage15, v | 0xC0);
    }
    EntierDepuis(flux, !VersionAvant(3, 1, 0), [&](int32_t v) { p.SetReglage(p.Reglage16, v); });
    {
        std::string nom;
        if (Chaine(flux, nom)) {
            p.SetNomEtablissementUtilisateur(nom);
            // In streams before 3.0.13 the name also becomes the shared NomEtablissement, but only
            // when the current user is an administrator.
            if (VersionAvant(3, 0, 13) && UtilisateurCourantAdministrateur())
                NomEtablissement = nom;
        } else {
            p.SetNomEtablissementUtilisateur("");
        }
    }
    {
        uint8_t o[64];
        if (Bloc(flux, o, 64)) {
            TypePeriodesDates d;
            // A period takes 16 bytes, start then end: period 2 is at bytes 32 and 40, and the
            // four fill the 64.
            for (int i = 0; i < 4; ++i) {
                d[i].Debut = LireR64(o + 16 * i);
                d[i].Fin = LireR64(o + 16 * i + 8);
            }
            p.SetPeriodesDates(d);
        }
    }
    {
        // Must be read before LireExtraction, because the rules for relations consult
        // OptionsParGenre. If the block is refused, the array is rebuilt, so those rules do not
        // run on options left from an earlier read.
        std::array<uint8_t, 6> e;
        if (Bloc(flux, e.data(), 6))
            OptionsParGenre = e;
        else
            InitialiserOptionsParGenre();
    }
    {
        uint8_t o[36];
        if (Bloc(flux, o, 36)) {
            TypeTableauParametresPlacement pp;
            for (int i = 0; i < 9; ++i)
                pp[i] = LireI32(o + 4 * i);
            p.SetParametresPlacement(pp);
        }
    }
    // Streams before 5.0.99 carry old print items at three places among the others. The three
    // calls guarded by this test must stay where they are, as they take those items out of the
    // stream before the next one is read.
    const bool ancien = VersionAvant(5, 0, 99);
    // 9 to 15.
    if (ancien)
        TLectureOldImpression::LireAnciennesImpressions(flux);
    if (!LireChoixAffichagePlanning(flux))
        ChoixAffichagePlanningParDefaut();
    LireExtraction(flux);
    // A stream before 3.6.0 shows the teachers' hour-control columns when
    // the base's hour control is active.
    if (!LireColonnes(flux, 0, VersionParametres(), ParametresBase().ActivationCFA != 0))
        InitialiserColonnes(false);
    if (ancien)
        TLectureOldImpression::LireAnciensTextes(flux);
    if (!LireParametresOccupation(flux, VersionParametres()))
        ReglagesOccupationParDefaut();
    if (ancien)
        TLectureOldImpression::LireAncienneOption(flux);
    // 16 to 31.
    OctetDepuis(flux, !VersionAvant(3, 0, 22), [&](uint8_t v) { p.SetPeriodeControleCFA(v); }, 1);
    OctetDepuis(flux, !VersionAvant(3, 0, 22), [&](uint8_t v) { p.SetReglage(p.Reglage13, v); }, 0);
    OctetDepuis(flux, !VersionAvant(3, 0, 25), [&](uint8_t v) { p.SetReglage(p.Reglage17, v); }, 0);
    // The default 0 goes through the same conversion and gives no calendar.
    EntierDepuis(flux, !VersionAvant(3, 1, 6), [&](int32_t v) { p.SetCalendrierCourant(CalendrierALaPosition(v)); }, 0);
    const bool visibilites = !Avant4(3, 1, 14, 0);
    OctetDepuis(flux, visibilites, [&](uint8_t v) { p.SetFiltrageVisibilite(v); }, 0);
    if (visibilites) {
        LireVisibilitesMatieres(flux, 0, VersionParametres());
        LireVisibilite(flux, true, 0);
    }
    // The students' visibilities came later than the subjects' and the preferences, yet sit
    // between them in the stream. That is why the version tests are split instead of sharing one
    // block.
    const bool v3199 = !VersionAvant(3, 1, 99);
    if (v3199)
        LireVisibilitesEleves(flux, 0, VersionParametres());
    if (visibilites)
        LirePreferencesVisibilite(flux, 0, VersionParametres());
    OctetDepuis(flux, v3199, [&](uint8_t v) { p.SetReglage(p.Reglage51, v); }, 0);
    OctetDepuis(flux, v3199, [&](uint8_t v) { p.SetReglage(p.Reglage18, v); }, 1);
    OctetDepuis(flux, v3199, [&](uint8_t v) { p.SetReglage(p.Reglage19, v); }, 15);
    EntierDepuis(flux, v3199, [&](int32_t v) { p.SetReglage(p.Reglage48, v); }, 1);
    OctetDepuis(flux, v3199, [&](uint8_t v) { p.SetReglage(p.Reglage49, v); }, 0);
    OctetDepuis(flux, v3199, [&](uint8_t v) { ReglageServices = v; }, 0);
    OctetDepuis(flux, !VersionAvant(4, 0, 2), [&](uint8_t v) { p.SetReglage(p.Reglage50, v); }, 1);
    // 32 to 57.
    if (!VersionAvant(4, 0, 4))
        LirePlacesOccupation(flux);
    OctetDepuis(flux, !VersionAvant(4, 0, 5), [&](uint8_t v) { p.SetOptionPlacement1(v); }, 0);
    OctetDepuis(flux, !VersionAvant(4, 0, 10), [&](uint8_t v) { p.SetReglage(p.Reglage20, v); }, 1);
    const bool v4099 = !VersionAvant(4, 0, 99);
    // Before 4.0.99 one option in header word 7 served for both Reglage09 and Reglage10: a 1 there
    // sets both to 1. From 4.0.99 each has its own byte, and the default for an unreadable one is
    // 0.
    const uint8_t mot7 = m[7] == 1 ? 1 : 0;
    OctetDepuis(flux, v4099, [&](uint8_t v) { p.SetReglage(p.Reglage09, v); }, v4099 ? 0 : mot7);
    OctetDepuis(flux, v4099, [&](uint8_t v) { p.SetReglage(p.Reglage10, v); }, v4099 ? 0 : mot7);
    // Shortens the calls for settings added in 4.0.99. The calls below read from the stream as
    // they run, so changing their order would put values into the wrong settings.
    auto octet4099 = [&](uint8_t& champ, uint8_t defaut) {
        OctetDepuis(flux, v4099, [&](uint8_t v) { p.SetReglage(champ, v); }, defaut);
    };
    auto entier4099 = [&](int32_t& champ, int32_t defaut) {
        EntierDepuis(flux, v4099, [&](int32_t v) { p.SetReglage(champ, v); }, defaut);
    };
    octet4099(p.Reglage08, 1);
    octet4099(p.Reglage11, 1);
    octet4099(p.Reglage43, 1);
    octet4099(p.Reglage26, 0);
    entier4099(p.Reglage32, 1);
    octet4099(p.Reglage41, 0);
    OctetDepuis(flux, v4099, [&](uint8_t v) { p.SetFeriesNonDeduits(v); }, 0);
    OctetDepuis(flux, v4099, [&](uint8_t v) { p.SetCompterTousLesCours(v); }, 1);
    octet4099(p.Reglage21, 0);
    octet4099(p.Reglage02, 1);
    octet4099(p.Reglage03, 1);
    octet4099(p.Reglage04, 0);
    octet4099(p.Reglage05, 0);
    octet4099(p.Reglage33, 1);
    entier4099(p.Reglage34, 3);
    octet4099(p.Reglage35, 0);
    entier4099(p.Reglage28, 2);
    entier4099(p.Reglage29, 3);
    entier4099(p.Reglage30, 2);
    entier4099(p.Reglage31, 1);
    octet4099(p.Reglage06, 1);
    // 58 to 77.
    OctetDepuis(
        flux, !VersionAvant(5, 0, 1), [&](uint8_t v) { p.SetOptionUtilisateur(v); },
        OptionUtilisateurParDefaut);
    const bool v5099 = !ancien;
    auto octet5099 = [&](uint8_t& champ, uint8_t defaut) {
        OctetDepuis(flux, v5099, [&](uint8_t v) { p.SetReglage(champ, v); }, defaut);
    };
    octet5099(p.Reglage44, 1);
    octet5099(p.Reglage45, 1);
    octet5099(p.Reglage46, 1);
    octet5099(p.Reglage47, 1);
    // These two came in 5.0.5, before their neighbours of 5.0.99. A 5.0.5 stream holds them
    // without the four bytes above or the strings below, so they need their own test.
    EntierDepuis(flux, !VersionAvant(5, 0, 5), [&](int32_t v) { EntierUtilisateur1 = v; }, 0);
    EntierDepuis(flux, !VersionAvant(5, 0, 5), [&](int32_t v) { EntierUtilisateur2 = v; }, 0);
    // The setter is called in both cases, so an absent or refused string replaces the old value by
    // the default.
    auto chaine5099 = [&](const std::function<void(const std::string&)>& poser, const std::string& defaut) {
        std::string s;
        if (v5099 && Chaine(flux, s))
            poser(s);
        else
            poser(defaut);
    };
    chaine5099([&](const std::string& s) { p.SetTexteUtilisateur1(s); }, "MATIERES");
    chaine5099([&](const std::string& s) { p.SetTexteUtilisateur2(s); }, "LISTE");
    // The colour sets: this program has no skins, so no reader gives a name.
    chaine5099([](const std::string& s) { NomJeuCouleurs0 = s; }, "");
    chaine5099([](const std::string& s) { NomJeuCouleurs1 = s; }, "");
    // No default is given: an absent value leaves the one set when the parameters were recreated.
    // Reglage53, the colour and the last treatment options work the same way.
    OctetDepuis(flux, v5099, [&](uint8_t v) { p.SetReglage52(v); });
    chaine5099([](const std::string& s) { NomJeuCouleurs3 = s; }, "");
    {
        uint8_t o[28];
        // Seven 4-byte values, all or nothing: if the 28-byte block is absent or refused, the
        // seven entries become 1.
        if (v5099 && Bloc(flux, o, 28))
            for (int i = 0; i < 7; ++i)
                AffichageFamilles()[i] = LireI32(o + 4 * i);
        else
            AffichageFamilles().fill(1);
    }
    if (v5099) {
        // A failure inside the properties is contained here: what was read of them is dropped and
        // the other settings are kept.
        try {
            p.LireProprietes(flux);
        } catch (const std::exception&) {
            p.Proprietes.Vider();
        }
    }
    OctetDepuis(flux, v5099, [&](uint8_t v) { p.SetReglage53(v); });
    OctetDepuis(flux, !VersionAvant(6, 0, 1), [&](uint8_t v) { p.SetReglage(p.Reglage42, v); }, 0);
    EntierDepuis(flux, !VersionAvant(6, 0, 1), [&](int32_t v) { p.SetCouleurUtilisateur(v); });
    EntierDepuis(flux, !VersionAvant(6, 0, 3),
                 [&](int32_t v) { p.SetOptionsTraitementPlusieursCours(DecoderOptionsTraitement(v)); });
    // Last item of the body; the caller reads the print definition right after it, so a new item
    // goes here and at the same place in EcrireFluxParametresUtilisateur.
    OctetDepuis(flux, !VersionAvant(6, 0, 6), [&](uint8_t v) { p.SetReglage(p.Reglage22, v); }, 0);
}

} // namespace parametreutilisateur
} // namespace

bool LireBlocParametres(Stream& flux, void* tampon, int32_t taille)
{
    uint8_t s[4];
    if (flux.Read(s, 4) != 4)
        return false;
    const int32_t stockee = LireI32(s);
    // A negative size would pass the min below and be used as a read length, so it is refused
    // first.
    if (stockee < 0)
        return false;
    // Takes what fits and skips the rest. Stored 6, asked 4: 4 bytes are read, 2 skipped, and the
    // result is false, but the stream stands at the next block. Stored 2, asked 4: the buffer gets
    // 2 bytes and the result is false, so callers must not use the buffer then.
    const int32_t n = std::min(stockee, taille);
    if (flux.Read(tampon, n) != n)
        return false;
    if (stockee > n)
        flux.Seek(stockee - n, SeekOrigin::Current);
    return stockee == taille;
}

bool EcrireBlocParametres(Stream& flux, const void* tampon, int32_t taille)
{
    // The size goes first, then the bytes; it must equal the size the reading side asks for, or
    // LireBlocParametres reports the block as refused.
    uint8_t s[4];
    PoserI32(s, taille);
    return flux.Write(s, 4) == 4 && flux.Write(tampon, taille) == taille;
}

int32_t CoderOptionsTraitement(uint8_t option)
{
    if (option == 0)
        return 0;
    // Tested before the bit test, because 34 is 32 + 2 and would otherwise be coded as 2.
    if (option == 34)
        return 1;
    if (option & 2)
        return 2;
    // Any other non-zero option becomes 4 and is read back as 32, so only 0, 2, 32 and 34 return
    // unchanged: 6 is coded as 2 and comes back as 2.
    return 4;
}

uint8_t DecoderOptionsTraitement(int32_t code)
{
    switch (code) {
    case 1:
        return 34;
    case 2:
        return 2;
    case 4:
        return 32;
    // Code 0 and unknown codes both give no option.
    default:
        return 0;
    }
}

void AjusterReglagesAvant310()
{
    // Entry 3 keeps 0 and 1, and larger values move up by one (2 becomes 3); entry 5 moves up in
    // all cases. Applying this twice would shift the values twice, so it runs once per stream.
    if (ReglagesOccupationEntete[3] > 1)
        ++ReglagesOccupationEntete[3];
    ++ReglagesOccupationEntete[5];
}

void LireFluxParametresUtilisateur(Stream& flux)
{
    using namespace parametreutilisateur;
    // Everything is recreated before the first read, so settings the stream does not carry start
    // from fresh values, not from those of the previous user.
    RecreerParametresUtilisateur();
    RecreerParametresTraitement();
    DefinitionImpressionUtilisateur().Reinitialiser();
    std::array<int32_t, 64> m{};
    if (!LireEntete(flux, m)) {
        // This call rebuilds the derived visibilities itself, hence the return before the normal
        // ending. The refused header's words in m are not applied.
        InitialiserParametresUtilisateur();
        return;
    }
    AppliquerEntete(m);
    LireCorps(flux, m);
    DefinitionImpressionUtilisateur().Lire(flux);
    // Comes last, since the visibilities it computes depend on what has just been read.
    TerminerLectureParametresUtilisateur();
}

bool EcrireFluxParametresUtilisateur(Stream& flux)
{
    using namespace parametreutilisateur;
    const TParametresUtilisateur& p = ParametresUtilisateur();
    // Written without a size in front, as LireEntete reads 128 bytes at a time directly from the
    // stream.
    bool r = EcrireOctets(flux, Entete());
    // From here on the sequence must match LireCorps item for item, in order and in size (4 bytes
    // for EcrireEntier, 1 for EcrireOctet). Unlike the reader it has no version tests, since it
    // writes only the version given by Entete.
    r = EcrireBlocParametres(flux, p.Domaine.octets, 7);
    {
        TOctets o;
        for (int32_t c : p.CouleursPersonnalisees)
            AjouterI32(o, c);
        r = EcrireBlocParametres(flux, o.data(), 64);
    }
    r = EcrireEntier(flux, p.Reglage15);
    r = EcrireEntier(flux, p.Reglage16);
    r = EcrireChaine(flux, p.NomEtablissementUtilisateur());
    {
        TOctets o;
        for (const TypePeriodeDates& d : p.PeriodesDates) {
            AjouterR64(o, d.Debut);
            AjouterR64(o, d.Fin);
        }
        r = EcrireBlocParametres(flux, o.data(), 64);
    }
    r = EcrireBlocParametres(flux, OptionsParGenre.data(), 6);
    {
        TOctets o;
        for (int32_t v : p.ParametresPlacement)
            AjouterI32(o, v);
        r = EcrireBlocParametres(flux, o.data(), 36);
    }
    r = EcrireChoixAffichagePlanning(flux);
    r = EcrireExtraction(flux);
    EcrireColonnes(flux);
    r = EcrireParametresOccupation(flux);
    r = EcrireOctet(flux, p.PeriodeControleCFA);
    r = EcrireOctet(flux, p.Reglage13);
    r = EcrireOctet(flux, p.Reglage17);
    // CalendrierCourant is a record number in memory; the position is what the reader expects.
    r = EcrireEntier(flux, PositionCalendrier(p.CalendrierCourant));
    r = EcrireOctet(flux, p.FiltrageVisibilite);
    r = EcrireVisibilitesMatieres(flux);
    r = EcrireVisibilite(flux);
    r = EcrireVisibilitesEleves(flux);
    r = EcrirePreferencesVisibilite(flux);
    r = EcrireOctet(flux, p.Reglage51);
    r = EcrireOctet(flux, p.Reglage18);
    r = EcrireOctet(flux, p.Reglage19);
    r = EcrireEntier(flux, p.Reglage48);
    r = EcrireOctet(flux, p.Reglage49);
    r = EcrireOctet(flux, ReglageServices);
    r = EcrireOctet(flux, p.Reglage50);
    r = EcrirePlacesOccupation(flux);
    r = EcrireOctet(flux, p.OptionPlacement1);
    r = EcrireOctet(flux, p.Reglage20);
    r = EcrireOctet(flux, p.Reglage09);
    r = EcrireOctet(flux, p.Reglage10);
    r = EcrireOctet(flux, p.Reglage08);
    r = EcrireOctet(flux, p.Reglage11);
    r = EcrireOctet(flux, p.Reglage43);
    r = EcrireOctet(flux, p.Reglage26);
    r = EcrireEntier(flux, p.Reglage32);
    r = EcrireOctet(flux, p.Reglage41);
    r = EcrireOctet(flux, p.FeriesNonDeduits);
    r = EcrireOctet(flux, p.CompterTousLesCours);
    r = EcrireOctet(flux, p.Reglage21);
    r = EcrireOctet(flux, p.Reglage02);
    r = EcrireOctet(flux, p.Reglage03);
    r = EcrireOctet(flux, p.Reglage04);
    r = EcrireOctet(flux, p.Reglage05);
    r = EcrireOctet(flux, p.Reglage33);
    r = EcrireEntier(flux, p.Reglage34);
    r = EcrireOctet(flux, p.Reglage35);
    r = EcrireEntier(flux, p.Reglage28);
    r = EcrireEntier(flux, p.Reglage29);
    r = EcrireEntier(flux, p.Reglage30);
    r = EcrireEntier(flux, p.Reglage31);
    r = EcrireOctet(flux, p.Reglage06);
    r = EcrireOctet(flux, p.OptionUtilisateur);
    r = EcrireOctet(flux, p.Reglage44);
    r = EcrireOctet(flux, p.Reglage45);
    r = EcrireOctet(flux, p.Reglage46);
    r = EcrireOctet(flux, p.Reglage47);
    r = EcrireEntier(flux, EntierUtilisateur1);
    r = EcrireEntier(flux, EntierUtilisateur2);
    r = EcrireChaine(flux, p.TexteUtilisateur1());
    r = EcrireChaine(flux, p.TexteUtilisateur2());
    r = EcrireChaine(flux, NomJeuCouleurs0);
    r = EcrireChaine(flux, NomJeuCouleurs1);
    r = EcrireOctet(flux, p.Reglage52);
    r = EcrireChaine(flux, NomJeuCouleurs3);
    {
        TOctets o;
        for (int32_t v : AffichageFamilles())
            AjouterI32(o, v);
        r = EcrireBlocParametres(flux, o.data(), 28);
    }
    try {
        // An exception from the properties is caught here, so the items after them are still
        // written.
        p.EcrireProprietes(flux);
    } catch (const std::exception&) {
        r = false;
    }
    r = EcrireOctet(flux, p.Reglage53);
    r = EcrireOctet(flux, p.Reglage42);
    r = EcrireEntier(flux, p.CouleurUtilisateur);
    r = EcrireEntier(flux, CoderOptionsTraitement(p.OptionsTraitementPlusieursCours));
    r = EcrireOctet(flux, p.Reglage22);
    r = DefinitionImpressionUtilisateur().Ecrire(flux);
    // End mark in the form of a short string: length 3 and three letters. With the size in front
    // it takes 8 bytes.
    const uint8_t fin[4] = {3, 'F', 'I', 'N'};
    r = EcrireBlocParametres(flux, fin, 4);
    return r;
}

void InitialiserParametresUtilisateur()
{
    // The parameters are recreated before the steps below, which build on them; the visibilities
    // are recomputed once extraction, columns and planning display are back to their defaults.
    RecreerParametresUtilisateur();
    // The colour sets would be applied to the skins here: this program has
    // none.
    RecreerParametresTraitement();
    parametreutilisateur::ExtractionParDefaut();
    // With false, the columns are placed in the order of their list instead of all being left at
    // position 0.
    InitialiserColonnes(false);
    ChoixAffichagePlanningParDefaut();
    TerminerLectureParametresUtilisateur();
    DefinitionImpressionUtilisateur().Reinitialiser();
}

bool LireExtraction(Stream& flux)
{
    using namespace parametreutilisateur;
    // Declared before the lists because the relation list refers to it, and local so that each
    // read starts with no relation seen.
    std::set<int32_t> vus;
    const std::vector<ListeExtraction> listes = Listes(vus);
    // Same order as Listes. A 3.1.50 stream carries the first three lists, a 4.0.0 stream the
    // first four, and from 4.0.99 all six are there. Records of a list not carried do not get the
    // sansNom rule either.
    const bool porte[6] = {true, true, true, !VersionAvant(3, 1, 99), !VersionAvant(4, 0, 99), !VersionAvant(4, 0, 99)};
    // Shared by the six calls: once a list cannot be read or skipped, the later ones read nothing
    // and apply only their rule for unnamed records.
    bool valide = true;
    for (int i = 0; i < 6; ++i) {
        // A list the stream's version does not carry is skipped entirely.
        if (!porte[i])
            continue;
        if (i == 1) {
            EmpilerRessource();
            LireListe(flux, listes[i], valide);
            // Has to follow the relation list, which leaves at 0 the relations that depend on a
            // diploma; this step gives them their final value.
            AjusterRelationsDiplomes();
            DepilerRessource();
        } else {
            LireListe(flux, listes[i], valide);
        }
    }
    return valide;
}

bool EcrireExtraction(Stream& flux)
{
    using namespace parametreutilisateur;
    // Only the reading side fills this set; it is here because Listes needs one.
    std::set<int32_t> vus;
    bool bon = true;
    // All six lists are written, even for tables without records, because the reader expects them
    // from the version in the header.
    for (const ListeExtraction& l : Listes(vus))
        EcrireListe(flux, l, bon);
    return bon;
}

namespace {
namespace parametreutilisateur {

// The current course is visible by the course rule: its subject is
// displayable, or one of its resources is visible in the weeks of the
// current treatment.
bool CoursCourantVisibleSelonRegle()
{
    // The course must already be current. The subject is tried first, and the walk through the
    // resources is made only when it does not settle the answer.
    TTableModele& matieres = TableMatiere();
    bool visible = false;
    if (matieres.Existe()) {
        // Push and pop surround the move to the course's subject, so the caller's current subject
        // is restored.
        matieres.Empiler();
        visible = matieres.AllerA(CoursCourant().Matiere) && MatiereAffichable();
        matieres.Depiler();
    }
    if (visible)
        return true;
    // With the filter off, the function below accepts any resource it is given without looking at
    // its visibility.
    const bool filtre = ParametresUtilisateur().FiltrageVisibilite != 0;
    const TypeDomaineHebdomadaire semaines = ParametresTraitement().DomaineTraitement(1);
    return ParcourirRessourcesDuCours(
        [&] { return !filtre || VisibiliteRessource(TableRessource().NumeroCourant()) != 0; }, true, semaines,
        false);
}

// Tells the user when a visible course has weeks without resources.
void SignalerCoursVides()
{
    TTableModele& cours = TableCours();
    if (!cours.Existe())
        return;
    TypeEnsembleTrie vides{};
    // Paired with EnsembleVider below, which has to run on the way out whether or not a visible
    // course was found.
    EnsembleInitialiser(vides);
    ChercherCoursVides(true, vides);
    bool visible = false;
    cours.Empiler();
    // The set is numbered from 1, and the loop stops at the first visible course: one is enough
    // for the message, which appears once however many courses are concerned.
    for (int32_t i = 1; i <= vides.Nombre && !visible; ++i)
        visible = cours.AllerA(vides[i]) && CoursCourantVisibleSelonRegle();
    cours.Depiler();
    EnsembleVider(vides);
    if (visible)
        AfficherMessage(true, TexteCle("SupParametreUtilisateurActiverExtraire"),
                        TexteCle("SupParametreUtilisateurCoursVides"), GMStandard, MDBOk);
}

} // namespace parametreutilisateur
} // namespace

void TerminerLectureParametresUtilisateur()
{
    using namespace parametreutilisateur;
    // Preferences come first and the visibilities of subjects, resources and students follow. A
    // reset also ends here, so this must work without a stream having been read in full.
    InitialiserPreferencesVisibilite();
    CalculerVisibilitesMatieres();
    TTableModele& ressources = TableRessource();
    if (ressources.Existe())
        ressources.Parcourir(0, 0, nullptr, [] {
            CalculerVisibiliteRessourceCourante();
            return false;
        });
    CalculerVisibilitesEleves();
    // Streams from 6.0.4 to 6.0.5 may leave courses with weeks without
    // resources that the user should extract to find them.
    if (!VersionAnterieureOuEgale(VersionParametres(), {6, 0, 3, 0}, 2) && VersionAvant(6, 0, 6))
        SignalerCoursVides();
}
